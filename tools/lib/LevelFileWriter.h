#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kv {

// Level, towers and prototype files as the battle reads them, written from
// a description. Saved words not given keep the component's defaults.
struct LevelComponentSource {
    int32_t id = 0;
    int32_t type = 0;
    std::map<int, uint32_t> words;                // saved word -> bits
    std::vector<std::array<float, 2>> outline;     // type 1
    std::array<float, 2> anchor = {0.0f, 0.0f};    // types 5, 6
    std::array<float, 3> offset = {0.0f, 0.0f, 0.0f};  // type 0: x, y, angle
    std::vector<std::array<int32_t, 3>> links;     // value a, value b, target component id
};

struct LevelObjectSource {
    int32_t id = 0;
    std::string name;
    uint32_t resourceHash = 0;
    int32_t tag = -1;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 4> rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> scale = {1.0f, 1.0f, 1.0f};
    uint16_t levelFlags = 0;
    int32_t parent = 0;
    std::vector<LevelComponentSource> components;
};

struct LevelSource {
    uint32_t version = 56;
    std::vector<LevelObjectSource> objects;
    bool hasSettings = false;
    std::map<int, uint32_t> settings;  // word -> bits, over the world's defaults
    std::vector<std::vector<int32_t>> groups;
    bool splitEdges = true;  // shape outlines get no segment longer than MAX_EDGE
};

class LevelFileWriter {
public:
    static constexpr float MAX_EDGE = 8.0f;
    static constexpr int MAX_OUTLINE = 16;
    static constexpr uint32_t MAX_VERSION = 56;

    // JSON source: {"version", "objects": [{"id", "name", "resource" (a
    // name, hashed) or "resourceHash", "tag", "position", "rotation",
    // "scale", "levelFlags", "parent", "components": [{"id", "type",
    // "flags" (word 0), "f": {"word": float}, "i": {"word": int}, "outline":
    // [[x, y]...], "anchor": [x, y], "offset": [x, y, angle], "links": [[a,
    // b, target id]...]}]}], "settings": {"f": {...}, "i": {...}},
    // "groups": [[ids]...], "splitEdges": bool}.
    static bool parse(const std::string& json, LevelSource& out, std::string& error);
    // False (with a reason) for a version outside 1..56 or an outline that
    // needs more than 16 vertices.
    static bool write(const LevelSource& source, std::vector<uint8_t>& out, std::string& error);
    // Inserts evenly spaced vertices so that no segment is longer than maxEdge.
    static std::vector<std::array<float, 2>> splitLongEdges(const std::vector<std::array<float, 2>>& outline,
                                                             float maxEdge);
};

} // namespace kv
