#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kv {

// Writes the trophy road file: two counts, then 52-byte records (parent,
// kind, model name hash, x, y, z + 1, rotation x y z w, scale x y z).
// Records go out as given, so tests can also write roads the game refuses.
class ProgressRoadWriter {
public:
    struct Record {
        int32_t parent = 0;
        int32_t kind = 0;
        std::string model;
        float position[3] = {0.0f, 0.0f, 0.0f};
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float scale[3] = {1.0f, 1.0f, 1.0f};
    };

    static std::vector<uint8_t> write(const std::vector<Record>& first, const std::vector<Record>& second);
    // {"first": [records], "second": [records]}; a record: {"kind", "parent",
    // "model" (a catalogue name), "position" [3], "rotation" [4], "scale" [3]}.
    static bool fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& errors);
};

} // namespace kv
