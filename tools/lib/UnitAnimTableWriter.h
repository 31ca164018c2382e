#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kv {

// Builds unit animation table files (the units' keyframed actions) for the
// data tool and test fixtures.
class UnitAnimTableWriter {
public:
    struct Key {
        float values[17] = {};  // time, the position pair, rotation A, position A, rotation B, position B
    };
    struct Entry {
        float returnTime = 0.4f;
        std::vector<std::vector<Key>> tracks;
    };
    std::vector<Entry> entries;

    std::vector<uint8_t> build() const;

    // {"entries": [{"returnTime": 0.4, "tracks": [[{"time", "pair": [x, y],
    //  "rotationA": [x, y, z, w], "positionA": [x, y, z], "rotationB", "positionB"}, ...]]}]};
    // rotations default to identity, the rest to zero.
    static bool fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& errors);
};

} // namespace kv
