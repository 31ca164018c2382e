/*
 * Checks where the first window opens and how its place is kept between runs. The first test gives
 * placeWindow the displays, a wanted size and perhaps a saved place, and compares the result and
 * the note it leaves. The second writes a place as text, reads it back and then tries damaged
 * texts. Places are in desktop coordinates, so they can be negative or lie on a second display.
 */
#include <gtest/gtest.h>

#include "platform/shell/WindowPlacement.h"

#include <string>
#include <vector>

namespace {

// Wholly inside, edges included: a window may touch the border of the display but not cross it.
bool onDisplay(const f::WindowPlace& w, const f::WindowPlace& d) {
    return w.x >= d.x && w.y >= d.y && w.x + w.width <= d.x + d.width && w.y + w.height <= d.y + d.height;
}

// The first window lies whole in the usable area, keeping the wanted shape;
// a remembered place is taken back while it lies on a display, and one off
// every display (or of a size no window has) gives way to the default,
// centred, with a line saying so.
TEST(WindowPlacement, FirstWindowsFitAndSavedPlacesComeBackWhileOnADisplay) {
    const f::WindowPlace screen720{0, 0, 1280, 720};
    // The usable area starts at y 28, so centring has to add that offset: x is (1920 - 1334) / 2 =
    // 293 and y is 28 + (1052 - 750) / 2 = 179.
    const f::WindowPlace panelled{0, 28, 1920, 1052};  // a top bar takes 28 points
    // Begins where the first display ends, so a saved x of 2000 is in reach only while this one is
    // in the list.
    const f::WindowPlace second{1920, 0, 2560, 1440};
    struct Case {
        const char* what;
        std::vector<f::WindowPlace> displays;
        int wantedWidth, wantedHeight;
        bool hasSaved;
        f::WindowPlace saved;
        f::WindowPlace expected;
        bool noted;
    };
    // On the small screen the height comes to 719.6 and is cut to 719, so it never passes the
    // area. A place kept at 1200,600 on that screen still shows a corner of 80 by 120, which is
    // enough to take it back unchanged, while one larger than the screen is shrunk to fit.
    const Case cases[] = {
        // 1334 x 750 on a 1280 x 720 screen: scaled by 0.9595 (the width
        // decides), centred.
        {"the default on a small screen", {screen720}, 1334, 750, false, {}, {0, 0, 1280, 719}, false},
        {"the default on a large screen", {panelled}, 1334, 750, false, {}, {293, 179, 1334, 750}, false},
        {"a saved place on the screen", {panelled}, 1334, 750, true, {100, 200, 800, 450}, {100, 200, 800, 450}, false},
        {"a saved place on the second display", {panelled, second}, 1334, 750, true, {2000, 100, 1600, 900},
         {2000, 100, 1600, 900}, false},
        {"a saved place larger than its display now", {screen720}, 1334, 750, true, {0, 0, 1600, 900},
         {0, 0, 1280, 720}, false},
        {"a saved place mostly off the screen, still in reach", {screen720}, 1334, 750, true,
         {1200, 600, 800, 450}, {1200, 600, 800, 450}, false},
        {"a saved place off every display", {panelled}, 1334, 750, true, {-5000, 3000, 800, 450},
         {293, 179, 1334, 750}, true},
        {"a saved place on a display now gone", {panelled}, 1334, 750, true, {2000, 100, 1600, 900},
         {293, 179, 1334, 750}, true},
        {"a saved size no window has", {panelled}, 1334, 750, true, {10, 10, 0, 450}, {293, 179, 1334, 750}, true},
        {"a saved size far too large", {panelled}, 1334, 750, true, {10, 10, 100000, 450}, {293, 179, 1334, 750},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string note;
        // A null pointer means that nothing was saved, which is different from a saved place that
        // is no use: only the latter leaves a note.
        const f::WindowPlace place =
            f::placeWindow(c.displays, c.wantedWidth, c.wantedHeight, c.hasSaved ? &c.saved : nullptr, note);
        EXPECT_EQ(place.x, c.expected.x);
        EXPECT_EQ(place.y, c.expected.y);
        EXPECT_EQ(place.width, c.expected.width);
        EXPECT_EQ(place.height, c.expected.height);
        EXPECT_EQ(!note.empty(), c.noted) << note;
        if (c.noted) {
            EXPECT_NE(note.find("opens centred at the default size"), std::string::npos) << note;
        }
        // A default place must lie whole on the first display. Saved places are left out here,
        // since they may hang over an edge or sit on another display.
        if (!c.hasSaved || c.noted) {
            EXPECT_TRUE(onDisplay(place, c.displays.front()));
        }
    }
}

TEST(WindowPlacement, TheKeptPlaceReadsBackAndDamageIsRefused) {
    // A negative x is a fair place for a window partly off the left edge, so it has to survive the
    // trip through text.
    const f::WindowPlace place{-20, 35, 1200, 675};
    f::WindowPlace back;
    std::string reason;
    ASSERT_TRUE(f::parseWindowPlace(f::windowPlaceText(place), back, reason)) << reason;
    EXPECT_EQ(back.x, -20);
    EXPECT_EQ(back.y, 35);
    EXPECT_EQ(back.width, 1200);
    EXPECT_EQ(back.height, 675);
    // All four numbers must be there, as whole numbers that fit an int, with nothing after the
    // closing brace: a quoted 1, 1.5, 99999999999 and a trailing x are each refused.
    for (const char* damaged : {"", "[]", "{\"x\": 1, \"y\": 2, \"width\": 3}", "{\"x\": \"1\", \"y\": 2, \"width\": 3, \"height\": 4}",
                                "{\"x\": 1.5, \"y\": 2, \"width\": 3, \"height\": 4}", "{\"x\": 1, \"y\": 2, \"width\": 3, \"height\": 4} x",
                                "{\"x\": 99999999999, \"y\": 2, \"width\": 3, \"height\": 4}"}) {
        // Cleared each time, so that every damaged text has to give its own reason.
        reason.clear();
        EXPECT_FALSE(f::parseWindowPlace(damaged, back, reason)) << damaged;
        EXPECT_FALSE(reason.empty()) << damaged;
    }
    EXPECT_FALSE(f::parseWindowPlace(std::string(5000, ' '), back, reason));
}

}  // namespace
