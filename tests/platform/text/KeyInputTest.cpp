/*
 * Checks the text model behind the on-screen keyboard: index conversion, composed characters,
 * marked text, the length limit and the showing and hiding of the keyboard. Three ways of counting
 * meet here: ranges and limits use UTF-16 units, cursor reports use code points, and deleting or
 * moving the caret goes by whole composed characters. Edits go into the view, which reports to its
 * listener, while a separate host records the keyboard being shown, hidden or having its text
 * replaced. Clearing the recorded events between steps lets a test check one step alone.
 */
#include "platform/text/KeyInput.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/text/RecordingTextInput.h"
#include "platform/text/SampleTexts.h"
#include "platform/text/TextUnits.h"

namespace {

using Events = std::vector<std::string>;
using f::text::utf16FromUtf8;
using f::text::utf8FromUtf16;

TEST(KeyInputIndices, ConvertBothWaysOverTheSampleScripts) {
    for (const SampleText& sample : kSampleTexts) {
        SCOPED_TRACE(sample.name);
        const std::u16string text = utf16FromUtf8(sample.utf8);
        EXPECT_EQ(utf8FromUtf16(text), sample.utf8);
        EXPECT_EQ(KeyInput::stringIndexToCodepointIndex(text.size(), text), size_t(sample.codepoints));
        // Runs up to and including the count, so the end of the text is converted both ways as
        // well.
        for (int cp = 0; cp <= sample.codepoints; ++cp) {
            const size_t unit = KeyInput::codepointIndexToStringIndex(size_t(cp), text);
            EXPECT_TRUE(f::text::isCodepointBoundary(text, unit));
            EXPECT_EQ(KeyInput::stringIndexToCodepointIndex(unit, text), size_t(cp));
        }
        size_t clusters = 0;
        const f::text::GraphemeBreaks breaks(text);
        // Starts at 1 so that each composed character is counted once, by its end. An "e" with a
        // combining accent has its one boundary at 2 and counts as one.
        for (size_t i = 1; i <= text.size(); ++i) clusters += breaks.isBoundary(i) ? 1 : 0;
        EXPECT_EQ(clusters, size_t(sample.composed));
    }
    // An index inside a pair counts the pair, which starts before it.
    const std::u16string pair = utf16FromUtf8("a\U0001F600");
    EXPECT_EQ(KeyInput::stringIndexToCodepointIndex(2, pair), 2u);
    // An index past the last code point gives the end of the text, here 1 + 2 = 3 units.
    EXPECT_EQ(KeyInput::codepointIndexToStringIndex(9, pair), 3u);
}

// The local searches must give the same answer as a scan of the whole text at every index,
// including those inside a surrogate pair. The texts are built so that looking back only a few
// units would go wrong.
TEST(KeyInputIndices, NearbyBoundariesAgreeWithTheWholeText) {
    std::string mixed;
    for (int i = 0; i < 6; ++i) {
        for (const SampleText& sample : kSampleTexts) mixed += sample.utf8;
    }
    std::string flags = "ab";
    // Regional indicators pair up from the start of their run, so 45 of them make 22 flags and one
    // left over. Where a boundary falls depends on how many come before it.
    for (int i = 0; i < 45; ++i) flags += "\U0001F1EB";  // an odd run of regional indicators
    std::string marks = "Zx";
    // All 90 accents belong to the "x", so the start of this one character can lie 90 units back.
    for (int i = 0; i < 90; ++i) marks += "\u0301";
    // U+0600 joins the letter after it instead of the one before, and "\r\n" counts as one
    // character.
    const std::string texts[] = {mixed, flags + "cd" + flags, marks + "y", "\u0600a\u0600b" + mixed, "\r\n\r\na"};
    for (const std::string& utf8 : texts) {
        const std::u16string text = utf16FromUtf8(utf8);
        const f::text::GraphemeBreaks whole(text);
        for (size_t i = 0; i <= text.size(); ++i) {
            ASSERT_EQ(f::text::graphemeStartAtOrBefore(text, i), whole.startAtOrBefore(i)) << i << " of " << text.size();
            ASSERT_EQ(f::text::graphemeEndAtOrAfter(text, i), whole.endAtOrAfter(i)) << i << " of " << text.size();
        }
    }
}

TEST(KeyInputIndices, OutsideTextIsCleaned) {
    // The literal is split because "\xffb" would be read as one longer hex escape. The invalid
    // byte becomes U+FFFD.
    EXPECT_EQ(f::text::cleanExternalText("a\xff" "b"), u"a\uFFFDb");
    // "\r\n" becomes "\n", while the tab, U+007F and U+0085 are dropped.
    EXPECT_EQ(f::text::cleanExternalText("l1\r\nl2\tx\x7f\u0085"), u"l1\nl2x");
    // Cut at 64 KiB on a character boundary: no half character, no U+FFFD.
    std::string big;
    for (int i = 0; i < 30000; ++i) big += "\u00e9";  // two bytes each, 60000 bytes
    // After "abc" the text has 60003 bytes. Of the remaining 5533, 1844 three-byte characters fill
    // 5532, so the cut leaves 65535 bytes, one below the limit. A cut on a character boundary
    // loses at most two bytes here.
    big += "abc\u20ac\u20ac\u20ac";
    for (int i = 0; i < 3000; ++i) big += "\u20ac";
    const std::u16string cut = f::text::cleanExternalText(big);
    const std::string back = utf8FromUtf16(cut);
    EXPECT_LE(back.size(), f::text::kMaxExternalBytes);
    EXPECT_GT(back.size(), f::text::kMaxExternalBytes - 3);
    EXPECT_EQ(cut.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_EQ(utf8FromUtf16(u"x\xD800y"), "x\uFFFDy");
}

class KeyInputEditing : public ::testing::Test {
protected:
    RecordingTextInput input;
    // Refers into the input above, which therefore has to be declared first.
    KeyInput& view = input.view();
    std::string text() const { return utf8FromUtf16(view.text()); }
    void type(const char* utf8) { view.insertText(utf16FromUtf8(utf8)); }
};

TEST_F(KeyInputEditing, EmojiOutsideTheBasicPlaneMovesTheCaretByOneCodePoint) {
    type("a");
    type("\U0001F600");
    // Each insertion reports text, marked range and cursor, in this order. The last cursor is 2
    // code points, while the selection below stands at 3 units because the emoji takes two.
    EXPECT_EQ(input.take(), (Events{"text a", "marked 0,0", "cursor 1", "text a\U0001F600", "marked 0,0", "cursor 2"}));
    EXPECT_EQ(view.selectedTextRange(), (TextRange{3, 0}));
}

TEST_F(KeyInputEditing, TrimKeepsComposedCharactersWhole) {
    // The maximum counts UTF-16 units and the caret counts code points. In the flag case 4 units
    // keep the first flag whole, and the caret is reported as 2.
    struct Case {
        unsigned max;
        const char* typed;
        const char* kept;
        int caret;
    };
    const Case cases[] = {
        {5, "abcdefg", "abcde", 5},
        {3, "ab\U0001F600", "ab", 2},            // the pair would be split at 3
        {2, "ae\u0301", "a", 1},                  // the accent belongs to the e
        {4, "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7", 2},
        {0, "no limit at all", "no limit at all", 15},
    };
    for (const Case& c : cases) {
        // A new field for each case, so that neither limit nor text carries over.
        RecordingTextInput field;
        field.setMaxLength(c.max);
        field.view().insertText(utf16FromUtf8(c.typed));
        EXPECT_EQ(utf8FromUtf16(field.view().text()), c.kept) << c.typed;
        ASSERT_FALSE(field.events.empty());
        EXPECT_EQ(field.events.back(), "cursor " + std::to_string(c.caret)) << c.typed;
    }
}

TEST_F(KeyInputEditing, DeleteBackwardRemovesWholeComposedCharacters) {
    view.deleteBackward();
    // With nothing to delete, the three reports are still sent.
    EXPECT_EQ(input.take(), (Events{"text ", "marked 0,0", "cursor 0"}));
    for (const SampleText& sample : kSampleTexts) {
        view.setText(utf16FromUtf8(sample.utf8));
        int deletes = 0;
        // The cap ends the loop if a deletion ever stops making progress.
        while (view.hasText() && deletes < 100) {
            view.deleteBackward();
            ++deletes;
            // Cleaning the text must change nothing, which shows that no deletion left half a
            // surrogate pair behind.
            EXPECT_EQ(f::text::validUtf16(view.text()), view.text()) << sample.name;
        }
        EXPECT_EQ(deletes, sample.composed) << sample.name;
    }
}

TEST_F(KeyInputEditing, MarkedTextSelectionUnmarkAndRevert) {
    type("ab");
    view.setSelectedTextRange({1, 0});
    input.take();
    // The second argument is a selection inside the marked text. The composition starts at 1, so
    // {1, 1} becomes {2, 1} in the whole text.
    view.setMarkedText(u"\u304b\u306a", {1, 1});
    EXPECT_EQ(text(), "a\u304b\u306ab");
    EXPECT_EQ(view.markedTextRange(), (TextRange{1, 2}));
    EXPECT_EQ(view.selectedTextRange(), (TextRange{2, 1}));
    EXPECT_EQ(input.take(), (Events{"text a\u304b\u306ab", "marked 1,2", "cursor 2"}));
    // Only the text in front of the composition; the "b" behind it is not part of the answer.
    EXPECT_EQ(view.inputtedText(), u"a");
    EXPECT_EQ(view.markedText(), u"\u304b\u306a");

    // A new composition replaces the marked text and is not added to it, so two characters become
    // one.
    view.setMarkedText(u"\u6f22", {1, 0});  // the composition converts
    EXPECT_EQ(text(), "a\u6f22b");
    EXPECT_EQ(view.selectedTextRange(), (TextRange{2, 0}));

    view.unmarkText();
    EXPECT_FALSE(view.hasMarkedText());
    EXPECT_EQ(text(), "a\u6f22b");

    // Unmarking keeps a copy of the state before it. Reverting brings back the marked range and
    // the selection, while the text is the same in both.
    view.revert();
    EXPECT_EQ(text(), "a\u6f22b");
    EXPECT_EQ(view.markedTextRange(), (TextRange{1, 1}));
    EXPECT_EQ(view.selectedTextRange(), (TextRange{2, 0}));
    view.unmarkText();
    view.revert();
    view.revert();  // the copy is gone: nothing more to restore
    EXPECT_EQ(view.markedTextRange(), (TextRange{1, 1}));

    view.setMarkedText(u"", {0, 0});  // an empty composition clears it
    EXPECT_EQ(text(), "ab");
    EXPECT_FALSE(view.hasMarkedText());
    EXPECT_EQ(view.selectedTextRange(), (TextRange{1, 0}));
}

TEST_F(KeyInputEditing, InsertReplacesMarkedTextThenSelection) {
    type("hello");
    view.setSelectedTextRange({1, 3});
    type("EL");
    EXPECT_EQ(text(), "hELo");
    EXPECT_EQ(view.selectedTextRange(), (TextRange{3, 0}));
    // The text is now "hELxyo" with the caret at 5. Typing replaces all of the marked "xy" instead
    // of inserting at the caret, which ends at 4.
    view.setMarkedText(u"xy", {2, 0});
    type("Z");
    EXPECT_EQ(text(), "hELZo");
    EXPECT_FALSE(view.hasMarkedText());
    EXPECT_EQ(view.selectedTextRange(), (TextRange{4, 0}));
}

TEST_F(KeyInputEditing, ReturnReportsOnlyTheReturnAndHides) {
    RecordingTextInputHost host;
    input.setKeyboardVisible(true);
    type("hi");
    input.take();
    host.events.clear();
    type("\n");
    // The text is not reported again with the return, and it stays in the field.
    EXPECT_EQ(input.take(), Events{"return"});
    EXPECT_EQ(host.events, Events{"hidden"});
    EXPECT_EQ(text(), "hi");
    // Without a listener the newline is plain text.
    KeyInput bare;
    bare.insertText(u"a\n");
    EXPECT_EQ(bare.text(), u"a\n");
}

TEST_F(KeyInputEditing, ReplaceRangeShiftsTheCaretAndClipsTheRange) {
    type("abcdef");
    // Two units are replaced by four in front of the caret, which moves from 6 to 6 - 2 + 4 = 8.
    view.replaceRange({1, 2}, u"XYZW");
    EXPECT_EQ(text(), "aXYZWdef");
    EXPECT_EQ(view.selectedTextRange(), (TextRange{8, 0}));
    view.setSelectedTextRange({1, 0});
    // The range is clipped to the two units left, "ef". The caret at 1 lies before it and stays.
    view.replaceRange({6, 100}, u"!");
    EXPECT_EQ(text(), "aXYZWd!");
    EXPECT_EQ(view.selectedTextRange(), (TextRange{1, 0}));
    // A range without a location appends at the end of the text.
    view.replaceRange({TextRange::kNotFound, 5}, u"?");
    EXPECT_EQ(text(), "aXYZWd!?");
    // A range inside a composed character takes the whole character.
    view.setText(u"e\u0301x");
    view.replaceRange({1, 0}, u"E");
    EXPECT_EQ(text(), "Ex");
}

TEST_F(KeyInputEditing, SetTextCleansAndTrimsWithoutTheTextCallback) {
    RecordingTextInputHost host;
    input.setMaxLength(4);
    input.setKeyboardVisible(true);
    host.events.clear();
    // The broken byte before "(" becomes U+FFFD and the control character is dropped, leaving 6
    // code points. That cursor is reported first, then 4 once the text is trimmed to the limit.
    input.setText("ab\xc3(\x01z\U0001F600");
    EXPECT_EQ(view.text(), u"ab\uFFFD(");
    EXPECT_EQ(input.take(), (Events{"cursor 6", "cursor 4"}));
    EXPECT_EQ(host.events, Events{"replaced"});
    EXPECT_EQ(view.textInRange({2, 2}), u"\uFFFD(");
    // Reaches one unit past the text of 4 and gives nothing: reading does not clip the range as
    // replacing does.
    EXPECT_EQ(view.textInRange({3, 2}), u"");
    EXPECT_EQ(view.textInRange({TextRange::kNotFound, 1}), u"");
}

TEST_F(KeyInputEditing, CaretMovementSnapsToComposedCharacters) {
    view.setText(utf16FromUtf8("e\u0301x\U0001F44D\U0001F3FD"));  // e+accent, x, thumbs+tone
    struct Case {
        size_t from;
        TextDirection direction;
        long offset;
        std::optional<size_t> to;
    };
    // The characters start at 0, 2 and 3, and the text ends at 7. Moving right stops at the end,
    // but moving left from the start, or starting past the end, gives no position.
    const Case cases[] = {
        {0, TextDirection::Right, 1, 2},  {2, TextDirection::Left, 1, 0},  {3, TextDirection::Left, 1, 2},
        {3, TextDirection::Right, 1, 7},  {7, TextDirection::Right, 1, 7}, {0, TextDirection::Left, 1, std::nullopt},
        {0, TextDirection::Right, 9, 7},  {8, TextDirection::Left, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.positionFromPosition(c.from, c.direction, c.offset), c.to) << c.from << " by " << c.offset;
    }
    EXPECT_EQ(view.positionFromPosition(2, 5), (std::optional<size_t>{7}));
    // Without a direction the offset is simply added, and a result outside the text, 8 here or -1
    // below, gives no position instead of being held at the edge.
    EXPECT_EQ(view.positionFromPosition(2, 6), std::nullopt);
    EXPECT_EQ(view.positionFromPosition(2, -3), std::nullopt);
}

TEST(KeyInputAnswers, PositionsAndRangesBetweenPositions) {
    EXPECT_EQ(KeyInput::textRangeFromPosition(7, 3), (TextRange{3, 4}));
    EXPECT_EQ(KeyInput::textRangeFromPosition(3, 7), (TextRange{3, 4}));
    EXPECT_EQ(KeyInput::comparePosition(2, 5), -1);
    EXPECT_EQ(KeyInput::comparePosition(5, 5), 0);
    // Counted from the first position to the second: 2 - 5 = -3.
    EXPECT_EQ(KeyInput::offsetFromPosition(5, 2), -3);
    EXPECT_EQ(KeyInput::positionWithinRange({2, 3}, TextDirection::Down), 5u);
    EXPECT_EQ(KeyInput::positionWithinRange({2, 3}, TextDirection::Left), 2u);
    // Up and left take the unit before the position, down to an empty range at 0; right takes the
    // one after it. No text is passed in, so composed characters play no part.
    EXPECT_EQ(KeyInput::characterRangeByExtendingPosition(4, TextDirection::Up), (TextRange{3, 1}));
    EXPECT_EQ(KeyInput::characterRangeByExtendingPosition(0, TextDirection::Left), (TextRange{0, 0}));
    EXPECT_EQ(KeyInput::characterRangeByExtendingPosition(4, TextDirection::Right), (TextRange{4, 1}));
}

TEST(TextInputKeyboard, RepeatedShowShowsAfreshRepeatedHideDoesNothing) {
    RecordingTextInputHost host;
    RecordingTextInput input;
    input.setKeyboardVisible(true);
    EXPECT_TRUE(TextInput::keyboardShown());
    // Showing again hides the keyboard first, so the host sees a full new cycle.
    input.setKeyboardVisible(true);
    EXPECT_EQ(host.events, (Events{"shown", "hidden", "shown"}));
    input.setKeyboardVisible(false);
    input.setKeyboardVisible(false);
    EXPECT_EQ(host.events, (Events{"shown", "hidden", "shown", "hidden"}));
    EXPECT_FALSE(TextInput::keyboardShown());
    EXPECT_FALSE(input.view().canBecomeFirstResponder());
}

TEST(TextInputKeyboard, TapOutsideClearsInAccessoryModeAndLosesFocus) {
    for (bool accessory : {false, true}) {
        RecordingTextInputHost host;
        RecordingTextInput input;
        input.setUseAccessoryBar(accessory);
        input.setText("draft");
        input.setKeyboardVisible(true);
        input.take();
        input.view().handleTap();
        EXPECT_EQ(input.take(), Events{"focus lost"});
        // In accessory mode the tap throws the draft away; otherwise the field keeps it.
        EXPECT_EQ(input.view().text(), accessory ? u"" : u"draft");
        EXPECT_FALSE(input.isVisible());
        EXPECT_FALSE(input.view().isShown());
        EXPECT_EQ(host.events.back(), "hidden");
    }
}

TEST(TextInputKeyboard, ListenerMayDeleteItselfOnReturn) {
    RecordingTextInputHost host;
    auto* input = new RecordingTextInput;
    input->setKeyboardVisible(true);
    // The input is deleted while insertText is still running, so nothing of it may be used after
    // this callback. Only the host is left to check, and it must see a single "hidden".
    input->onReturn = [input] { delete input; };
    input->view().insertText(u"\n");
    EXPECT_EQ(host.events, (Events{"shown", "hidden"}));
}

TEST(TextInputKeyboard, DestroyingAShownFieldHidesIt) {
    RecordingTextInputHost host;
    {
        // The inner scope ends the field's life while the host still exists to record the hiding.
        RecordingTextInput input;
        input.setKeyboardVisible(true);
    }
    EXPECT_EQ(host.events, (Events{"shown", "hidden"}));
    EXPECT_FALSE(TextInput::keyboardShown());
}

}  // namespace
