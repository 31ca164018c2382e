#pragma once

#include <cstdint>
#include <string>

namespace f {
class UINode;
}

namespace kv {

// The speech bubble the emoji panel places next to a player: an emoji's
// picture or a line of text, shown for a while.
struct EmoteBubble {
    f::UINode* bubble = nullptr;
    f::UINode* image = nullptr;
    f::UINode* text = nullptr;
    float time = 0.0f;
    float size[2] = {0.0f, 0.0f};
    void captureSize();
    void showEmoji(int32_t frame);
    void showText(const std::string& value, float seconds);
    // The bubble's tail side: flipped bubbles grow to the right of (x, y).
    void place(bool flipped, float x, float y);
};

}  // namespace kv
