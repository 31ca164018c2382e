#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Image resources (textures in packs): a 6-byte header {u16 width, u16
// height, u8 format, u8 flags (bit 0: mip levels follow)} and the pixels of
// every level. Formats written: 0 RGBA8, 1 RGB8, 3 RGBA4444, 4 alpha, 5
// RGB565 (16-bit formats little-endian). Each level takes the engine's byte
// size of its format; 16-bit levels smaller than a 4 x 4 block are padded
// with zeros. Mip levels halve by averaging 2 x 2 pixels down to 1 x 1.
// Empty (and error set) for sizes outside 1-4096 or an unknown format.
std::vector<uint8_t> writeImageResource(const uint8_t* rgba, int32_t width, int32_t height, int32_t format,
                                        bool mipmaps, std::string& error);

}  // namespace kv
