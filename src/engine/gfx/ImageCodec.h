#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image/ImageBuffer.h"

namespace f {

// Decoded images are capped at this many pixels a side: a larger header is a
// corrupt or hostile file, never an image this client shows.
constexpr int32_t kMaxImageSide = 4096;

// A PNG held in memory to RGBA (format 0, rows top first). Any decode error
// (a truncated or corrupt file, a side beyond the cap) gives the empty image,
// never a half-filled one. Re-entrant: the read cursor lives on the stack.
ImageBuffer decodePng(const void* data, size_t size);

// A baseline or progressive JPEG in memory to RGBA (format 0, alpha 255).
// Greyscale and CMYK sources are converted to RGB by the library. Errors
// give the empty image.
ImageBuffer decodeJpeg(const void* data, size_t size);

// Writes width x height RGBA pixels as an 8-bit RGBA PNG file. With flipRows
// the first source row becomes the last image row (bottom-up captures).
// 0 on success; -1 the file cannot be opened, -2 / -3 the library's write /
// info structure, -4 attaching the file, -5 the header, -6 the rows, -7 the
// end of the file, -8 bad arguments. Nothing leaks on any path.
int writePng(const char* path, const void* pixels, int32_t width, int32_t height, bool flipRows);

// The same PNG into memory (empty on failure).
std::string encodePng(const void* pixels, int32_t width, int32_t height, bool flipRows);

}  // namespace f
