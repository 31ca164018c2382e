#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// One key of a bone's track.
struct AnimationKey {
    static constexpr uint8_t HAS_ROTATION = 0x1;
    static constexpr uint8_t HAS_TRANSLATION = 0x2;

    float time = 0.0f;
    uint8_t easing = 0;  // 0 linear, else an index of the easing table
    uint8_t flags = 0;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float translation[3] = {0.0f, 0.0f, 0.0f};
};

// A named skeletal clip: one key track per bone, and its length in seconds.
class Animation {
public:
    // Makes `count` empty tracks (after any held).
    void addTracks(int count) { tracks.resize(tracks.size() + static_cast<size_t>(count < 0 ? 0 : count)); }

    std::string name;
    float duration = 0.0f;
    std::vector<std::vector<AnimationKey>> tracks;
};

} // namespace kv
