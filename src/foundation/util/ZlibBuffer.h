#pragma once

#include <cstdint>

// Largest uncompressed size accepted from a length prefix.
constexpr int32_t kMaxDecompressedLength = 64 * 1024 * 1024;

// Inflates a buffer made of a 4-byte little-endian uncompressed length followed
// by a zlib stream. *out receives a zero-filled new[] buffer of the announced
// length, which the caller frees with delete[] whatever the result (it is null
// when the input was refused before allocating). Returns the inflated size, or
// -1 on failure; failures are reported unless bit 0 of silent is set.
// Refused up front: srcLength < 4, a negative length, a length above
// kMaxDecompressedLength or above what deflate could expand srcLength - 4 bytes to.
int32_t decompressInMySQLFormat(const uint8_t* src, int32_t srcLength, uint8_t** out, int32_t silent);
