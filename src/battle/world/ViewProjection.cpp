/*
 * Supplies defaults that drop what they are given and report a default Perspective.
 */
#include "battle/world/ViewProjection.h"

namespace kv {

ViewProjection::~ViewProjection() = default;

ViewProjection::Perspective ViewProjection::display() const
{
    return Perspective();
}

void ViewProjection::setPerspectiveProjection(const Perspective&) {}

void ViewProjection::setViewLookAt(const float[3], const float[3], const float[3]) {}

void ViewProjection::updateFrustum(const Perspective&, const float[3], const float[3], const float[3]) {}

// Both output points stay unwritten, so callers must test the result before using them.
bool ViewProjection::screenToWorldRay(float, float, float[3], float[3]) const
{
    return false;
}

} // namespace kv
