#pragma once

#include <string>
#include <vector>

namespace f {

// Where the desktop draws the alert that is up, in drawable pixels (y down):
// a panel centred on the drawable with the title, the message wrapped under
// it and the buttons in display order, side by side when they fit, else one
// under the other. Text sizes follow the content scale and shrink with the
// panel when the drawable is too small to hold it.
struct AlertLayout {
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
        bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    };

    // Text sizes in pixels (the system font's point size at 72 dpi).
    static constexpr float TitleSize = 26.0f;
    static constexpr float MessageSize = 20.0f;
    static constexpr float ButtonSize = 22.0f;

    Rect panel;
    Rect title;
    Rect message;
    std::vector<Rect> buttons;
    float titleSize = 0.0f;
    float messageSize = 0.0f;
    float buttonSize = 0.0f;
    // The width the title and message wrap at.
    int textWidth = 0;

    // False (and an empty layout) for an empty drawable.
    bool lay(const std::string& titleText, const std::string& messageText, const std::vector<std::string>& labels,
             int width, int height, float contentScale);
    // The button under the pixel, or -1.
    int buttonAt(int x, int y) const;
};

}  // namespace f
