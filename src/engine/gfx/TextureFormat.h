#pragma once

#include <cstddef>
#include <cstdint>

namespace f {

// Byte size of one w x h image (one mipmap level) of a texture format id;
// 0 for ids without pixels and for negative sizes.
size_t textureByteSize(int32_t format, int32_t width, int32_t height);

// Number of levels of a full mipmap chain: floor(log2(max(w, h))) + 1, 0
// when both are 0.
int32_t mipmapLevelCount(int32_t width, int32_t height);

}  // namespace f
