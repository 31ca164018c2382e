// Stretched 9- and 3-grids: piece counts, degenerate sizes, rows, and a
// golden of grids under node matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GridDefs.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TexturePackFixture.h"

namespace {

using kvtest::imageResource;
using kvtest::pixelAt;

// The clear colour 0.92 as a byte, in RRGGBBAA order: 0.92 * 255 = 234.6, rounded to 235 or 0xEB.
constexpr uint32_t kGridBackground = 0xEBEBEBFFu;

// 24 x 24 frame: 8-pixel borders, each corner its own colour, grey edges,
// a pale centre.
std::vector<uint8_t> framePixels() {
    std::vector<uint8_t> p(24 * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const int col = x < 8 ? 0 : (x < 16 ? 1 : 2), row = y < 8 ? 0 : (y < 16 ? 1 : 2);
            // Grey is the default. At most one of the tests below matches a texel, so their order
            // does not matter.
            uint32_t c = 0x606060FF;  // edges
            if (col == 1 && row == 1) c = 0xB8E8F0FF;
            if (col == 0 && row == 0) c = 0xE03030FF;
            if (col == 2 && row == 0) c = 0x30B030FF;
            if (col == 0 && row == 2) c = 0x3050E0FF;
            if (col == 2 && row == 2) c = 0xF0D020FF;
            uint8_t* px = &p[size_t(y * 24 + x) * 4];
            // The highest byte is red, the same order as the values the tests compare with
            // pixelAt.
            px[0] = uint8_t(c >> 24), px[1] = uint8_t(c >> 16), px[2] = uint8_t(c >> 8), px[3] = uint8_t(c);
        }
    return p;
}

// A strip of `length` along one axis: 6-pixel caps (orange, purple) and a
// pale middle.
std::vector<uint8_t> stripPixels(bool vertical) {
    std::vector<uint8_t> p(24 * 8 * 4);
    for (int i = 0; i < 24 * 8; ++i) {
        // The vertical strip is 8 wide and the horizontal one 24 wide. Index 100 is row 12 of the
        // first, in the middle part, but column 4 of the second, in the first cap.
        const int along = vertical ? i / 8 : i % 24;
        const uint32_t c = along < 6 ? 0xF08020FF : (along >= 18 ? 0x8030C0FF : 0xF4F0E0FF);
        p[size_t(i) * 4] = uint8_t(c >> 24), p[size_t(i) * 4 + 1] = uint8_t(c >> 16);
        p[size_t(i) * 4 + 2] = uint8_t(c >> 8), p[size_t(i) * 4 + 3] = 255;
    }
    return p;
}

f::Ui::Grid9Body frameGrid() {
    f::Ui::Grid9Body grid;
    // The borders are fractions of the texture, for the sizes as well as for the texture
    // coordinates: a third of 24 is the 8 pixels a corner takes on screen at scale 1.
    const float third = 8.0f / 24.0f;
    for (float& b : grid.borderUv) b = third;
    grid.frameUv[0] = 0, grid.frameUv[1] = 1, grid.frameUv[2] = 0, grid.frameUv[3] = 1;
    for (float& b : grid.borderSize) b = third;
    return grid;
}

f::Ui::Grid3Body stripGrid(bool vertical) {
    f::Ui::Grid3Body grid;
    // A quarter of 24 is 6, the cap length stripPixels paints.
    grid.capUv[0] = grid.capUv[1] = 0.25f;
    grid.capSize[0] = grid.capSize[1] = 0.25f;
    grid.frameUv[0] = 0, grid.frameUv[1] = 1, grid.frameUv[2] = 0, grid.frameUv[3] = 1;
    // The draw calls take a vertical flag of their own, and the tests pass the same value to both.
    grid.orientation = vertical ? 1 : 0;
    return grid;
}

// Column-major: the first two columns hold the turned and scaled axes, elements 12 and 13 the
// position. Since y points down on this screen, a positive angle turns clockwise.
f::Matrix4 nodeMatrix(float x, float y, float angle, float scale) {
    f::Matrix4 m = f::Matrix4::identity();
    m.m[0] = std::cos(angle) * scale;
    m.m[1] = std::sin(angle) * scale;
    m.m[4] = -std::sin(angle) * scale;
    m.m[5] = std::cos(angle) * scale;
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

class Draw2DGridTest : public kvtest::TexturePackTest {
protected:
    void SetUp() override {
        TexturePackTest::SetUp();
        if (HasFatalFailure()) return;
        // The textures have to be added before openPacks and can be acquired by path after it.
        addTexture("/ui/frame.png", imageResource(24, 24, 0, 0, framePixels()));
        addTexture("/ui/hstrip.png", imageResource(24, 8, 0, 0, stripPixels(false)));
        addTexture("/ui/vstrip.png", imageResource(8, 24, 0, 0, stripPixels(true)));
        openPacks();
        startGraphics(0, true);
        f::Draw2D::init();
        f::gl().ClearColor(0.92f, 0.92f, 0.92f, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        frame = f::GfxCache::acquireTexture("/ui/frame.png", 1, true, false);
        hstrip = f::GfxCache::acquireTexture("/ui/hstrip.png", 1, true, false);
        vstrip = f::GfxCache::acquireTexture("/ui/vstrip.png", 1, true, false);
    }
    f::Texture* frame = nullptr;
    f::Texture* hstrip = nullptr;
    f::Texture* vstrip = nullptr;
};

// The quads a grid drew (six indices each), in one draw: the pieces share
// texture, colour and shader.
int drawnPieces(const kvtest::RecordingGl& recording) {
    const std::vector<kvtest::GlCall> draws = recording.named("glDrawElements");
    EXPECT_EQ(draws.size(), 1u);
    double indices = 0;
    // The second argument of glDrawElements is the index count, so 54 indices make 9 pieces. The
    // sum covers the draws found, so a wrong number of draws still gives a meaningful piece count.
    for (const kvtest::GlCall& draw : draws) indices += draw.args[1];
    return int(indices) / 6;
}

TEST_F(Draw2DGridTest, PieceCountsAndDegenerateSizes) {
    const f::Color white;
    f::Draw2D::begin(13, 1);
    {
        kvtest::RecordingGl recording;
        // At 16 x 16 the two 8-pixel borders use up the whole size. The edges and the centre have
        // no area left but are still sent, hence 9 pieces.
        f::Draw2D::drawNineGrid(frame, {40, 40, 0}, {16, 16}, frameGrid(), white, 0);
        EXPECT_EQ(drawnPieces(recording), 9);
        recording.clear();
        // The last argument 1 leaves the centre out, so 8 pieces remain.
        f::Draw2D::drawNineGrid(frame, {100, 40, 0}, {60, 40}, frameGrid(), white, 1);
        EXPECT_EQ(drawnPieces(recording), 8);
        recording.clear();
        f::Draw2D::drawNineGridRow(frame, {200, 40, 0}, {60, 30}, frameGrid(), white, 0);
        EXPECT_EQ(drawnPieces(recording), 3);
        recording.clear();
        // Twelve high is exactly two caps of 6. The empty middle still counts as a piece.
        f::Draw2D::drawThreeGridTransformed(vstrip, nodeMatrix(280, 40, 0, 1), {8, 12}, stripGrid(true), white, true);
        EXPECT_EQ(drawnPieces(recording), 3);
    }
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    // Exactly L + R by T + B: four corners touching, nothing between them.
    EXPECT_EQ(pixelAt(screen, 35, 35), 0xE03030FFu);
    // The grid covers 32 to 48 both ways and its corners meet at 40, so 35 and 44 fall on either
    // side of the seam.
    EXPECT_EQ(pixelAt(screen, 44, 35), 0x30B030FFu);
    EXPECT_EQ(pixelAt(screen, 35, 44), 0x3050E0FFu);
    EXPECT_EQ(pixelAt(screen, 44, 44), 0xF0D020FFu);
    // Skipped centre: the background shows through.
    EXPECT_EQ(pixelAt(screen, 100, 40), kGridBackground);
    // This grid spans y 20 to 60, so 23 lies in the top edge and 40 in the hole between 28 and 52.
    EXPECT_EQ(pixelAt(screen, 100, 23), 0x606060FFu);
    // Row 0: the middle v range over the whole height (grey edge, pale centre).
    EXPECT_EQ(pixelAt(screen, 200, 27), 0xB8E8F0FFu);
    // The row spans y 25 to 55. Rows 27 and 53 are near its ends, where a full grid would show its
    // borders instead.
    EXPECT_EQ(pixelAt(screen, 200, 53), 0xB8E8F0FFu);
    EXPECT_EQ(pixelAt(screen, 174, 27), 0x606060FFu);
    // Height F + G: the caps meet, the middle is empty.
    EXPECT_EQ(pixelAt(screen, 280, 36), 0xF08020FFu);
    // The strip spans y 34 to 46 and the caps meet at 40, so 36 is in the first cap and 44 in the
    // second.
    EXPECT_EQ(pixelAt(screen, 280, 44), 0x8030C0FFu);
}

TEST_F(Draw2DGridTest, GridsUnderNodeMatricesMatchTheirGolden) {
    const f::Color white;
    f::Draw2D::begin(13, 1);
    f::Draw2D::drawNineGrid(frame, {50, 45, 0}, {80, 60}, frameGrid(), white, 0);
    f::Draw2D::drawNineGridTransformed(frame, nodeMatrix(150, 45, 0.3f, 1), {70, 50}, frameGrid(), white, 0);
    // The matrix scales by 1.5, so the 40 x 30 grid comes out 60 x 45 on screen.
    f::Draw2D::drawNineGridTransformed(frame, nodeMatrix(250, 45, 0, 1.5f), {40, 30}, frameGrid(), {1, 1, 1, 0.6f}, 1);
    // The three rows touch: y 102 to 118, 118 to 142 and 142 to 158. Together they look like one
    // frame, and a gap or overlap would show in the golden.
    f::Draw2D::drawNineGridRow(frame, {50, 110, 0}, {80, 16}, frameGrid(), white, -1);
    f::Draw2D::drawNineGridRow(frame, {50, 130, 0}, {80, 24}, frameGrid(), white, 0);
    f::Draw2D::drawNineGridRow(frame, {50, 150, 0}, {80, 16}, frameGrid(), white, 1);
    f::Draw2D::drawThreeGridTransformed(hstrip, nodeMatrix(150, 120, 0, 1), {90, 16}, stripGrid(false), white, false);
    f::Draw2D::drawThreeGridTransformed(hstrip, nodeMatrix(150, 150, -0.2f, 1), {70, 12}, stripGrid(false),
                                        {0.6f, 0.8f, 1, 1}, false);
    f::Draw2D::drawThreeGridTransformed(vstrip, nodeMatrix(220, 135, 0, 1), {12, 60}, stripGrid(true), white, true);
    f::Draw2D::drawThreeGridAdditive(vstrip, nodeMatrix(250, 135, 0, 1), {12, 60}, stripGrid(true), {0.5f, 0.5f, 0.5f, 1},
                                     true, {0.3f, 0.3f, 0, 0});
    // Checked straight after the additive grid, which must leave the sprite shader current for the
    // draws that follow. It has to come before end(), which resets the value to -1.
    EXPECT_EQ(f::Draw2D::currentShader(), 13);
    // Smaller than its borders: the middle draws mirrored, nothing is clamped.
    f::Draw2D::drawNineGridTransformed(frame, nodeMatrix(290, 135, 0, 1), {10, 10}, frameGrid(), white, 0);
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(screen, "engine/gfx/golden/draw2d_grids.png", {2, 0.002}));
}

}  // namespace
