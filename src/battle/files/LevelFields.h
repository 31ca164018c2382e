#pragma once

#include <cstdint>

namespace kv {

// The per-type field order of level and prototype files: which saved word
// each 32-bit field lands in, and from which file version it is present.
// Reader and writer share it so both sides agree on every version.
struct LevelField {
    static constexpr int8_t PLACEMENT_OFFSET = -1;  // three words: x, y, angle (type 0)
    static constexpr int8_t OUTLINE = -2;           // vertex count and pairs (type 1)
    static constexpr int8_t ANCHOR = -3;            // two words: anchor point (types 5, 6)
    static constexpr int8_t POSE_KIND = -4;         // word 1, also word 10 before version 32 (type 27)

    int8_t word;
    uint8_t fromVersion;
};

// The fields of a type id (0..37) in file order; count 0 outside the range.
const LevelField* levelFields(int type, int& count);
// The highest saved word the fields of a type name; -1 outside the range.
int levelFieldMaxWord(int type);

} // namespace kv
