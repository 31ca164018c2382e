#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kv {

// Builds animation set files (the figure's skeletal clips) for the data
// tool and test fixtures.
class AnimationSetWriter {
public:
    struct Key {
        float time = 0.0f;
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float translation[3] = {0.0f, 0.0f, 0.0f};
        uint8_t easing = 0;
    };
    struct Clip {
        std::string name;
        float duration = 0.0f;
        std::vector<std::vector<Key>> tracks;
    };

    // Version 2 carries the 16 bone names; 1 none.
    int32_t version = 2;
    std::vector<std::string> bones;  // padded with "Bone<i>" to 16
    std::vector<Clip> clips;

    std::vector<uint8_t> build() const;

    // {"version": 2, "bones": [names], "clips": [{"name", "duration",
    //  "tracks": [[{"time", "rotation": [x, y, z, w], "translation": [x, y, z],
    //  "easing"}, ...], ...]}]}; rotation, translation and easing optional.
    static bool fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& errors);
};

} // namespace kv
