/*
 * Hashes a run of bytes to 32 bits, mixing four at a time and then folding in the one to three
 * left over; the text form measures its string and uses the shared name seed.
 */
#include "foundation/util/MurmurHash2.h"

#include <cstring>

namespace f {

uint32_t murmurHash2(const void* bytes, int32_t length, uint32_t seed)
{
    constexpr uint32_t m = 0x5bd1e995u;
    constexpr int r = 24;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // A negative length counts as 0, so no byte is read.
    uint32_t remaining = length > 0 ? static_cast<uint32_t>(length) : 0u;
    uint32_t h = seed ^ remaining;

    while (remaining >= 4) {
        // Built byte by byte, so neither alignment nor the host's byte order changes the hash.
        uint32_t k = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        p += 4;
        remaining -= 4;
    }

    // Seven bytes make one full round and leave 3: all three cases run, with a single multiply at
    // the end.
    switch (remaining) {
    case 3:
        h ^= static_cast<uint32_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= static_cast<uint32_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= static_cast<uint32_t>(p[0]);
        h *= m;
        break;
    default:
        break;
    }

    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

uint32_t murmurHash2(const char* text)
{
    const char* bytes = text != nullptr ? text : "";
    return murmurHash2(bytes, static_cast<int32_t>(std::strlen(bytes)), NAME_HASH_SEED);
}

} // namespace f
