#pragma once

#include <cstdint>

namespace kv {

// The 30 words of a level's settings chunk (camera, light, limits); the
// world's users give them meaning, the file fixes only where each lands.
struct LevelSettings {
    static constexpr int WORDS = 30;
    // The level's view flags; bit VIEW_TOP selects the top-down view.
    static constexpr int VIEW_FLAGS = 7;
    static constexpr uint32_t VIEW_TOP = 0x2;

    LevelSettings();
    void setFloat(int index, float value);
    float getFloat(int index) const;

    uint32_t words[WORDS];
};

} // namespace kv
