/*
 * Decides where the desktop window opens and turns that place into JSON text and back.
 * parseWindowPlace checks only that four whole numbers are there; whether they make a usable
 * window is decided in placeWindow, so a parsed place should go through it before use. placeWindow
 * tries the saved place against the displays in their order and falls back to the wanted size on
 * the first one. Nothing is kept between calls.
 */
#include "platform/shell/WindowPlacement.h"

#include "foundation/resources/JsonDocument.h"

#include <json/json.h>

#include <algorithm>

namespace f {

namespace {

// Sizes no window of this program has: refused as damage.
constexpr int kLargestWindow = 16384;
// A saved window counts as on a display when this much of it (points each
// way) lies there: enough to take hold of it.
constexpr int kGraspPoints = 64;

// Shrinks the size to the area, never enlarging it since the scale stops at 1, and centres it. For
// example 2000x1000 in an area of 1000x800 gives scale 0.5, so 1000x500, placed 150 points below
// the area's top. Width and height must be above zero, as they are divisors; placeWindow checks
// that first.
WindowPlace fitInto(const WindowPlace& area, int width, int height) {
    WindowPlace out;
    const double scale = std::min({1.0, double(area.width) / double(width), double(area.height) / double(height)});
    // A very thin window could round down to 0 when scaled, so each side keeps at least one point.
    out.width = std::max(1, int(double(width) * scale));
    out.height = std::max(1, int(double(height) * scale));
    out.x = area.x + (area.width - out.width) / 2;
    out.y = area.y + (area.height - out.height) / 2;
    return out;
}

// Length shared by two ranges, 0 when they are apart: 0..100 and 60..200 share 40.
int overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

bool sensibleSize(int width, int height) {
    return width > 0 && height > 0 && width <= kLargestWindow && height <= kLargestWindow;
}

std::string describe(const WindowPlace& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") " + std::to_string(p.width) + "x" +
           std::to_string(p.height);
}

}  // namespace

WindowPlace placeWindow(const std::vector<WindowPlace>& displays, int wantedWidth, int wantedHeight,
                        const WindowPlace* saved, std::string& note) {
    note.clear();
    if (!sensibleSize(wantedWidth, wantedHeight)) {
        wantedWidth = 1334;
        wantedHeight = 750;
    }
    // Without displays there is nothing to fit into or compare with, so the saved place is ignored
    // and note stays empty.
    if (displays.empty())
        return WindowPlace{0, 0, wantedWidth, wantedHeight};
    if (saved != nullptr && !sensibleSize(saved->width, saved->height)) {
        note = "the window's saved place " + describe(*saved) +
               " has a size no window has: it opens centred at the default size";
    } else if (saved != nullptr) {
        for (const WindowPlace& d : displays) {
            const int across = overlap(saved->x, saved->x + saved->width, d.x, d.x + d.width);
            const int down = overlap(saved->y, saved->y + saved->height, d.y, d.y + d.height);
            // A window smaller than 64 points in one direction must lie wholly on the display in
            // that direction. On a display spanning 0 to 1920, a 1280 wide window saved at x =
            // 1856 shows 64 points and passes; at 1857 it does not.
            if (across < std::min(kGraspPoints, saved->width) || down < std::min(kGraspPoints, saved->height))
                continue;
            // Only the size is compared, so a window that hangs partly over the edge comes back
            // exactly where it was.
            if (saved->width <= d.width && saved->height <= d.height)
                return *saved;
            // The display shrank since: the window keeps its shape on it.
            return fitInto(d, saved->width, saved->height);
        }
        note = "the window's saved place " + describe(*saved) +
               " is off every display: it opens centred at the default size";
    }
    return fitInto(displays.front(), wantedWidth, wantedHeight);
}

std::string windowPlaceText(const WindowPlace& place) {
    Json::Value root(Json::objectValue);
    root["x"] = place.x;
    root["y"] = place.y;
    root["width"] = place.width;
    root["height"] = place.height;
    return Json::writeString(Json::StreamWriterBuilder(), root) + "\n";
}

bool parseWindowPlace(const std::string& text, WindowPlace& place, std::string& reason) {
    // Checked before parsing, so the parser is not run on a text far longer than four numbers
    // need.
    if (text.size() > 4096) {
        reason = "larger than 4 KiB";
        return false;
    }
    JsonReadOptions options;
    options.stackLimit = 8;
    options.failIfExtra = true;
    Json::Value root;
    if (!readJsonDocument(text.data(), text.size(), root, options) || !root.isObject()) {
        reason = "not a JSON object";
        return false;
    }
    for (const char* key : {"x", "y", "width", "height"}) {
        // A missing key reads as null and fails here too. The check also keeps asInt below within
        // the range of int.
        if (!root[key].isInt()) {
            reason = std::string("no whole number \"") + key + "\"";
            return false;
        }
    }
    // Written only once all four values have passed, so a refused text leaves the caller's place
    // as it was.
    place = WindowPlace{root["x"].asInt(), root["y"].asInt(), root["width"].asInt(), root["height"].asInt()};
    return true;
}

}  // namespace f
