/*
 * Tests drawing text into a one-byte-per-pixel image, with FontUtil::measure as the yardstick for
 * the size. Most drawing goes through drawChecked, which measures, draws and checks the layout, so
 * a test adds only what is special to its text. Some tests then look at single pixels or columns,
 * and the last one hands whole images to the golden comparison. The font path and bundle are
 * shared by the process, so a test that changes them has to put them back.
 */
#include "platform/font/SystemText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/font/FontUtil.h"
#include "platform/font/GreyGolden.h"
#include "platform/image/ImageBuffer.h"
#include "platform/text/SampleTexts.h"

namespace {

// Rounds a non-negative value up to a multiple of step: 13 with step 8 gives 20 / 8 = 2, so 16,
// while 16 stays 16.
int rasterRoundedUp(int value, int step) { return (value + step - 1) / step * step; }

class SystemTextRaster : public ::testing::Test {
protected:
    void SetUp() override {
        f::Platform::setSystemFontPath("");
        // A fatal failure in SetUp keeps the test body from running, so the tests can take a font
        // for granted.
        ASSERT_FALSE(FontUtil::fontPath().empty()) << "no DejaVu font: scripts/deps.sh installs fonts-dejavu-core";
    }

    // Draws and checks the layout every caller relies on: width the result,
    // a multiple of 8 and 4, zero outside the text's rectangle and its pad.
    f::ImageBuffer drawChecked(const char* text, float size, float maxWidth, int& width) {
        f::ImageBuffer image;
        FontUtil::Size measured;
        EXPECT_TRUE(FontUtil::measure(text, size, maxWidth, measured));
        width = f::Platform::drawSystemText(text, image, size, maxWidth);
        // Text that measures zero still takes one pixel each way. The pad adds rows to the height
        // only.
        const int w = std::max(1, measured.width);
        const int h = std::max(1, measured.height) + FontUtil::padRows(size);
        EXPECT_EQ(width, w) << text;
        EXPECT_EQ(image.format, 4);
        EXPECT_EQ(image.width, rasterRoundedUp(w, 8));
        EXPECT_EQ(image.height, rasterRoundedUp(h, 4));
        EXPECT_EQ(image.byteSize(), size_t(image.width) * size_t(image.height));
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // The pad lies above the text. w and h are the sizes before rounding, so the
                // columns and rows added by rounding must be zero as well.
                const bool outside = y < FontUtil::padRows(size) || x >= w || y >= h;
                if (outside && image.pixels[size_t(y) * size_t(image.width) + size_t(x)] != 0) {
                    ADD_FAILURE() << text << ": ink outside the text at " << x << "," << y;
                    // One stray pixel is enough; going on could report thousands.
                    return image;
                }
            }
        }
        return image;
    }

    static greygolden::GreyImage greyOf(const f::ImageBuffer& image) {
        // The width is the rounded one, which is also the row stride, so goldens include the blank
        // columns at the right.
        return {image.width, image.height, image.pixels};
    }
};

TEST_F(SystemTextRaster, PointSizeSetsTheFontSizeAndThePad) {
    // Fractions are cut, not rounded: 19.9 draws at 19. The pad is one row for each full ten
    // points, so 19.9 gets 1, 20 gets 2 and 9.9 gets none.
    EXPECT_EQ(FontUtil::wholePointSize(19.9f), 19);
    EXPECT_EQ(FontUtil::padRows(19.9f), 1);
    EXPECT_EQ(FontUtil::padRows(20.0f), 2);
    EXPECT_EQ(FontUtil::padRows(9.9f), 0);
    FontUtil::Size at19, at199;
    ASSERT_TRUE(FontUtil::measure("Size", 19.0f, 0, at19));
    ASSERT_TRUE(FontUtil::measure("Size", 19.9f, 0, at199));
    EXPECT_EQ(at19.width, at199.width);
    EXPECT_EQ(at19.height, at199.height);
    int width = 0;
    drawChecked("Size", 19.9f, 0, width);
    drawChecked("Player 1", 20.0f, 0, width);
    drawChecked("x", 7.0f, 0, width);
}

TEST_F(SystemTextRaster, RefusedSizesAndAMissingFontLeaveTheImageAlone) {
    const float refused[] = {0.0f, 0.5f, -12.0f, std::numeric_limits<float>::quiet_NaN(), 400.5f,
                             std::numeric_limits<float>::infinity()};
    for (float size : refused) {
        f::ImageBuffer image;
        // Arbitrary marks that a refused call must leave as they are; its only sign of failure is
        // the result 0.
        image.width = 3;
        image.height = 5;
        image.format = 1;
        EXPECT_EQ(f::Platform::drawSystemText("abc", image, size, 0), 0) << size;
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 5);
        EXPECT_EQ(image.format, 1);
    }
    f::Platform::setSystemFontPath("/nonexistent/font.ttf");
    f::ImageBuffer image;
    image.width = 7;
    EXPECT_EQ(f::Platform::drawSystemText("abc", image, 20.0f, 0), 0);
    EXPECT_EQ(image.width, 7);
    EXPECT_TRUE(image.empty());
    f::Platform::setSystemFontPath(KV_TEST_DATA_DIR);  // a folder is no font either
    EXPECT_EQ(f::Platform::drawSystemText("abc", image, 20.0f, 0), 0);
    f::Platform::setSystemFontPath("");
    // An earlier failure must not stick: the same image can be drawn into once a font is found
    // again.
    EXPECT_GT(f::Platform::drawSystemText("abc", image, 20.0f, 0), 0);
}

TEST_F(SystemTextRaster, FontIsFoundInTheBundleThenInTheSystem) {
    // Taken before a bundle is set, to show below that a bundle without the font falls back to
    // this same path.
    const std::string system = FontUtil::fontPath();
    f::Platform::setSystemFontBundle(KV_BUILD_DATA_DIR);
    EXPECT_EQ(FontUtil::fontPath(), std::string(KV_BUILD_DATA_DIR) + "/fonts/DejaVuSans-Bold.ttf");
    f::Platform::setSystemFontBundle("/nonexistent/bundle");
    EXPECT_EQ(FontUtil::fontPath(), system);
    // SetUp resets the font path but not the bundle, so it has to be undone here or later tests
    // would see it.
    f::Platform::setSystemFontBundle("");
}

TEST_F(SystemTextRaster, EmptyTextIsOnePixelWide) {
    int width = 0;
    const f::ImageBuffer image = drawChecked("", 20.0f, 0, width);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 4);  // 1 row and a pad of 2, rounded to 4
    EXPECT_EQ(f::Platform::drawSystemText(nullptr, const_cast<f::ImageBuffer&>(image), 20.0f, 0), 1);
}

TEST_F(SystemTextRaster, WrapsAtTheMaximumWidthAndDropsLinesPastTheHeight) {
    const std::string message =
        "Attack the left tower first, then bring the giant across the bridge while the archers cover it";
    FontUtil::Size one, wrapped;
    ASSERT_TRUE(FontUtil::measure(message, 20.0f, 0, one));
    ASSERT_TRUE(FontUtil::measure(message, 20.0f, 200.0f, wrapped));
    // Makes sure the message really has to wrap; otherwise the next checks would prove little.
    EXPECT_GT(one.width, 200);
    EXPECT_LE(wrapped.width, 200);
    EXPECT_GE(wrapped.height, 3 * one.height);
    int width = 0;
    drawChecked(message.c_str(), 20.0f, 200.0f, width);
    EXPECT_LE(width, 200);

    // One word wider than the line breaks between characters.
    FontUtil::Size word;
    ASSERT_TRUE(FontUtil::measure(std::string(40, 'W'), 20.0f, 200.0f, word));
    EXPECT_LE(word.width, 200);
    EXPECT_GT(word.height, one.height);

    // A wall of text keeps only the lines ending within 400 points.
    std::string wall;
    for (int i = 0; i < 200; ++i) wall += "word ";
    FontUtil::Size tall;
    ASSERT_TRUE(FontUtil::measure(wall, 20.0f, 200.0f, tall));
    EXPECT_LE(tall.height, 400);
    // The text must also fill the height: one more line would pass 400. With lines of 24 rows, for
    // example, 16 lines make 384 and a 17th would make 408.
    EXPECT_GT(tall.height, 400 - one.height);
    drawChecked(wall.c_str(), 20.0f, 200.0f, width);
}

TEST_F(SystemTextRaster, UnwrappedTextIsCappedSoMemoryStaysBounded) {
    const std::string longLine(5000, 'M');
    FontUtil::Size size;
    ASSERT_TRUE(FontUtil::measure(longLine, 40.0f, 0, size));
    EXPECT_EQ(size.width, FontUtil::kMaxSingleLineExtent);
    f::ImageBuffer image;
    EXPECT_EQ(f::Platform::drawSystemText(longLine.c_str(), image, 40.0f, 0), FontUtil::kMaxSingleLineExtent);
    // Image widths are rounded up to a multiple of 8, so this holds only while
    // kMaxSingleLineExtent is such a multiple.
    EXPECT_EQ(image.width, FontUtil::kMaxSingleLineExtent);
}

TEST_F(SystemTextRaster, RowsKeepTheirColumnsWhateverTheWidth) {
    // Vertical bars must stay vertical: each row lies at its own stride.
    for (const char* bars : {"|", "||", "| |", "|||||"}) {
        int width = 0;
        const f::ImageBuffer image = drawChecked(bars, 20.0f, 0, width);
        std::vector<int> firstInk;
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* row = image.pixels.data() + size_t(y) * size_t(image.width);
            for (int x = 0; x < image.width; ++x) {
                // Only full ink counts, which leaves out the softened edges of a bar.
                if (row[x] == 255) {
                    firstInk.push_back(x);
                    break;
                }
            }
        }
        // Without enough inked rows the loop below would pass while checking next to nothing.
        ASSERT_GE(firstInk.size(), 10u) << bars;
        for (int x : firstInk) EXPECT_EQ(x, firstInk.front()) << bars << " width " << width;
    }
}

// The columns [from, from + count) of an image, for comparing glyph places.
std::vector<uint8_t> rasterColumns(const f::ImageBuffer& image, int from, int count) {
    std::vector<uint8_t> out;
    for (int y = 0; y < image.height; ++y) {
        for (int x = from; x < from + count; ++x) {
            // Columns past the image read as blank, so the result has count values for each row
            // and two results of equal height can be compared directly.
            out.push_back(x < image.width ? image.pixels[size_t(y) * size_t(image.width) + size_t(x)] : 0);
        }
    }
    return out;
}

TEST_F(SystemTextRaster, RightToLeftTextReadsFromTheRight) {
    // Alef then bet: bet is drawn leftmost, alef at the right end.
    f::ImageBuffer pair, alef, bet;
    const int pairWidth = f::Platform::drawSystemText("\u05d0\u05d1", pair, 30.0f, 0);
    const int alefWidth = f::Platform::drawSystemText("\u05d0", alef, 30.0f, 0);
    const int betWidth = f::Platform::drawSystemText("\u05d1", bet, 30.0f, 0);
    // The widths must add up exactly, and the heights agree, before columns cut from separate
    // images can be compared.
    ASSERT_EQ(pairWidth, alefWidth + betWidth);
    ASSERT_EQ(pair.height, bet.height);
    EXPECT_EQ(rasterColumns(pair, 0, betWidth), rasterColumns(bet, 0, betWidth));
    EXPECT_NE(rasterColumns(pair, 0, alefWidth), rasterColumns(alef, 0, alefWidth));

    // A wrapped right-to-left paragraph aligns its lines to the right.
    int width = 0;
    const f::ImageBuffer wrapped =
        drawChecked("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d8\u05d5\u05d1", 30.0f, 130.0f, width);
    FontUtil::Size line;
    ASSERT_TRUE(FontUtil::measure("\u05e9\u05dc\u05d5\u05dd", 30.0f, 0, line));  // the first line alone
    // The first line has to be clearly shorter than the paragraph, or left and right alignment
    // would look alike.
    ASSERT_LT(line.width, width - 20);
    int leftmostInk = width;
    // Covers the rows of the first line only, below the pad; longer lines further down would hide
    // where it starts.
    for (int y = FontUtil::padRows(30.0f); y < FontUtil::padRows(30.0f) + line.height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (wrapped.pixels[size_t(y) * size_t(wrapped.width) + size_t(x)] > 128) leftmostInk = std::min(leftmostInk, x);
        }
    }
    // In a paragraph 120 wide, a first line of 60 must have its ink start beyond 56; aligned left
    // it would start near 0. The 4 leaves room for ink that begins slightly early.
    EXPECT_GT(leftmostInk, width - line.width - 4);
}

TEST_F(SystemTextRaster, KerningPullsPairsTogether) {
    FontUtil::Size pair, a, v;
    ASSERT_TRUE(FontUtil::measure("AV", 40.0f, 0, pair));
    ASSERT_TRUE(FontUtil::measure("A", 40.0f, 0, a));
    ASSERT_TRUE(FontUtil::measure("V", 40.0f, 0, v));
    // Letters measured alone have no neighbour, so their sum leaves out the adjustment between A
    // and V.
    EXPECT_LT(pair.width, a.width + v.width);
}

TEST_F(SystemTextRaster, ScriptsWithAndWithoutGlyphs) {
    struct Case {
        char32_t codepoint;
        bool has;
    };
    // The answers belong to the DejaVu font and would change with another one. The two code points
    // above U+FFFF also check that the lookup takes more than 16 bits.
    const Case cases[] = {
        {U'\u00e9', true},     {U'\u0416', true},     {U'\u03a9', true},  {U'\u05e9', true},
        {U'\u0628', true},     {U'\u0301', true},     {U'\u6f22', false}, {U'\U0001F600', true},
        {U'\U0001F1EB', false}, {U'\u0915', false},  // Devanagari
    };
    for (const Case& c : cases) EXPECT_EQ(FontUtil::hasGlyph(c.codepoint), c.has) << std::hex << uint32_t(c.codepoint);
    // A missing glyph still draws: the font's missing-glyph box.
    f::ImageBuffer image;
    ASSERT_GT(f::Platform::drawSystemText("\u6f22", image, 20.0f, 0), 4);
    int ink = 0;
    // Counts the clearly dark pixels, since a blank gap of the right width would pass the width
    // check alone.
    for (uint8_t p : image.pixels) ink += p > 128 ? 1 : 0;
    EXPECT_GT(ink, 20);
}

TEST_F(SystemTextRaster, SampleNamesMatchTheirGoldens) {
    for (const SampleText& sample : kSampleTexts) {
        int width = 0;
        const f::ImageBuffer image = drawChecked(sample.utf8, 20.0f, 0, width);
        std::string name = std::string("name_") + sample.name;
        // The name becomes a file name, so spaces are replaced.
        for (char& c : name) c = c == ' ' ? '_' : c;
        // Up to 24 grey levels of difference are ignored, and the number of pixels beyond that may
        // grow with the width: 16 for an image 64 wide. Comparing with an empty text makes a
        // failure print its reason.
        EXPECT_EQ(greygolden::compareWithGolden(name, greyOf(image), 24, image.width / 4), "") << sample.name;
    }
    struct Extra {
        const char* name;
        const char* utf8;
    };
    // Right-to-left text reads right to left; Arabic keeps its isolated
    // forms (no shaping).
    const Extra extras[] = {
        {"name_arabic_isolated", "\u0645\u0631\u062d\u0628\u0627"},
        {"name_mixed_direction", "GG \u05e9\u05dc\u05d5\u05dd (2)"},
    };
    for (const Extra& extra : extras) {
        int drawn = 0;
        const f::ImageBuffer image = drawChecked(extra.utf8, 20.0f, 0, drawn);
        EXPECT_EQ(greygolden::compareWithGolden(extra.name, greyOf(image), 24, image.width / 4), "") << extra.name;
    }
    int width = 0;
    // Latin, Cyrillic and Greek in one wrapped paragraph, at 16 points instead of 20, so line
    // breaks and line placement are held by a golden too.
    const f::ImageBuffer wrapped =
        drawChecked("Clan \u00abNordlicht\u00bb: \u0432\u0441\u0435 \u043d\u0430 \u0431\u0438\u0442\u0432\u0443! "
                    "\u039f\u03bb\u03bf\u03b9 \u03bc\u03b1\u03b6\u03af!",
                    16.0f, 120.0f, width);
    EXPECT_EQ(greygolden::compareWithGolden("message_wrapped_120", greyOf(wrapped), 24, wrapped.width / 4), "");
}

}  // namespace
