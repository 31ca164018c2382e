/*
 * Switches a speech bubble between a picture and a line of text, where captureSize has to run
 * before showEmoji, and place after either show call because it offsets by the current width.
 */
#include "screens/battle/EmoteBubble.h"

#include "engine/ui/UIWidgets.h"
#include "screens/ScreenNodes.h"
#include "screens/main/MainNodes.h"

namespace kv {

void EmoteBubble::captureSize()
{
    if (bubble != nullptr) {
        size[0] = bubble->w;
        size[1] = bubble->h;
    }
}

void EmoteBubble::showEmoji(int32_t frame)
{
    time = 2.0f;
    mainnodes::show(text, false);
    mainnodes::show(image, true);
    screennodes::setFrame(image, frame);
    if (bubble != nullptr) {
        // showText may have changed the width, so the captured one comes back.
        bubble->w = size[0];
    }
}

void EmoteBubble::showText(const std::string& value, float seconds)
{
    time = seconds;
    mainnodes::show(image, false);
    mainnodes::show(text, true);
    mainnodes::setText(text, value);
    const auto* t = dynamic_cast<const f::UINodeItemText*>(text);
    if (bubble != nullptr) {
        bubble->w = (t != nullptr ? t->getTextWidth() : 0.0f) + 64.0f;
    }
}

void EmoteBubble::place(bool flipped, float x, float y)
{
    if (bubble == nullptr) {
        return;
    }
    // With w = 80 and x = 100 the node lands at 140 flipped, at 60 otherwise.
    bubble->x = flipped ? x + bubble->w * 0.5f : x - bubble->w * 0.5f;
    bubble->y = y;
    bubble->z = 0.0f;
}

}  // namespace kv
