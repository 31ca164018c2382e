#pragma once

#include <array>

#include "engine/gfx/Camera.h"

namespace kv {

// The story scene keeps its placements as rows acting on column vectors;
// the engine's matrices are column-major.
f::Matrix4 fromRows(const std::array<float, 16>& rows);
// General 4 x 4 inverse (cofactors); the identity when singular.
f::Matrix4 inverseOf(const f::Matrix4& matrix);

}  // namespace kv
