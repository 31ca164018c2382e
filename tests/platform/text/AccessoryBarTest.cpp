/*
 * Checks the text bar that sits above the keyboard and holds typed text back until it is sent.
 * Typing changes only the bar; Return or the send button passes the whole text to the listener,
 * followed by the return, and hides the keyboard. Limits come from the owning key input, while the
 * screen size and insets are static and shared by all bars, so tests that change them put them
 * back. Positions and lengths are counted in UTF-16 units.
 */
#include "platform/text/KeyboardNativeTextfield.h"

#include <gtest/gtest.h>

#include "platform/text/RecordingTextInput.h"
#include "platform/text/TextUnits.h"

namespace {

using BarEvents = std::vector<std::string>;

class AccessoryBarFixture : public ::testing::Test {
protected:
    // Declared before the input, so it is destroyed after it and can still take the "hidden" that
    // a shown field reports when it goes away.
    RecordingTextInputHost host;
    RecordingTextInput input;
    KeyboardNativeTextfield* bar = nullptr;

    void SetUp() override {
        KeyboardNativeTextfield::setScreen(480, 320, 0, 0, 0);
        // Accessory mode is chosen before the keyboard is shown, so that the bar exists when it is
        // fetched below.
        input.setUseAccessoryBar(true);
        input.setKeyboardVisible(true);
        bar = input.view().existingAccessoryView();
        ASSERT_NE(bar, nullptr);
        // Drops the events of the setup, leaving each test with only its own.
        input.take();
    }
};

TEST_F(AccessoryBarFixture, ReturnSendsTheWholeTextAndPastedLinesAreRefused) {
    EXPECT_TRUE(bar->isShown());
    EXPECT_TRUE(bar->typeText(u"hello "));
    EXPECT_TRUE(bar->typeText(f::text::cleanExternalText("\u043c\u0438\u0440")));
    // Cleaning turns "\r\n" into "\n", and text that contains a line break among other characters
    // is refused whole, leaving the bar as it was.
    EXPECT_FALSE(bar->typeText(f::text::cleanExternalText("two\r\nlines")));
    EXPECT_EQ(bar->textUtf8(), "hello \u043c\u0438\u0440");
    EXPECT_TRUE(input.events.empty());  // nothing reaches the game before sending
    // A lone newline is the Return key. The result is false because nothing is inserted, although
    // the text is sent.
    EXPECT_FALSE(bar->typeText(u"\n"));
    EXPECT_EQ(input.take(), (BarEvents{"text hello \u043c\u0438\u0440", "return"}));
    EXPECT_EQ(bar->text(), u"");
    EXPECT_FALSE(bar->isShown());
    EXPECT_FALSE(input.view().isShown());
    EXPECT_EQ(host.events, (BarEvents{"shown", "hidden"}));
}

TEST_F(AccessoryBarFixture, EmptyTextSendsOnlyTheReturn) {
    bar->sendText();
    EXPECT_EQ(input.take(), BarEvents{"return"});
    EXPECT_FALSE(input.view().isShown());
}

TEST_F(AccessoryBarFixture, MaximumLengthRefusesGrowthButAllowsReplacing) {
    input.setMaxLength(12);
    ASSERT_TRUE(bar->typeText(u"abcdefghijkl"));
    EXPECT_FALSE(bar->typeText(u"m"));
    // Selects the "d". Replacing it gives 12 - 1 + 1 = 12 units, which still fits, while the "m"
    // above would have made 13.
    bar->setSelection(3, 1);
    EXPECT_TRUE(bar->typeText(u"D"));
    EXPECT_EQ(bar->textUtf8(), "abcDefghijkl");
    // The range ends at 13 in a text of 12, so it is refused even though it would add nothing.
    EXPECT_FALSE(bar->shouldChangeTextInRange(12, 1, u""));  // past the text
    EXPECT_FALSE(bar->shouldChangeTextInRange(13, 0, u""));
    // The caret stands behind the new "D", at 4, so that letter goes and not the last one.
    EXPECT_TRUE(bar->deleteBackward());
    EXPECT_EQ(bar->textUtf8(), "abcefghijkl");
}

TEST_F(AccessoryBarFixture, ZeroMaximumMeansNoLimitWithAListenerOnly) {
    input.setMaxLength(0);
    // A maximum of 0 is passed to the bar as -1, meaning no limit.
    EXPECT_EQ(input.view().getMaxLength(), -1);
    EXPECT_TRUE(bar->typeText(std::u16string(500, u'x')));
    EXPECT_FALSE(bar->shouldChangeTextInRange(501, 0, u"y"));
    KeyInput orphan;  // no listener: the bar takes nothing
    KeyboardNativeTextfield lone(&orphan, u"");
    EXPECT_FALSE(lone.typeText(u"a"));
    EXPECT_TRUE(lone.shouldChangeTextInRange(0, 0, u""));
}

TEST_F(AccessoryBarFixture, TapOutsideTheTextViewHidesUnsent) {
    bar->typeText(u"draft");
    const BarRect view = bar->textViewFrame();
    bar->handleTap(view.x + 10, view.y + 10);
    EXPECT_TRUE(bar->isShown());
    // One unit past the right edge of the text view. The bar hides, but the draft stays in it and
    // is not sent.
    bar->handleTap(view.x + view.width + 1, view.y + 10);
    EXPECT_FALSE(bar->isShown());
    EXPECT_TRUE(input.events.empty());
    EXPECT_EQ(bar->text(), u"draft");
}

TEST_F(AccessoryBarFixture, EndingEditingLosesFocus) {
    bar->textViewDidEndEditing();
    EXPECT_EQ(input.take(), BarEvents{"focus lost"});
    EXPECT_FALSE(input.view().isShown());
    EXPECT_FALSE(input.isVisible());
}

TEST(AccessoryBarGeometry, StripSpansTheSafeWidthAboveTheBottomInset) {
    KeyInput owner;
    KeyboardNativeTextfield bar(&owner, u"");
    // Width, height, then left, right and bottom insets. The strip is 812 - 44 - 34 = 734 wide and
    // starts at 375 - 21 - 40 = 314. With margins of 5 the button ends at 718 + 55 = 773, inside
    // the strip's edge at 778.
    KeyboardNativeTextfield::setScreen(812, 375, 44, 34, 21);
    EXPECT_EQ(bar.frame(), (BarRect{44, 314, 734, 40}));
    EXPECT_EQ(bar.textViewFrame(), (BarRect{49, 319, 664, 30}));
    EXPECT_EQ(bar.sendButtonFrame(), (BarRect{718, 319, 55, 30}));
    // The send button stays inside the strip with a left inset too.
    const BarRect strip = bar.frame();
    const BarRect button = bar.sendButtonFrame();
    EXPECT_LE(button.x + button.width, strip.x + strip.width);
    KeyboardNativeTextfield::setScreen(480, 320, 0, 0, 0);
}

TEST(AccessoryBarEditing, CaretMovesByComposedCharacters) {
    KeyInput owner;
    RecordingTextInput listener;
    owner.setListener(&listener);
    // The flag is two regional indicators of two units each, so the text has 1 + 4 + 1 = 6 units
    // and the caret crosses the flag in one step, from 5 to 1.
    KeyboardNativeTextfield bar(&owner, u"a\U0001F1EB\U0001F1F7b");
    EXPECT_EQ(bar.caret(), 6u);
    bar.moveCaret(-1);
    EXPECT_EQ(bar.caret(), 5u);
    bar.moveCaret(-1);
    EXPECT_EQ(bar.caret(), 1u);
    bar.deleteBackward();
    EXPECT_EQ(bar.text(), u"\U0001F1EB\U0001F1F7b");
    bar.moveCaret(1);
    EXPECT_EQ(bar.caret(), 4u);
    // With false the caret goes to the start of the text.
    bar.moveCaretToEnd(false);
    EXPECT_EQ(bar.caret(), 0u);
    // The listener is destroyed before the owner, so it is detached first.
    owner.setListener(nullptr);
}

}  // namespace
