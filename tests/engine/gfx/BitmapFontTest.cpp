// Bitmap font text: measuring, colour codes, icons, maximum widths, metrics
// files (damaged ones included) and the placement of drawn glyphs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Texture.h"
#include "foundation/system/File.h"
#include "engine/gfx/TexturePackFixture.h"

namespace {

using kvtest::imageResource;
using kvtest::pixelAt;

struct TestGlyph {
    uint16_t code;
    float u, width;
    int16_t xOffset, yOffset, advance;
};

void fmPut16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void fmPutFloat(std::vector<uint8_t>& out, float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// A metrics file: highest code, top, line height, space width, glyphs
// (each a full-height strip of a white atlas).
std::vector<uint8_t> metricsFile(uint16_t highest, uint16_t top, uint16_t lineHeight, uint16_t spaceWidth,
                                 const std::vector<TestGlyph>& glyphs, uint16_t version = 1) {
    std::vector<uint8_t> out;
    for (uint16_t v : {version, highest, uint16_t(0), uint16_t(0), top, lineHeight, spaceWidth, uint16_t(0),
                       uint16_t(0), uint16_t(0)})
        fmPut16(out, v);
    fmPut16(out, uint16_t(glyphs.size()));
    for (const TestGlyph& g : glyphs) {
        fmPut16(out, g.code);
        fmPutFloat(out, g.u);
        fmPutFloat(out, 0);
        fmPutFloat(out, g.width);
        fmPutFloat(out, 1);
        fmPut16(out, uint16_t(g.xOffset));
        fmPut16(out, uint16_t(g.yOffset));
        fmPut16(out, uint16_t(g.advance));
        fmPut16(out, 0);
    }
    return out;
}

// Advances 22, 12 and 10 give steps of 20, 10 and 8 with spacing -2.
const std::vector<TestGlyph> kFontGlyphs = {
    {65, 0, 0.25f, 0, 8, 22}, {66, 0.25f, 0.25f, 0, 8, 12}, {63, 0.5f, 0.25f, 0, 8, 10}};

struct IconCall {
    bool drawn;
    int32_t index;
    float x, size;
};
class RecordingIcons : public f::FreeTypeAtlas::EmbeddedIconRenderer {
public:
    float drawIcon(int32_t index, const f::Vector3& position, float size) override {
        calls.push_back({true, index, position.x, size});
        return 30;
    }
    float measureIcon(int32_t index, float size) override {
        calls.push_back({false, index, 0, size});
        return 30;
    }
    std::vector<IconCall> calls;
};

class BitmapFontTest : public kvtest::TexturePackTest {
protected:
    void SetUp() override {
        TexturePackTest::SetUp();
        if (HasFatalFailure()) return;
        // A white 32 x 8 atlas: every glyph is a solid 8 x 8 block.
        addTexture("/font/test.png", imageResource(32, 8, 0, 0, kvtest::solidPixels(32, 8, 0xFFFFFFFFu)));
        addData("/gen/font/test.fm", metricsFile(127, 0, 10, 10, kFontGlyphs));
        addData("/gen/font/low.fm", metricsFile(20, 0, 10, 10, {}));
        addData("/gen/font/v2.fm", metricsFile(127, 0, 10, 10, kFontGlyphs, 2));
        std::vector<uint8_t> cut = metricsFile(127, 0, 10, 10, kFontGlyphs);
        cut.resize(cut.size() - 5);
        addData("/gen/font/cut.fm", cut);
        openPacks();
        startGraphics(0, true);
        f::Draw2D::init();
        ASSERT_TRUE(font.load("/font/test.png", "/gen/font/test.fm", 1, 1, 0));
        font.setColor(5, {1, 0, 0, 1});
    }
    f::BitmapFont font;
};

TEST_F(BitmapFontTest, MeasuringCountsOneSpacingBetweenGlyphs) {
    struct Case {
        const char* text;
        float sx;
        float width;
    };
    const Case cases[] = {
        {"AB", 1, 22 + 12 - 2},      // advance A + advance B + one spacing
        {"AB", 2, 2 * (22 + 12 - 2)},
        {" ", 1, 12},                // the space: space width - spacing
        {"\x01\x05" "A", 1, 22},     // a colour code adds nothing
        {"A\x07\x1e" "B", 1, 32},    // neither do codes 3-30
        {"\xc3\xa9", 1, 10},         // beyond the glyphs given: "?" (advance 10)
        {"\xe2\x82\xac", 1, 10},     // beyond the highest code: "?"
        {"A\xff" "B", 1, 22},        // invalid UTF-8 ends the text
        {"A\xc3", 1, 22},            // a sequence cut by the end
        {"A\x01", 1, 22},            // a control at the end ends it
        {"\x02\x07", 1, 100 + 2},    // an icon without renderer: 100
        {"", 1, 2},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(font.measureText(c.text, c.sx, 1), c.width) << c.text;
}

TEST_F(BitmapFontTest, MaxWidthStopsBeforeTheGlyphThatPassesIt) {
    f::Draw2D::begin(13, 1);
    EXPECT_FLOAT_EQ(font.drawText("AAA", {10, 10, 0}, 1, 1, {}, 50), -40);
    EXPECT_FLOAT_EQ(font.drawText("AA", {10, 30, 0}, 1, 1, {}, 50), 40);
    EXPECT_FLOAT_EQ(font.drawText("AAA", {10, 50, 0}, 1, 1, {}, 0), 60);
    f::Draw2D::end();
}

TEST_F(BitmapFontTest, ColourCodesAndIcons) {
    RecordingIcons icons;
    font.iconRenderer = &icons;
    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::Draw2D::begin(13, 1);
    // Caller's green; 5 picks red; 1 restores green; an icon; 25 is ignored.
    const f::Color green{0, 1, 0, 1};
    const float width = font.drawText("A\x01\x05" "A\x01\x01" "A\x02\x09" "A\x01\x19" "A", {0, 0, 0}, 1, 1, green, 0);
    EXPECT_FLOAT_EQ(width, 5 * 20 + 30);
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    // Glyph tops at line height - y offset = 2; blocks 8 x 8.
    EXPECT_EQ(pixelAt(screen, 4, 5), 0x00FF00FFu);
    EXPECT_EQ(pixelAt(screen, 24, 5), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(screen, 44, 5), 0x00FF00FFu);
    EXPECT_EQ(pixelAt(screen, 94, 5), 0x00FF00FFu);   // after the icon's 30
    EXPECT_EQ(pixelAt(screen, 114, 5), 0x00FF00FFu);  // colour 25 ignored
    ASSERT_EQ(icons.calls.size(), 1u);
    EXPECT_TRUE(icons.calls[0].drawn);
    EXPECT_EQ(icons.calls[0].index, 9);
    EXPECT_FLOAT_EQ(icons.calls[0].x, 60);
    EXPECT_FLOAT_EQ(icons.calls[0].size, 10);
}

TEST_F(BitmapFontTest, OutlinePassKeepsItsColourAndMeasuresIcons) {
    ASSERT_TRUE(font.loadOutline("/font/test.png", "/gen/font/test.fm", 1));
    RecordingIcons icons;
    font.iconRenderer = &icons;
    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::Draw2D::begin(13, 1);
    font.drawGlyphs("\x01\x05" "A\x02\x04" "A", {0, 0, 0}, 1, 1, {0, 0, 1, 1}, font.outlineTexture,
                    font.outlineGlyphs, 0);
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    EXPECT_EQ(pixelAt(screen, 4, 5), 0x0000FFFFu);
    EXPECT_EQ(pixelAt(screen, 54, 5), 0x0000FFFFu);
    ASSERT_EQ(icons.calls.size(), 1u);
    EXPECT_FALSE(icons.calls[0].drawn);
}

TEST_F(BitmapFontTest, MetricsFilesLoadOrAreRefused) {
    // The space's advance: space width 10 - spacing -2.
    EXPECT_EQ(font.glyphs[32].advance, 12);
    f::BitmapFont other;
    EXPECT_FALSE(other.load("/font/test.png", "/gen/font/none.fm", 1, 1, 0));
    EXPECT_FALSE(other.load("/font/test.png", "/gen/font/v2.fm", 1, 1, 0));
    EXPECT_FALSE(other.isLoaded());
    // Highest code under 32: the table still holds the space.
    ASSERT_TRUE(other.load("/font/test.png", "/gen/font/low.fm", 1, 1, 0));
    EXPECT_GE(other.glyphs.size(), 33u);
    EXPECT_EQ(other.glyphs[32].advance, 12);
    // No "?" either: codes beyond the table are left out, never read past it.
    EXPECT_FLOAT_EQ(other.measureText("AB \xc3\xa9", 1, 1), 12);
    f::Draw2D::begin(13, 1);
    EXPECT_FLOAT_EQ(other.drawText("AB \xc3\xa9", {0, 0, 0}, 1, 1, {}, 0), 10);
    f::Draw2D::end();
    // A glyph record cut short is dropped, the ones before stay.
    ASSERT_TRUE(other.load("/font/test.png", "/gen/font/cut.fm", 1, 1, 0));
    EXPECT_EQ(other.glyphs[65].advance, 22);
    EXPECT_EQ(other.glyphs[63].advance, 0);
    other.unload();
    EXPECT_FALSE(other.isLoaded());
}

}  // namespace

namespace {

// The efigs font the build makes from DejaVu Sans (kv_fonttool), read from
// the built packs.
class EfigsFontTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        dir_ = std::make_unique<packtest::PackDir>();  // restores the bundle afterwards
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0) << KV_BUILD_DATA_DIR;
        startGraphics(0, true);
        f::Draw2D::init();
    }
    void TearDown() override {
        f::mainFont().unload();
        f::Draw2D::shutdown();
        f::GfxCache::clearAll();
        dir_.reset();
        GfxTest::TearDown();
    }
    std::unique_ptr<packtest::PackDir> dir_;
};

// Icons as small diamonds of the icon index's colour.
class SquareIcons : public f::FreeTypeAtlas::EmbeddedIconRenderer {
public:
    float drawIcon(int32_t index, const f::Vector3& position, float size) override {
        const f::Color color = index == 1 ? f::Color{0.9f, 0.2f, 0.2f, 1} : f::Color{0.2f, 0.5f, 0.9f, 1};
        f::Draw2D::drawRect({position.x + size / 2, position.y + size / 2 + 6, 0}, {size * 0.8f, size * 0.8f}, color);
        return size;
    }
    float measureIcon(int32_t, float size) override { return size; }
};

// The euro sign of a local price, French's Œ and œ and the typographic
// apostrophe are drawn as themselves, not as "?", in both layers.
TEST_F(EfigsFontTest, CodesBeyondLatin1ThatTextsAndPricesUseHaveGlyphs) {
    f::installMainFontLoader();
    f::BitmapFont& font = f::mainFont();
    ASSERT_TRUE(font.load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
    ASSERT_TRUE(font.loadOutline("/font/default_o_efigs.png", "/gen/font/default_o_efigs.fm", 1));
    for (const uint32_t code : {0x20ACu, 0x2019u, 0x152u, 0x153u, 0x2026u}) {
        for (const std::vector<f::FontGlyph>* table : {&font.glyphs, &font.outlineGlyphs}) {
            ASSERT_LT(code, table->size()) << code;
            const f::FontGlyph& glyph = (*table)[code];
            const f::FontGlyph& question = (*table)['?'];
            EXPECT_GT(glyph.advance, 0) << code;
            EXPECT_GT(glyph.width, 0.0f) << code;
            EXPECT_FALSE(glyph.u == question.u && glyph.v == question.v) << code;
        }
    }
    EXPECT_NE(font.measureText("4,99\xc2\xa0\xe2\x82\xac", 1, 1), font.measureText("4,99\xc2\xa0?", 1, 1));
    // Latin-1 keeps its place: the glyphs before the added codes.
    EXPECT_GT(font.glyphs[0xE0].advance, 0);
}

TEST_F(EfigsFontTest, OutlinedTextWithColourCodesAndAnIconMatchesItsGolden) {
    f::installMainFontLoader();
    f::BitmapFont& font = f::mainFont();
    ASSERT_TRUE(font.load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
    ASSERT_TRUE(font.loadOutline("/font/default_o_efigs.png", "/gen/font/default_o_efigs.fm", 1));
    font.setColor(5, {0.95f, 0.75f, 0.1f, 1});
    font.setColor(7, {0.3f, 0.9f, 0.4f, 1});
    SquareIcons icons;
    font.iconRenderer = &icons;
    // Every code of the set has a glyph or a zero record; the letters measure.
    EXPECT_GT(font.measureText("Korvane", 1, 1), 100);
    EXPECT_GT(font.glyphs[0xE0].advance, 0);

    f::gl().ClearColor(0.35f, 0.4f, 0.5f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    // UI units at twice the pixels: the atlas (drawn at scale 2) is crisp.
    f::Draw2D::begin(13, 2);
    const f::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    font.drawTextOutlined("Korvane 1234 \xc3\xa0\xc3\xa9\xc3\xae\xc3\xb5\xc3\xbc", {20, 10, 0}, 1, 1, white, black, 0);
    font.drawText("Korvane \x01\x05" "1234 \x01\x07\xc3\xa0\xc3\xa9\x01\x01\xc3\xae\xc3\xb5\xc3\xbc", {20, 80, 0}, 1, 1,
                  white, 0);
    font.drawTextOutlined("Icon \x02\x01 and \x02\x02!", {20, 150, 0}, 1, 1, {1, 0.9f, 0.6f, 1}, black, 0);
    font.drawTextOutlinedCentered("Korvane", {480, 230, 0}, 0.75f, 0.75f, white, {0.6f, 0.1f, 0.1f, 1});
    font.drawTextRight("1234", {620, 290, 0}, 1, 1, black);
    f::Draw2D::end();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "engine/gfx/golden/font_efigs.png", {3, 0.003}));
}

}  // namespace
