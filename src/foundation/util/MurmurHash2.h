#pragma once

#include <cstdint>

namespace f {

// Seed of every name looked up by hash: resources, text ids, UI nodes,
// atlas frames and cache keys.
constexpr uint32_t NAME_HASH_SEED = 179424691u;

// 32-bit MurmurHash2 (multiplier 0x5bd1e995, shift 24) of length bytes.
uint32_t murmurHash2(const void* bytes, int32_t length, uint32_t seed);

// The name hash of a NUL-terminated text (null hashes as the empty text).
uint32_t murmurHash2(const char* text);

} // namespace f
