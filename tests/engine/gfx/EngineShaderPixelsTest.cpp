// What the engine shaders compute, read back pixel by pixel: the texture
// rectangle, grey-scale, line edge alpha, mask cut-off and fog.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/ShaderDrawing.h"
#include "engine/gfx/ShaderTable.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

using gfxtest::pixel;
using kvtest::HeadlessGl;

class GfxEngineShaderPixelsTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        platform = f::GfxPlatform::current();
        // With this mode the pixels read back are what the shader wrote, alpha included, instead
        // of a mix with the background.
        f::g_gfxState->setBlendMode(0);
    }
    void TearDown() override {
        // The list owns the textures. It is still empty when SetUp returned early, so the null
        // platform is not used then.
        for (f::TextureDataHW* texture : textures) {
            platform->deleteTexture(texture);
            delete texture;
        }
        GfxTest::TearDown();
    }

    // Shader `slot` with its MVP set for a quad filling the screen.
    f::ShaderI* useFullScreen(int32_t slot) {
        f::ShaderI* shader = f::ShaderTable::use(slot);
        // The quad is built around the origin. Moving it by half the screen size makes it cover
        // the screen exactly.
        const f::Matrix4 mvp = gfxtest::pixelProjection(HeadlessGl::kWidth, HeadlessGl::kHeight) *
                               gfxtest::translation(HeadlessGl::kWidth / 2.0f, HeadlessGl::kHeight / 2.0f);
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        return shader;
    }
    f::ImageBuffer drawFullScreen(const gfxtest::QuadStyle& style = {}) {
        // Each call clears to transparent black first, so a test can change one uniform and draw
        // again without the earlier picture shining through.
        f::gl().ClearColor(0, 0, 0, 0);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        gfxtest::drawQuad(HeadlessGl::kWidth, HeadlessGl::kHeight, style);
        return readScreen();
    }
    f::TextureDataHW* solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t unit) {
        f::TextureDataHW* texture =
            gfxtest::makeTexture(4, 4, f::kTextureClamp, [&](int, int) { return std::array<uint8_t, 4>{r, g, b, a}; });
        // From here the fixture frees the texture; callers must not delete the pointer they get
        // back.
        textures.push_back(texture);
        platform->bindTexture(texture, unit);
        return texture;
    }

    f::GfxPlatform* platform = nullptr;
    std::vector<f::TextureDataHW*> textures;
};

void gfxExpectPixelNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const char* what) {
    // One step of difference per channel is allowed for rounding between the expected value and
    // the GPU result.
    for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], 1) << what << " channel " << c;
}

TEST_F(GfxEngineShaderPixelsTest, SpriteRectangleMapsTheQuadIntoTheTexture) {
    // Texel (x, y) holds (x, y): a read pixel says where it sampled.
    f::TextureDataHW* coordinates = gfxtest::makeTexture(256, 256, f::kTextureClamp, [](int x, int y) {
        // With 256 texels a side the index fits a byte exactly, and a coordinate times 256 gives
        // the expected value: 0.75 becomes 192 and 0.5 becomes 128.
        return std::array<uint8_t, 4>{uint8_t(x), uint8_t(y), 0, 255};
    });
    textures.push_back(coordinates);
    platform->bindTexture(coordinates, 0);
    f::ShaderI* shader = useFullScreen(13);
    // Origin (0.5, 0.25) and size (0.5, 0.25). The quad coordinate (0.5, 1) gives 0.5 + 0.5 * 0.5
    // = 0.75 and 0.25 + 1 * 0.25 = 0.5.
    shader->setVec4(f::kUniformRect, 0.5f, 0.25f, 0.5f, 0.25f);
    shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
    const f::ImageBuffer image = drawFullScreen();
    // Top middle: quad coordinate (0.5, 1) samples (0.75, 0.5).
    gfxExpectPixelNear(pixel(image, 160, 0), {192, 128, 0, 255}, "top middle");
    // Bottom left: (0, 0) samples the rectangle's origin (0.5, 0.25).
    gfxExpectPixelNear(pixel(image, 0, 179), {128, 64, 0, 255}, "bottom left");
}

TEST_F(GfxEngineShaderPixelsTest, GreyScaleMixesByLuminanceAndScalesAlpha) {
    solidTexture(200, 100, 50, 255, 0);
    f::ShaderI* shader = useFullScreen(15);
    shader->setVec4(f::kUniformRect, 0, 0, 1, 1);
    shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
    // The first component mixes from grey at 0 to the full colour at 1, the second multiplies
    // alpha.
    shader->setVec2(f::kUniformSpecific11, 0, 1);
    // 42.5 + 71.54 + 3.605 = 117.645, so the grey is 118.
    const int grey = static_cast<int>(std::lround(0.2125 * 200 + 0.7154 * 100 + 0.0721 * 50));
    gfxExpectPixelNear(pixel(drawFullScreen(), 50, 50), {grey, grey, grey, 255}, "pure grey");
    shader->setVec2(f::kUniformSpecific11, 1, 0.5f);
    gfxExpectPixelNear(pixel(drawFullScreen(), 50, 50), {200, 100, 50, 128}, "colour at half alpha");
}

TEST_F(GfxEngineShaderPixelsTest, AntialiasedLineAlphaFollowsTheEdgeDistance) {
    f::ShaderI* shader = useFullScreen(11);
    shader->setVec4(f::kUniformColor, 1, 1, 1, 0.8f);
    gfxtest::QuadStyle style;
    // The same distance at all four corners makes it constant over the quad, so any pixel can be
    // read. At 0.005 the edge factor is one half: 0.8 * 0.5 * 255 = 102.
    for (auto& normal : style.normal) normal[0] = 0.005f;
    gfxExpectPixelNear(pixel(drawFullScreen(style), 100, 100), {255, 255, 255, 102}, "edge 0.005");
    // Far from the edge the factor is 1 and the alpha of the colour remains: 0.8 * 255 = 204.
    for (auto& normal : style.normal) normal[0] = 0.5f;
    gfxExpectPixelNear(pixel(drawFullScreen(style), 100, 100), {255, 255, 255, 204}, "inside");
}

TEST_F(GfxEngineShaderPixelsTest, AlphaCutoffChoosesTextureOrMaskColour) {
    solidTexture(10, 20, 30, 255, 0);
    // The red of 128 / 255, about 0.502, lies between the two cut-offs used below, 0.6 and 0.4, so
    // changing the cut-off alone switches the branch.
    solidTexture(128, 0, 0, 200, 1);  // mask red 0.5, alpha 200
    f::ShaderI* shader = useFullScreen(22);
    shader->setVec4(f::kUniformRect, 0, 0, 1, 1);
    shader->setVec4(f::kUniformColor, 0.5f, 0.25f, 1, 1);
    shader->setVec4(f::kUniformColor2, 0.1f, 0.1f, 0, 0);
    shader->setFloat(f::kUniformSpecific11, 0.6f);  // red below: colour x mask alpha + ambient
    const double a = 200.0 / 255.0;
    // Red is 100 + 25.5 and green 50 + 25.5. Blue has no ambient part and stays 200, as does
    // alpha.
    gfxExpectPixelNear(pixel(drawFullScreen(), 10, 10),
               {int(std::lround((0.5 * a + 0.1) * 255)), int(std::lround((0.25 * a + 0.1) * 255)),
                int(std::lround(a * 255)), int(std::lround(a * 255))},
               "under the cut-off");
    shader->setFloat(f::kUniformSpecific11, 0.4f);  // red above: texture + ambient
    // The ambient 0.1 adds 25.5, taken as 26, to red and green. The draw colour plays no part on
    // this side, and alpha comes from the texture.
    gfxExpectPixelNear(pixel(drawFullScreen(), 10, 10), {10 + 26, 20 + 26, 30, 255}, "over the cut-off");
}

TEST_F(GfxEngineShaderPixelsTest, FogWeightKeepsTextureOrFogColour) {
    solidTexture(40, 80, 120, 200, 0);
    f::ShaderI* shader = useFullScreen(34);
    // The alpha of the colour is the weight here, not an opacity: 1 keeps the texture and 0 gives
    // the fog colour.
    shader->setVec4(f::kUniformColor, 1, 0, 0, 1);
    gfxExpectPixelNear(pixel(drawFullScreen(), 10, 10), {40, 80, 120, 200}, "weight 1");
    shader->setVec4(f::kUniformColor, 1, 0, 0, 0);
    // Fog replaces the colour but not the alpha, which stays the 200 of the texture.
    gfxExpectPixelNear(pixel(drawFullScreen(), 10, 10), {255, 0, 0, 200}, "weight 0");
}

}  // namespace
