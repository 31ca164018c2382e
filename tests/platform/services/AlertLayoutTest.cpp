#include <gtest/gtest.h>

#include "platform/services/AlertLayout.h"

#include <string>
#include <vector>

namespace {

const std::string kTitle = "Terms of Service";
const std::string kMessage = "Please read and accept our Terms of Service and Privacy Policy to play.";

bool inside(const f::AlertLayout::Rect& inner, const f::AlertLayout::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool overlap(const f::AlertLayout::Rect& a, const f::AlertLayout::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// On every window the panel lies whole on the drawable, its texts and
// buttons inside it and apart; the text keeps its size where there is room
// (at least 12 pixels from 720 lines up), grows with the content scale and
// shrinks only on a drawable too small to hold it.
TEST(AlertLayout, ThePanelFitsEveryDrawableAndItsTextIsReadableWhereThereIsRoom) {
    struct Case {
        int width, height;
        float scale;
        bool full;  // room for the text at its size
    };
    const Case cases[] = {{1280, 720, 1.0f, true},  {1024, 768, 1.0f, true}, {2560, 1080, 1.0f, true},
                          {2560, 1440, 2.0f, true}, {1334, 750, 1.0f, true}, {320, 180, 1.0f, false},
                          {640, 360, 1.0f, true}, {400, 225, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.scale));
        f::AlertLayout layout;
        ASSERT_TRUE(layout.lay(kTitle, kMessage, {"Accept", "Read the terms"}, c.width, c.height, c.scale));
        EXPECT_TRUE(inside(layout.panel, f::AlertLayout::Rect{0, 0, c.width, c.height}));
        EXPECT_TRUE(inside(layout.title, layout.panel));
        EXPECT_TRUE(inside(layout.message, layout.panel));
        EXPECT_GT(layout.message.h, 0);
        EXPECT_FALSE(overlap(layout.title, layout.message));
        ASSERT_EQ(layout.buttons.size(), 2u);
        for (const f::AlertLayout::Rect& button : layout.buttons) {
            EXPECT_TRUE(inside(button, layout.panel));
            EXPECT_FALSE(overlap(button, layout.message));
        }
        EXPECT_FALSE(overlap(layout.buttons[0], layout.buttons[1]));
        if (c.full) {
            EXPECT_FLOAT_EQ(layout.messageSize, f::AlertLayout::MessageSize * c.scale);
            EXPECT_GE(layout.messageSize, 12.0f);
        } else {
            EXPECT_LT(layout.messageSize, f::AlertLayout::MessageSize);
        }
        // The buttons answer at their middle, nothing outside them does.
        for (int i = 0; i < 2; ++i) {
            const f::AlertLayout::Rect& b = layout.buttons[size_t(i)];
            EXPECT_EQ(layout.buttonAt(b.x + b.w / 2, b.y + b.h / 2), i);
            EXPECT_EQ(layout.buttonAt(b.x, b.y), i);
            EXPECT_NE(layout.buttonAt(b.x + b.w, b.y + b.h / 2), i);
        }
        EXPECT_EQ(layout.buttonAt(layout.panel.x + 1, layout.panel.y + 1), -1);
        EXPECT_EQ(layout.buttonAt(0, 0), -1);
    }
}

// Buttons too wide for one row go one under the other; a long message wraps
// into lines within the panel.
TEST(AlertLayout, WideButtonsStackAndLongMessagesWrap) {
    f::AlertLayout layout;
    const std::string long1(60, 'W');
    ASSERT_TRUE(layout.lay(kTitle, kMessage + " " + kMessage + " " + kMessage, {"Accept " + long1, "Decline", "Later"},
                           1280, 720, 1.0f));
    ASSERT_EQ(layout.buttons.size(), 3u);
    EXPECT_EQ(layout.buttons[0].x, layout.buttons[1].x);
    EXPECT_LT(layout.buttons[0].y + layout.buttons[0].h, layout.buttons[1].y + 1);
    EXPECT_LT(layout.buttons[1].y + layout.buttons[1].h, layout.buttons[2].y + 1);
    f::AlertLayout single;
    ASSERT_TRUE(single.lay(kTitle, "Short.", {"OK"}, 1280, 720, 1.0f));
    EXPECT_GT(layout.message.h, 2 * single.message.h) << "three lines at least";
    EXPECT_FALSE(f::AlertLayout().lay(kTitle, kMessage, {"OK"}, 0, 720, 1.0f));
}

}  // namespace
