// Line breaking of wrapped text nodes and the text area's layout, on a
// font of 10-unit glyphs with 20-unit lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/gfx/BitmapFont.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UITextLayout.h"
#include "engine/ui/UIWidgets.h"
#include "support/ui/RecordingUIHost.h"
#include "support/ui/TestFont.h"

namespace {

using Line = f::UINodeItemText::Line;

class UITextWrapping : public ::testing::Test {
protected:
    void SetUp() override { uitest::makeMonospaceFont(font); }
    // Runs wrapLines and turns its results, byte offsets and lengths into the source text, into
    // strings. The widths member holds the last call only, so a test has to read it before
    // wrapping again.
    std::vector<std::string> wrap(const std::string& text, float maxWidth, int32_t capacity = 15)
    {
        std::vector<Line> lines(static_cast<size_t>(capacity));
        const int32_t n = f::wrapLines(font, text.c_str(), lines.data(), capacity, 1.0f, maxWidth);
        std::vector<std::string> out;
        widths.clear();
        for (int32_t i = 0; i < n; ++i) {
            out.push_back(text.substr(lines[i].start, lines[i].length));
            widths.push_back(lines[i].width);
        }
        return out;
    }
    f::BitmapFont font;
    std::vector<float> widths;
};

TEST_F(UITextWrapping, BreaksAtTheLastFittingBlankOrCutsLongWords)
{
    // Glyphs are 10 units wide, so "aaa bbb" takes 70 of 75 and the next word no longer fits. The
    // blank at the break belongs to neither line. A line that fills the width exactly still fits:
    // "abcd" is 40 of 40.
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bbb ccc", 75, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 200, {"aaa bbb ccc"}},
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}},  // no blank needed
        {"ab\ncd\n\nef", 200, {"ab", "cd", "ef"}},   // empty lines are not kept
        {"", 100, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap(c.text, c.width), c.lines) << c.text;
    }
    // Wrapped once more because the last case in the loop was the empty text, which left no
    // widths.
    wrap("aaa bbb ccc", 75);
    EXPECT_EQ(widths, (std::vector<float>{70, 30}));
}

TEST_F(UITextWrapping, ColourAndIconPairsAreMeasuredAsTheFontDrawsThem)
{
    // A colour switch takes no room; an icon takes the no-renderer advance.
    EXPECT_EQ(wrap("ab\x01\x05" "cd", 40), (std::vector<std::string>{"ab\x01\x05" "cd"}));
    // Four glyphs make 40, exactly the limit. If the two control bytes took any room, the text
    // would have been broken.
    EXPECT_FLOAT_EQ(widths[0], 40.0f);
    // The literal is split before the b because b is a hex digit and would otherwise become part
    // of the escape. The same goes for the c above.
    EXPECT_EQ(wrap("a\x02\x03" "b", 200), (std::vector<std::string>{"a\x02\x03" "b"}));
    EXPECT_FLOAT_EQ(widths[0], 20.0f + f::BitmapFont::kNoIconAdvance);
}

TEST_F(UITextWrapping, KeepsAtMostTheCapacity)
{
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += "word ";
    }
    // Each word is 40 units wide, so a width of 45 holds one per line and 20 lines would be
    // needed. Once the array is full, the rest of the text is dropped.
    EXPECT_EQ(wrap(text, 45).size(), 15u);
    EXPECT_EQ(wrap(text, 45, 4).size(), 4u);
}

TEST_F(UITextWrapping, AnyBytesWrapWithinBounds)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string text(64 * 1024, '\0');
    for (char& c : text) {
        // Values run from 1 to 255. A zero byte would end the C string early and leave the rest
        // untested.
        c = static_cast<char>(random() % 255 + 1);
    }
    // Widths 0 and 5 are narrower than a single glyph, where the wrapping must still come to an
    // end. At 1e9 the width never forces a break.
    for (float width : {0.0f, 5.0f, 100.0f, 1e9f}) {
        std::vector<Line> lines(15);
        const int32_t n = f::wrapLines(font, text.c_str(), lines.data(), 15, 1.0f, width);
        ASSERT_LE(n, 15);
        for (int32_t i = 0; i < n; ++i) {
            // The sum is formed in size_t, so it can't wrap around in a narrower type and pass by
            // accident.
            EXPECT_LE(size_t(lines[i].start) + lines[i].length, text.size());
        }
        std::vector<f::UINodeItemTextArea::Line> area;
        const f::Size2 size = f::layoutTextArea(font, text, 1, 1, width, area);
        EXPECT_GE(size.h, 0.0f);
    }
}

class UITextAreaLayout : public uitest::UITest {
protected:
    void SetUp() override
    {
        uitest::UITest::SetUp();
        uitest::makeMonospaceFont(font);
        // The area gets its font through a named definition that refers to this fixture's font.
        // Its width of 100 holds ten glyphs and is set before any text is laid out.
        const float white[4] = {1, 1, 1, 1};
        f::Ui::addTextDef("Mono", &font, 1, white, 1);
        area.w = 100;
        area.setup(f::Ui::findTextDef("Mono"), nullptr, "");
    }
    // setText does the layout at once, so the lines can be read straight after it. They stay in
    // area for further checks until the next call.
    std::vector<std::string> lay(const std::string& text)
    {
        area.setText(text);
        std::vector<std::string> out;
        for (const auto& line : area.lines) {
            out.push_back(line.text);
        }
        return out;
    }
    f::BitmapFont font;
    f::UINodeItemTextArea area;
};

TEST_F(UITextAreaLayout, WordsSplitAtBlanksSlashesAndLineFeeds)
{
    // A slash separates words like a blank and is laid out as one. "three four" fills all 100
    // units and still fits. A word longer than a line starts on a new line and is cut every ten
    // glyphs. Unlike wrapLines, this layout keeps empty lines.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a/b c", {"a b c"}},
        {"one two three four", {"one two", "three four"}},
        {"a\n\nb", {"a", "", "b"}},  // empty paragraphs kept
        {"abcdefghijklmnopqrstuvwxy", {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"hi abcdefghijkl", {"hi", "abcdefghij", "kl"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lay(c.text), c.lines) << c.text;
    }
    lay("one two three four");
    // Two lines of 20 units set the height to 40, and the widest line, "three four", sets the
    // layout width to 100.
    EXPECT_FLOAT_EQ(area.h, 40.0f);
    EXPECT_FLOAT_EQ(area.layoutSize[0], 100.0f);
    EXPECT_FLOAT_EQ(area.lines[0].width, 70.0f);
}

TEST_F(UITextAreaLayout, TagsAreConvertedAndAnEmptyTextHasNoSize)
{
    EXPECT_EQ(lay("x[C3]y"), (std::vector<std::string>{"x\x01\x03y"}));
    // Only x and y count towards the width. The two bytes made from the tag take no room.
    EXPECT_FLOAT_EQ(area.lines[0].width, 20.0f);
    EXPECT_TRUE(lay("").empty());
    EXPECT_FLOAT_EQ(area.h, 0.0f);
    f::UINodeItemTextArea bare;  // no definition: nothing laid out
    EXPECT_FLOAT_EQ(bare.setText("some text"), 0.0f);
    EXPECT_TRUE(bare.lines.empty());
}

}  // namespace
