#pragma once

#include <string>
#include <vector>

namespace f {

// Where the desktop window opens, in the desktop's points.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window's first place: a saved one (the last run's) when it still lies
// on a display, its size fitted into that display's usable area; else the
// wanted size fitted into the first display's usable area (keeping its
// aspect) and centred there. displays: each display's usable bounds, the
// primary first. A saved place off every display, or of a size no window
// has, is dropped with one line in note ("" otherwise).
WindowPlace placeWindow(const std::vector<WindowPlace>& displays, int wantedWidth, int wantedHeight,
                        const WindowPlace* saved, std::string& note);

// The kept place as text ({"x", "y", "width", "height"}), and back; false
// with the reason when the text is damaged.
std::string windowPlaceText(const WindowPlace& place);
bool parseWindowPlace(const std::string& text, WindowPlace& place, std::string& reason);

}  // namespace f
