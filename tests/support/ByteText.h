#pragma once

#include "foundation/text/String.h"

#include <cstdint>
#include <string>

namespace kvtest {

// A string's bytes, embedded zeros included.
inline std::string bytesOf(const String& s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.getByteLength()));
}

// A 32-bit word in big-endian order, as the byte streams write it.
inline void putWord(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

} // namespace kvtest
