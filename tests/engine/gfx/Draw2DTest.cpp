// 2D drawing: the UI projection, shader hand-over of plain rectangles, and
// pack textures drawn as sprites (rotated, masked, sub-rectangles, placed
// in the world) compared with a golden picture.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GridDefs.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TexturePackFixture.h"
#include "support/gfx/RecordingGl.h"

namespace {

using kvtest::imageResource;
using kvtest::pixelAt;

// Sample pictures of the drawing tests.
std::vector<uint8_t> checkerPixels(int size, int cell) {
    // The sizes are widened before they are multiplied, so the product is not computed in int.
    std::vector<uint8_t> p(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Cells alternate by the parity of column plus row. With cells of 4, texel (5, 0) is
            // in cell 1 + 0 and dark, texel (5, 5) in cell 1 + 1 and light.
            const bool dark = ((x / cell) + (y / cell)) % 2 == 1;
            uint8_t* px = &p[(size_t(y) * size_t(size) + size_t(x)) * 4];
            px[0] = dark ? 30 : 250;
            px[1] = dark ? 60 : 200;
            px[2] = dark ? 160 : 40;
            px[3] = 255;
        }
    return p;
}
std::vector<uint8_t> alphaRampPixels(int width, int height) {
    std::vector<uint8_t> p(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &p[(size_t(y) * size_t(width) + size_t(x)) * 4];
            px[0] = 20, px[1] = 180, px[2] = 60;
            // Alpha runs from 0 in the first column to 255 in the last, with the colour constant,
            // so that differences along x come from blending. The width must be at least 2, as the
            // divisor is width - 1.
            px[3] = uint8_t(x * 255 / (width - 1));
        }
    return p;
}
// White inside a disc, black outside.
std::vector<uint8_t> discMaskPixels(int size) {
    std::vector<uint8_t> p(size_t(size) * size_t(size) * 4);
    // For 32 texels the centre is 15.5, between two texels, which keeps the disc symmetric. The
    // same value is the radius, so the disc reaches the border while the corners, about 21.9 away,
    // stay black.
    const float c = float(size - 1) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool in = std::hypot(float(x) - c, float(y) - c) <= c;
            uint8_t* px = &p[(size_t(y) * size_t(size) + size_t(x)) * 4];
            px[0] = px[1] = px[2] = in ? 255 : 0;
            // The mask is in the colour channels and alpha stays opaque: shader 22 compares the
            // red of the mask with its cut-off.
            px[3] = 255;
        }
    return p;
}

class Draw2DTest : public kvtest::TexturePackTest {
protected:
    void SetUp() override {
        TexturePackTest::SetUp();
        if (HasFatalFailure()) return;
        addTexture("/tex/checker.png", imageResource(16, 16, 0, 0, checkerPixels(16, 4)));
        addTexture("/tex/ramp.png", imageResource(32, 8, 0, 0, alphaRampPixels(32, 8)));
        addTexture("/tex/disc.png", imageResource(32, 32, 0, 0, discMaskPixels(32)));
        // The three textures are added before this call, and the tests then acquire them by path.
        openPacks();
        startGraphics(0, true);
        f::Draw2D::init();
        // This is the background the tests look for as 0xEBEBEBFF, since 0.92 * 255 rounds to 235.
        f::gl().ClearColor(0.92f, 0.92f, 0.92f, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(Draw2DTest, ProjectionCoversTheScaledScreenTopDown) {
    // 320 x 480 at scale 2 gives the 640 x 960 area whose far corner is checked below. The size is
    // set before begin() so that the matrix read after it belongs to this screen.
    f::setScreenSize(320, 480, 2);
    f::Draw2D::begin(13, 2);
    const f::Matrix4& m = f::Draw2D::matrix();
    const f::Vector4 topLeft = f::transformPoint(m, {0, 0, 0, 1});
    const f::Vector4 bottomRight = f::transformPoint(m, {640, 960, 0, 1});
    EXPECT_FLOAT_EQ(topLeft.x, -1);
    EXPECT_FLOAT_EQ(topLeft.y, 1);
    EXPECT_FLOAT_EQ(bottomRight.x, 1);
    EXPECT_FLOAT_EQ(bottomRight.y, -1);
    f::Draw2D::end();
    // After end() no 2D shader counts as current, which is reported as -1.
    EXPECT_EQ(f::Draw2D::currentShader(), -1);
}

TEST_F(Draw2DTest, RectangleHandsBackTheSpriteShader) {
    // Starting with 22 makes the switch visible. Had the test started with 13, a rectangle that
    // left the shader alone would pass as well.
    f::Draw2D::begin(22, 1);
    f::Draw2D::drawRect({50, 50, 0}, {20, 10}, {1, 0, 0, 1});
    EXPECT_EQ(f::Draw2D::currentShader(), 13);
    // Draw2D and ShaderTable each report a current shader. They must agree, or a later draw could
    // set its uniforms on the wrong one.
    EXPECT_EQ(f::ShaderTable::currentId(), 13);
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    EXPECT_EQ(pixelAt(screen, 50, 50), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(screen, 50, 57), 0xEBEBEBFFu);  // 10 high, centred on y 50
    // The rectangle spans x 40 to 60 and y 45 to 55, so 58 is inside and row 57 above is outside.
    EXPECT_EQ(pixelAt(screen, 58, 50), 0xFF0000FFu);
}

TEST_F(Draw2DTest, QuarterTurnSwapsTheSidesAroundOneCentre) {
    f::Texture* checker = f::GfxCache::acquireTexture("/tex/checker.png", 1, true, false);
    f::Draw2D::begin(13, 1);
    // Turned by 90 degrees, the 80 x 20 sprite covers x 150 to 170 and y 50 to 130. The probes at
    // y 55 and 125 are inside it, those at x 145 and 175 outside.
    f::Draw2D::drawSprite(checker, {160, 90, 0}, {80, 20}, {}, {1, 1, 1, 1}, float(M_PI / 2));
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    // The test asks for anything but background, as the colour found depends on which checker cell
    // the pixel hits.
    EXPECT_NE(pixelAt(screen, 160, 90 - 35), 0xEBEBEBFFu);  // 80 high now
    EXPECT_NE(pixelAt(screen, 160, 90 + 35), 0xEBEBEBFFu);
    EXPECT_EQ(pixelAt(screen, 160 - 15, 90), 0xEBEBEBFFu);  // 20 wide
    EXPECT_EQ(pixelAt(screen, 160 + 15, 90), 0xEBEBEBFFu);
}

TEST_F(Draw2DTest, SpritesMatchTheirGolden) {
    f::Texture* checker = f::GfxCache::acquireTexture("/tex/checker.png", 1, true, false);
    f::Texture* ramp = f::GfxCache::acquireTexture("/tex/ramp.png", 1, true, true);
    f::Texture* disc = f::GfxCache::acquireTexture("/tex/disc.png", 1, true, false);
    // No texture was added under this path. The cache still returns a texture that can be drawn,
    // the magenta placeholder.
    f::Texture* missing = f::GfxCache::acquireTexture("/tex/not-there.png", 1, false, false);
    const f::Color white{1, 1, 1, 1};

    f::Draw2D::begin(13, 1);
    f::Draw2D::drawSprite(checker, {40, 45, 0}, {48, 48}, {}, white, 0);
    f::Draw2D::drawSprite(checker, {115, 45, 0}, {64, 32}, {}, {1, 0.6f, 0.6f, 1}, float(M_PI / 6));
    // This bar must be drawn before the ramp. It spans x 160 to 230 and the ramp x 163 to 227, so
    // it shows through on the transparent side and fades towards the opaque one.
    f::Draw2D::drawRect({195, 45, 0}, {70, 12}, {0.1f, 0.2f, 0.8f, 1});
    f::Draw2D::drawSprite(ramp, {195, 45, 0}, {64, 32}, {}, white, 0);
    // The placeholder at its own size.
    f::GfxCache::bindTexture(missing, 0);
    // The size is read from the texture after the bind above, so the sprite is drawn one texel to
    // a pixel.
    f::Draw2D::drawSprite(missing, {270, 45, 0}, {missing->width, missing->height}, {}, white, 0);
    // The top-left quarter of the checker.
    f::Draw2D::drawSprite(checker, {115, 130, 0}, {40, 40}, {0, 0, 0.5f, 0.5f}, white, 0);
    f::Draw2D::drawRect({270, 130, 0}, {30, 20}, {0.9f, 0.1f, 0.1f, 0.8f});
    f::Draw2D::end();

    // Cut out by the disc through the alpha-cutoff shader.
    f::Draw2D::begin(22, 1);
    // The two uniforms belong to shader 22 and are set between begin() and the draw. The mask is
    // either 0 or 1 in red, so 0.5 separates the two.
    f::ShaderTable::get(22)->setFloat(f::kUniformSpecific11, 0.5f);
    // This colour is added to the result, so zero leaves the texture and the draw colour as they
    // are.
    f::ShaderTable::get(22)->setVec4(f::kUniformColor2, 0, 0, 0, 0);
    // Outside the disc this shader paints the draw colour.
    f::Draw2D::drawSpriteMasked(checker, disc, {40, 130, 0}, {56, 56}, {}, {0.25f, 0.25f, 0.3f, 1}, 0);
    f::Draw2D::end();

    // Standing in the world under a perspective camera.
    f::setPerspectiveProjection(60, 320.0f / 180.0f, 1, 100);
    // The camera stands at z 10 looking at the origin with y up, so the sprite at y -1.5 appears
    // below the middle. Position and size are in world units here, not pixels.
    f::setViewLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    f::Draw2D::begin(13, 1);
    f::Draw2D::drawSpriteWorld(checker, {1.8f, -1.5f, 0}, {2.5f, 2.5f}, {}, white, 0.4f);
    f::Draw2D::end();

    const f::ImageBuffer screen = readScreen();
    // The placeholder is magenta, 16 x 16.
    EXPECT_EQ(pixelAt(screen, 270, 45), 0xFF00FFFFu);
    // Half of 16 is 8, so a pixel 9 to the right of the centre is already background.
    EXPECT_EQ(pixelAt(screen, 270 + 9, 45), 0xEBEBEBFFu);
    EXPECT_TRUE(kvtest::matchesGolden(screen, "engine/gfx/golden/draw2d_sprites.png", {2, 0.002}));
}

// Quads of one texture and colour go to the screen in runs (16 a draw
// through the sprite shader), every pixel as the one-by-one draws give it:
// rotated, overlapping and blended quads, texture sub-rectangles, a nine-grid.
TEST_F(Draw2DTest, QuadRunsDrawTheOneByOnePictureInFewerDraws) {
    f::Texture* checker = f::GfxCache::acquireTexture("/tex/checker.png", 1, true, true);
    f::Texture* ramp = f::GfxCache::acquireTexture("/tex/ramp.png", 1, true, true);
    std::vector<f::Matrix4> models;
    std::vector<f::UvRect> rects;
    // Twenty is more than the 16 quads of one run, so the list has to be split into runs of 16 and
    // 4.
    for (int i = 0; i < 20; ++i) {
        const float angle = 0.37f * float(i), c = std::cos(angle), s = std::sin(angle);
        // Fractional sizes and positions put the edges between pixels, where a small difference in
        // how a run computes its corners would change the picture.
        const float w = 23.3f + float(i % 5) * 4.1f, h = 17.7f + float(i % 3) * 6.3f;
        f::Matrix4 m = f::Matrix4::identity();
        // The matrix carries the size too: the first axis has length w and the second length h, so
        // a unit quad becomes w x h, turned by the angle.
        m.m[0] = w * c, m.m[1] = w * s, m.m[4] = -h * s, m.m[5] = h * c;
        // Ten quads to a line, 29.6 apart while widths go up to 39.7, so neighbours overlap. Quad
        // 13 is the fourth of the second line: x 20.25 + 88.8, y 40.5 + 70.3 + 6.1.
        m.m[12] = 20.25f + float(i % 10) * 29.6f, m.m[13] = 40.5f + float(i / 10) * 70.3f + float(i % 4) * 6.1f;
        models.push_back(m);
        rects.push_back({0.125f * float(i % 4), 0.1f * float(i % 3), 0.5f + 0.05f * float(i % 6), 0.75f});
    }
    f::Ui::Grid9Body grid;
    const float borderUv[4] = {0.25f, 0.25f, 0.25f, 0.25f}, frameUv[4] = {0, 1, 0, 1};
    const float borderSize[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    std::copy(borderUv, borderUv + 4, grid.borderUv);
    std::copy(frameUv, frameUv + 4, grid.frameUv);
    std::copy(borderSize, borderSize + 4, grid.borderSize);

    // White through the sprite shaders (13, 19: in runs) paints what the
    // plain texture shader (14: one by one) paints.
    struct Case {
        int32_t shader;
        size_t draws;  // the 20 quads, the nine-grid, the transformed one
    };
    // Shader 14 must come first, because its picture is the reference for the others. It needs 20
    // + 9 + 9 = 38 draws. In runs of 16 the 20 quads take 2 and each nine-grid fits into 1, which
    // makes 4.
    const Case cases[] = {{14, 20 + 9 + 9}, {13, 2 + 1 + 1}, {19, 2 + 1 + 1}};
    const f::Color white{1, 1, 1, 1};
    f::ImageBuffer oneByOne;
    for (const Case& c : cases) {
        // The screen is cleared for each shader; otherwise the picture left by the last one could
        // hide a quad that was not drawn.
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        kvtest::RecordingGl recording;
        f::Draw2D::begin(c.shader, 1);
        f::Draw2D::drawTexturedMeshes(checker, models.data(), rects.data(), 20, white);
        f::Draw2D::drawNineGrid(ramp, {160, 150, 0}, {120.5f, 41.3f}, grid, white, 0);
        f::Draw2D::drawNineGridTransformed(ramp, models[3], {2.5f, 1.75f}, grid, white, 0);
        f::Draw2D::end();
        EXPECT_EQ(recording.count("glDrawElements"), c.draws) << c.shader;
        // The pictures are compared byte for byte, without the tolerance a golden gets.
        const f::ImageBuffer screen = readScreen();
        if (c.shader == 14)
            oneByOne = screen;
        else
            EXPECT_TRUE(screen.pixels == oneByOne.pixels) << c.shader;
    }

    // A see-through tint: the run against the same quads drawn one by one.
    const f::Color tint{0.9f, 0.7f, 0.5f, 0.8f};
    f::ImageBuffer pictures[2];
    // Both passes use shader 13 with the same quads, so the one difference between them is how the
    // quads are submitted.
    for (int runs = 0; runs < 2; ++runs) {
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::Draw2D::begin(13, 1);
        if (runs)
            f::Draw2D::drawTexturedMeshes(checker, models.data(), rects.data(), 20, tint);
        else
            for (size_t i = 0; i < models.size(); ++i) f::Draw2D::drawTexturedMesh(checker, models[i], rects[i], tint);
        f::Draw2D::end();
        pictures[runs] = readScreen();
    }
    EXPECT_TRUE(pictures[0].pixels == pictures[1].pixels);
    // Two empty screens would be equal as well. Quad 0 is centred on (20.25, 40.5), so this pixel
    // must be covered.
    EXPECT_NE(pixelAt(pictures[1], 20, 40), 0xEBEBEBFFu);  // something was drawn
}

}  // namespace
