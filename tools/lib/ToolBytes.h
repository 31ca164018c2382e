#pragma once

// Little-endian words for the writers of binary data files, and the
// optional fixed-length number lists their JSON sources give.

#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kv {

inline void appendLittleU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

inline void appendLittleF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    appendLittleU32(out, bits);
}

// Absent: out keeps its values. Otherwise exactly `count` numbers.
inline bool readOptionalFloats(const Json::Value& v, float* out, unsigned count)
{
    if (v.isNull()) {
        return true;
    }
    if (!v.isArray() || v.size() != count) {
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (!v[i].isNumeric()) {
            return false;
        }
        out[i] = v[i].asFloat();
    }
    return true;
}

} // namespace kv
