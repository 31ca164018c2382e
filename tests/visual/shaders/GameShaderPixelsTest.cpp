// What each game shader computes, read back from a full-screen quad: one
// table of cases (textures, uniforms, expected colour), then the few
// formulas that move geometry or texture coordinates.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/ShaderDrawing.h"
#include "engine/gfx/ShaderTable.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/shaders/GameShaders.h"

namespace {

using gfxtest::pixel;
using kvtest::HeadlessGl;
using Rgba = std::array<uint8_t, 4>;

// One solid texture of a case and the unit it goes to. Unit 2 belongs to the toon ramp, which
// prepare binds before these, so an entry for unit 2 would replace the ramp.
struct GamePixelTexture {
    uint32_t unit;
    Rgba colour;  // a 4 x 4 texture of one colour
};

// One uniform value of a case, addressed by table id. The kind letter picks the setter in prepare;
// a letter other than the three sets nothing, and the program then draws with the value it already
// had.
struct GamePixelUniform {
    int32_t id;
    char kind;  // 'v' vec4, 'f' float, 't' matrix translating by (x, y, z)
    // 'f' reads x alone and 't' reads x, y and z; the members left over are zero fillers.
    float x, y, z, w;
};

// One row of the table. GL keeps uniform values in the program between draws, so a row must give
// the uniforms its formula reads beyond the defaults of prepare, or it inherits them from an
// earlier row on the same slot.
struct GamePixelCase {
    const char* what;
    int32_t slot;
    std::vector<GamePixelTexture> textures;
    std::vector<GamePixelUniform> uniforms;
    Rgba vertexColour;
    // An output of 0.5 stands here as 127.5, so a row need not know which way the framebuffer
    // rounds.
    std::array<float, 4> expected;  // 0..255, fractions allowed
    // Largest accepted distance per channel: with 127.5 expected and 1 allowed, both 127 and 128
    // pass.
    float tolerance;
};

constexpr Rgba kWhite = {255, 255, 255, 255};
// prepare sets this same direction by default; kLightBack is the one that changes a result.
constexpr GamePixelUniform kLightFront = {7, 'v', 0, 0, 1, 0};   // l = 1
constexpr GamePixelUniform kLightBack = {7, 'v', 0, 0, -1, 0};   // l = -1

// The toon ramp on unit 2 is 256 x 3: red = column, green = row x 100,
// blue 50. So l = 1 gives red 255, l = -1 red 0; u_color.w 0.5 gives row 1.
const GamePixelCase kGamePixelCases[] = {
    {"map uv fills its texture space", 37, {}, {{4, 'v', 0.2f, 0.4f, 0.6f, 0.8f}}, kWhite, {51, 102, 153, 204}, 1},
    {"constant depth colour", 38, {}, {{4, 'v', 1, 0.5f, 0, 1}}, kWhite, {255, 127.5f, 0, 255}, 1},
    {"light fog: nearer than d0 is white", 39, {}, {{12, 'v', 0, 0, 0, 1}, {13, 'v', 5, 3, 0, 0}}, kWhite,
     {255, 255, 255, 255}, 1},
    {"light fog: 2 past d0 at density 0.5", 39, {}, {{12, 'v', 0, 0, 0, 1}, {13, 'v', -2, 0.5f, 0, 0}}, kWhite,
     {93.8f, 93.8f, 93.8f, 255}, 1.5f},
    {"fog inv: lit colour at depth 5", 40, {},
     {{2, 't', 0, 0, -5, 0}, {4, 'v', 0.5f, 0.5f, 0.5f, 1}, {5, 'v', 0.1f, 0.2f, 0.3f, 0}, {7, 'v', 0, 0, 1, 0}},
     {255, 255, 128, 255}, {153, 178.5f, 102, 255}, 1.5f},
    {"fog inv: darkened at the camera", 40, {},
     {{4, 'v', 0.5f, 0.5f, 0.5f, 1}, {5, 'v', 0.1f, 0.2f, 0.3f, 0}, {7, 'v', 0, 0, 1, 0}}, kWhite,
     {4.6f, 5.4f, 6.2f, 255}, 1.5f},
    // Shadow map 128 (0.50196); the receiver's depth is tz / 2 + 0.5.
    {"shadow: receiver in front of the stored depth is lit", 41, {{1, {128, 0, 0, 255}}},
     {{12, 't', 0, 0, 2 * (128 / 255.0f - 0.00015f) - 1, 0}}, kWhite, {102, 25.5f, 25.5f, 0}, 1},
    {"shadow: receiver at the stored depth is shadowed", 41, {{1, {128, 0, 0, 255}}},
     {{12, 't', 0, 0, 2 * (128 / 255.0f) - 1, 0}}, kWhite, {102, 25.5f, 25.5f, 81.6f}, 1},
    {"shadow: full map keeps 0.9998 lit", 41, {{1, {255, 0, 0, 255}}}, {{12, 't', 0, 0, 2 * 0.9998f - 1, 0}},
     kWhite, {102, 25.5f, 25.5f, 0}, 1},
    {"shadow colour: shadowed texel darkened", 48, {{0, {200, 200, 200, 255}}, {1, {128, 0, 0, 255}}},
     {{12, 't', 0, 0, 0.2f, 0}}, kWhite, {126.4f, 118.4f, 115.2f, 255}, 1.5f},
    {"shadow colour: lit texel as painted", 48, {{0, {200, 200, 200, 255}}, {1, {128, 0, 0, 255}}},
     {{12, 't', 0, 0, -0.2f, 0}}, kWhite, {200, 200, 200, 255}, 1},
    {"shadow map depth", 46, {}, {{0, 't', 0, 0, 0.5f, 0}}, kWhite, {191.25f, 191.25f, 191.25f, 255}, 1},
    {"depth debug, far", 47, {{0, {255, 0, 0, 255}}}, {{6, 'v', 0, 0, 1, 1}}, kWhite, {255, 255, 255, 127.5f}, 1},
    {"depth debug, near", 47, {{0, {0, 0, 0, 255}}}, {{6, 'v', 0, 0, 1, 1}}, kWhite, {46.4f, 46.4f, 46.4f, 127.5f},
     1},
    {"blur post at time 0.25", 45, {{0, {200, 0, 0, 255}}, {1, {0, 200, 0, 255}}}, {{11, 'f', 0.25f, 0, 0, 0}},
     kWhite, {150, 50, 0, 255}, 1},
    {"blur post at time 0 is sharp", 45, {{0, {200, 0, 0, 255}}, {1, {0, 200, 0, 255}}}, {{11, 'f', 0, 0, 0, 0}},
     kWhite, {200, 0, 0, 255}, 1},
    {"blur post at time 1 is blurred", 45, {{0, {200, 0, 0, 255}}, {1, {0, 200, 0, 255}}},
     {{11, 'f', 1, 0, 0, 0}}, kWhite, {0, 200, 0, 255}, 1},
    {"bloom adds as a length", 43, {{0, {77, 153, 0, 10}}, {1, {102, 204, 0, 10}}}, {}, kWhite,
     {127.8f, 255, 0, 255}, 1.5f},
    {"menu background: grey mixed with lifted colour", 49, {{0, {100, 150, 200, 180}}},
     {{6, 'v', 0, 0, 1, 1}, {4, 'v', 1, 1, 1, 1}, {11, 'v', 0.1f, 0, 0, 0.25f}}, kWhite,
     {138.6f, 144.7f, 157.2f, 180}, 1.5f},
    {"egg: toon, env by alpha, colour by env2 (unit 3)", 51,
     {{0, kWhite}, {1, {50, 0, 0, 0}}, {3, {0, 100, 0, 0}}}, {kLightBack, {4, 'v', 0, 1, 0, 0}}, kWhite,
     {50, 100, 50, 255}, 1.5f},
    {"scroll flicker: vertex-coloured light plus tint", 52, {{0, {200, 200, 200, 255}}},
     {kLightFront, {5, 'v', 0, 0, 0, 0}, {4, 'v', 0.2f, 0, 0, 0.5f}}, {255, 128, 0, 255}, {225.5f, 100.4f, 0, 255},
     1.5f},
    {"toon emissive adds ambient by alpha", 53, {{0, {128, 128, 128, 128}}},
     {kLightBack, {4, 'v', 0, 0, 0, 0}, {5, 'v', 0.2f, 0.4f, 0, 0}}, kWhite, {25.6f, 51.2f, 25.1f, 128}, 1.5f},
    {"sphere map: opaque environment shows alone", 54, {{0, {10, 20, 30, 255}}, {1, {200, 100, 50, 255}}}, {},
     kWhite, {200, 100, 50, 255}, 1},
    {"sphere map: transparent base shows the environment", 54, {{0, {10, 20, 30, 0}}, {1, {200, 100, 50, 0}}}, {},
     kWhite, {200, 100, 50, 0}, 1},
    {"sphere map: opaque base under a clear environment", 54, {{0, {10, 20, 30, 255}}, {1, {200, 100, 50, 0}}}, {},
     kWhite, {10, 20, 30, 255}, 1},
    {"fire pillar adds a hundredth of the environment", 55, {{0, {100, 100, 100, 255}}, {1, kWhite}},
     {{11, 'f', 0, 0, 0, 0}}, kWhite, {102.55f, 102.55f, 102.55f, 255}, 1},
    {"toon: facing the light samples u = 1", 56, {{0, kWhite}}, {kLightFront, {4, 'v', 0, 0, 0, 0}}, kWhite,
     {255, 0, 50, 255}, 1},
    {"toon: facing away samples u = 0", 56, {{0, kWhite}}, {kLightBack, {4, 'v', 0, 0, 0, 0}}, kWhite,
     {0, 0, 50, 255}, 1},
    {"toon: u_color.w 0.5 samples the middle row", 56, {{0, kWhite}}, {kLightFront, {4, 'v', 0, 0, 0, 0.5f}}, kWhite,
     {255, 100, 50, 255}, 1},
    {"toon multiplies the texture", 56, {{0, {128, 255, 255, 255}}}, {kLightFront, {4, 'v', 0, 0, 0, 0}}, kWhite,
     {128, 0, 50, 255}, 1},
    {"toon env map: toon, env by alpha, plus colour", 57, {{0, {128, 255, 255, 128}}, {1, {100, 0, 0, 255}}},
     {kLightFront, {4, 'v', 0, 0.2f, 0, 0}}, kWhite, {178.4f, 51, 50, 255}, 1.5f},
    {"toon env comb: ambient by the texture's own alpha", 58, {{0, {200, 200, 200, 128}}},
     {kLightFront, {4, 'v', 0, 0, 0, 0}, {5, 'v', 0.2f, 0.2f, 0.2f, 0}}, kWhite, {225.6f, 25.6f, 64.8f, 128}, 1.5f},
    {"toon env emissive: alpha 0 texels unlit", 59, {{0, {50, 60, 70, 0}}, {1, {10, 20, 30, 40}}},
     {kLightBack, {4, 'v', 0, 0, 0, 0}}, kWhite, {60, 80, 100, 40}, 1},
    {"skinned toon plus env", 60, {{0, kWhite}, {1, {0, 60, 0, 0}}}, {kLightFront}, kWhite, {255, 60, 50, 255}, 1},
    {"skinned fog: a quarter", 61, {{0, kWhite}},
     {kLightFront, {0, 't', 0, 0, 0.5f, 0}, {12, 'v', 0.2f, 0.4f, 0.6f, 1}, {13, 'f', 1, 0, 0, 0}}, kWhite,
     {204, 25.5f, 75.7f, 255}, 1.5f},
    {"skinned fog: clip z at the fog value is fog only", 61, {{0, kWhite}},
     {kLightFront, {0, 't', 0, 0, 0.5f, 0}, {12, 'v', 0.2f, 0.4f, 0.6f, 1}, {13, 'f', 0.5f, 0, 0, 0}}, kWhite,
     {51, 102, 153, 255}, 1},
    {"toon fog: beyond the fog value is fog only", 62, {{0, kWhite}},
     {kLightFront, {0, 't', 0, 0, 0.5f, 0}, {4, 'v', 0, 0, 0, 0}, {12, 'v', 0.2f, 0.4f, 0.6f, 1},
      {13, 'f', 0.25f, 0, 0, 0}},
     kWhite, {51, 102, 153, 255}, 1},
    {"toon fog grey: luminance times colour", 63, {{0, kWhite}},
     {kLightFront, {4, 'v', 1, 1, 1, 0}, {12, 'v', 0, 0, 0, 1}, {13, 'f', 1, 0, 0, 0}}, kWhite,
     {57.8f, 57.8f, 57.8f, 255}, 1.5f},
    {"skinned env only", 64, {{1, {10, 20, 30, 40}}}, {}, kWhite, {10, 20, 30, 40}, 1},
    {"wind: alpha times the environment's", 65, {{0, {100, 150, 200, 200}}, {1, {0, 0, 0, 128}}}, {}, kWhite,
     {100, 150, 200, 100.4f}, 1},
};

// Builds the shader set for each test, then lets the test bind a slot with known inputs, draw and
// read pixels back. The order matters: prepare leaves its program bound, and the later setters and
// the draw act on that program. Textures made along the way collect in one list and are released
// at the end.
class VisualGameShaderPixelsTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the lines below would run on a half-started fixture.
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        // If this fails, SetUp ends with platform still null. The texture list is empty at that
        // point, so TearDown does not use the pointer.
        ASSERT_EQ(kv::createGameShaders(), 0);
        platform = f::GfxPlatform::current();
        // Rows expect the shader's own output in the buffer, even with alpha 0, as in {102, 25.5,
        // 25.5, 0}. Mixing with the cleared colour would change such values.
        f::g_gfxState->setBlendMode(0);
        // A lookup at v = 0.5 falls in the middle of the three rows and reads green 100. Clamping
        // matters at u = 1: a repeating texture would wrap round to column 0, where red is 0
        // instead of 255.
        ramp = gfxtest::makeTexture(256, 3, f::kTextureClamp, [](int x, int y) {
            return std::array<uint8_t, 4>{static_cast<uint8_t>(x), static_cast<uint8_t>(y * 100), 50, 255};
        });
        textures.push_back(ramp);
    }
    // The textures go before the base TearDown, while the platform they are released through is
    // still up. The platform gives up its side first, then the object itself is deleted.
    void TearDown() override {
        for (f::TextureDataHW* texture : textures) {
            platform->deleteTexture(texture);
            delete texture;
        }
        GfxTest::TearDown();
    }

    // With one colour in each texel, the result does not depend on texture coordinates or
    // filtering, so a row tests the colour formula alone. The list owns the texture until
    // TearDown; callers must not delete it.
    f::TextureDataHW* solid(const Rgba& c) {
        f::TextureDataHW* texture = gfxtest::makeTexture(4, 4, f::kTextureClamp, [&](int, int) {
            return std::array<uint8_t, 4>{c[0], c[1], c[2], c[3]};
        });
        textures.push_back(texture);
        return texture;
    }

    // Binds `slot` with identity matrices (and bones), the ramp on unit 2,
    // the light in front, then the case's own values.
    f::ShaderI* prepare(int32_t slot, const std::vector<GamePixelTexture>& units,
                        const std::vector<GamePixelUniform>& uniforms) {
        platform->bindTexture(ramp, 2);
        // Each call makes new textures, and they stay alive until the test ends, so the table test
        // holds those of all its rows at once.
        for (const GamePixelTexture& t : units) platform->bindTexture(solid(t.colour), t.unit);
        f::ShaderI* shader = f::ShaderTable::use(slot);
        const f::Matrix4 identity = f::Matrix4::identity();
        // Resetting these also clears what an earlier row left in the same program. The first "fog
        // inv" row moves matrix 2 to z = -5; the second does not mention it and gets its camera
        // depth from this identity. Some slots lack some of these ids, so the loop counts on the
        // setter accepting an id without a location.
        for (int32_t id = 0; id <= 3; ++id) shader->setMatrix4(id, identity.m);
        // Ids 11 and 12 are matrices in these two slots. Elsewhere the same ids carry other types,
        // such as a float 11 in slot 45 or a vec4 12 in slot 39, so they cannot join the loop
        // above.
        if (slot == 41 || slot == 48) {
            shader->setMatrix4(11, identity.m);
            shader->setMatrix4(12, identity.m);
        }
        // The skinned slots read id 11 as an array of 16 bone matrices, passed as 16 x 16 = 256
        // floats in a row. Identity bones keep the quad in place.
        if (slot == 60 || slot == 61 || slot == 64) {
            std::vector<float> bones;
            for (int i = 0; i < 16; ++i) bones.insert(bones.end(), identity.m, identity.m + 16);
            shader->setMatrix4Array(11, bones.data(), 16);
        }
        // Set before the case's own values, so that a row with kLightBack can override it.
        shader->setVec4(7, 0, 0, 1, 0);
        for (const GamePixelUniform& u : uniforms) {
            if (u.kind == 'v') shader->setVec4(u.id, u.x, u.y, u.z, u.w);
            if (u.kind == 'f') shader->setFloat(u.id, u.x);
            if (u.kind == 't') {
                f::Matrix4 m = identity;
                // Elements 12 to 14 hold the translation of a column-major matrix. With tz = 0.2
                // on id 12, the receiver's depth is 0.2 / 2 + 0.5 = 0.6, behind the stored 0.502
                // and so in shadow; tz = -0.2 gives 0.4 and is lit.
                m.m[12] = u.x;
                m.m[13] = u.y;
                m.m[14] = u.z;
                shader->setMatrix4(u.id, m.m);
            }
        }
        return shader;
    }

    // Draws with the program that is bound at the call, so prepare or ShaderTable::use has to come
    // first.
    f::ImageBuffer draw(const std::vector<gfxtest::FullVertex>& vertices, const std::vector<uint16_t>& indices) {
        // Alpha 0 marks pixels that nothing covered; the skinning test reads it to tell bare
        // background from the quad.
        f::gl().ClearColor(0, 0, 0, 0);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        gfxtest::drawFullVertices(vertices, indices);
        return readScreen();
    }

    // A quad over the whole viewport in clip space.
    f::ImageBuffer drawScreenQuad(const gfxtest::QuadStyle& style = {}) {
        // Two units wide and high fills clip space from -1 to 1 as long as the matrices are
        // identities. The two triangles share the diagonal from corner 0 to corner 2.
        return draw(gfxtest::quadVertices(2, 2, style), {0, 1, 2, 0, 2, 3});
    }

    f::GfxPlatform* platform = nullptr;
    // Also entered in the list below, which is where it gets released.
    f::TextureDataHW* ramp = nullptr;
    // Owns the textures of the test, including those a test makes itself and pushes here.
    std::vector<f::TextureDataHW*> textures;
};

TEST_F(VisualGameShaderPixelsTest, FormulasGiveTheirColours) {
    for (const GamePixelCase& c : kGamePixelCases) {
        SCOPED_TRACE(std::string(c.what) + " (slot " + std::to_string(c.slot) + ")");
        prepare(c.slot, c.textures, c.uniforms);
        gfxtest::QuadStyle style;
        // The same colour on all four corners makes the interpolated colour constant over the
        // quad.
        for (auto& corner : style.color)
            for (int k = 0; k < 4; ++k) corner[k] = c.vertexColour[static_cast<size_t>(k)];
        // One pixel is enough, because textures, vertex colour and uniforms are uniform over the
        // quad.
        const std::array<int, 4> got = pixel(drawScreenQuad(style), HeadlessGl::kWidth / 2, HeadlessGl::kHeight / 2);
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expected[k], c.tolerance) << "channel " << k;
        // Leaves no program bound, so the next row starts from its own bind.
        f::ShaderTable::unbind();
    }
}

// Blur passes: a texture black on its left half, white on its right; at the
// centre the four samples fall two on each side.
TEST_F(VisualGameShaderPixelsTest, BlurAveragesFourSamplesAndTheBloomPassSquares) {
    // Two texels have their centres at u = 0.25 and 0.75, which is where the samples for the
    // middle of the screen land.
    f::TextureDataHW* halves = gfxtest::makeTexture(2, 1, f::kTextureClamp, [](int x, int) {
        const uint8_t v = x == 0 ? 0 : 255;
        return std::array<uint8_t, 4>{v, v, v, 255};
    });
    textures.push_back(halves);
    // Two black and two white samples average (0 + 0 + 255 + 255) / 4 = 127.5. Slot 44 squares
    // that average: 0.5 x 0.5 x 255 = 63.75.
    const struct {
        int32_t slot;
        float iteration;
        float expected;
    } kBlurCases[] = {{42, 0, 127.5f}, {44, 0, 63.75f}, {42, 1, 127.5f}};
    for (const auto& c : kBlurCases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        platform->bindTexture(halves, 0);
        // These slots read no matrices or light, so the test binds directly and does without
        // prepare.
        f::ShaderI* shader = f::ShaderTable::use(c.slot);
        shader->setVec4(12, 0.5f, 0.5f, 0, 0);  // the quad covers u and v 0..1
        // The division cancels the iteration: 0.5 x (0 + 0.5) and 0.1667 x (1 + 0.5) are both
        // 0.25. That is why slot 42 must give the same grey for iterations 0 and 1.
        shader->setVec4(11, 0.25f / (c.iteration + 0.5f), 0, c.iteration, 0);
        const f::ImageBuffer image = drawScreenQuad();
        const std::array<int, 4> centre = pixel(image, HeadlessGl::kWidth / 2, HeadlessGl::kHeight / 2);
        EXPECT_NEAR(centre[0], c.expected, 1.5f);
        // Alpha has to stay opaque in slot 44 too, whose colour is squared.
        EXPECT_EQ(centre[3], 255);
        // Near the left edge all four samples are black.
        EXPECT_NEAR(pixel(image, 2, HeadlessGl::kHeight / 2)[0], 0, 1);
        f::ShaderTable::unbind();
    }
}

// Slot 50 takes its corners from u_positions by the index in a_position.x:
// the mesh's y and z do not matter.
TEST_F(VisualGameShaderPixelsTest, CardTimerDrawsTheTriangleOfItsPositions) {
    f::ShaderI* shader = prepare(50, {}, {{4, 'v', 1, 1, 1, 1}});
    // Seven x, y pairs in clip space. The mesh has indices 0 to 2, so just the first three pairs
    // shape the triangle: bottom left, bottom right, top left.
    const float corners[14] = {-1, -1, 1, -1, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    shader->setVec2Array(11, corners, 7);
    std::vector<gfxtest::FullVertex> vertices(3);
    // x carries the index. y grows to 74, far outside clip space, so a shader that used it would
    // draw a visibly different shape.
    for (int i = 0; i < 3; ++i) vertices[static_cast<size_t>(i)] = {{static_cast<float>(i), 37.0f * i, -0.5f}, {}, {}, {}, {}};
    const f::ImageBuffer image = draw(vertices, {0, 1, 2});  // rows top-down
    // The lower-left half of the screen.
    int inside = 0;
    int wrong = 0;
    for (int y = 0; y < HeadlessGl::kHeight; y += 3)
        for (int x = 0; x < HeadlessGl::kWidth; x += 3) {
            // Pixel centres scaled to 0..1. Clip space is 2u - 1 and 2v - 1, so the slanted edge x
            // + y = 0 becomes u + v = 1.
            const float u = (x + 0.5f) / HeadlessGl::kWidth;
            const float v = (y + 0.5f) / HeadlessGl::kHeight;  // from the bottom
            const bool expected = u + v < 1.0f;
            // Pixels close to the slanted edge may fall either way in rasterising, so a narrow
            // band around it is not judged.
            if (std::fabs(u + v - 1.0f) < 0.02f) continue;
            // v counts from the bottom but the image's rows from the top, so y = 0 reads the last
            // row.
            const bool drawn = pixel(image, x, HeadlessGl::kHeight - 1 - y)[0] == 255;
            inside += drawn;
            // Counts both kinds of error, a hole inside the triangle and a pixel drawn outside it.
            wrong += drawn != expected;
        }
    EXPECT_EQ(wrong, 0);
    // Shows that enough samples were taken inside for the zero above to mean something.
    EXPECT_GT(inside, 1000);
}

// Slot 60 with weights (1, i, 0, j) moves a vertex by bone i alone.
TEST_F(VisualGameShaderPixelsTest, SkinningFollowsTheWeightedBoneOnly) {
    // White texture, light in front and a black environment leave the ramp's red 255 as the quad's
    // colour.
    f::ShaderI* shader = prepare(60, {{0, kWhite}, {1, {0, 0, 0, 0}}}, {kLightFront});
    std::vector<float> bones;
    for (int i = 0; i < 16; ++i) {
        f::Matrix4 m = f::Matrix4::identity();
        // Bone 7 pulls the opposite way, so giving it the weight would put the quad on the left
        // and fail the checks below.
        m.m[12] = i == 3 ? 0.5f : (i == 7 ? -0.5f : 0.0f);  // bone 3 right, bone 7 left
        m.m[0] = m.m[5] = i == 3 ? 0.5f : 1.0f;           // bone 3 also halves the quad
        bones.insert(bones.end(), m.m, m.m + 16);
    }
    // Replaces the identity bones from prepare; the program is still bound.
    shader->setMatrix4Array(11, bones.data(), 16);
    gfxtest::QuadStyle style;
    // Two pairs of weight and bone index: full weight on bone 3, none on bone 7.
    const float weights[4] = {1, 3, 0, 7};
    std::copy(weights, weights + 4, style.weights);
    const f::ImageBuffer image = drawScreenQuad(style);
    // Bone 3 maps x in -1..1 to 0..1 and y to -0.5..0.5: the right half's
    // middle band is drawn, the left half not.
    const int y = HeadlessGl::kHeight / 2;
    // Three quarters across is clip x = 0.5, the middle of the moved quad.
    EXPECT_EQ(pixel(image, HeadlessGl::kWidth * 3 / 4, y)[0], 255);
    EXPECT_EQ(pixel(image, HeadlessGl::kWidth / 4, y)[3], 0);
    // Row 5 lies near the top, outside the halved height, so this one shows that the bone's scale
    // is applied and not just its shift.
    EXPECT_EQ(pixel(image, HeadlessGl::kWidth * 3 / 4, 5)[3], 0);
}

// Slot 55 turns its texture coordinates by u_anim about the centre.
TEST_F(VisualGameShaderPixelsTest, FirePillarTurnsTheTextureByItsAngle) {
    // Quadrant colours: red bottom-left texel, green bottom-right, blue
    // top-right, white top-left (texel rows from v = 0).
    f::TextureDataHW* quads = gfxtest::makeTexture(2, 2, f::kTextureClamp, [](int x, int y) {
        // The outer index is the texel row, so the first pair is the bottom half.
        static const std::array<uint8_t, 4> kQuadrant[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                                               {{255, 255, 255, 255}, {0, 0, 255, 255}}};
        return kQuadrant[y][x];
    });
    textures.push_back(quads);
    auto quadrantsAt = [&](float angle) {
        // prepare binds units 1 and 2 here and leaves unit 0 alone, so this binding holds. The
        // black environment adds nothing to the colours.
        platform->bindTexture(quads, 0);
        f::ShaderI* shader = prepare(55, {{1, {0, 0, 0, 0}}}, {});
        shader->setFloat(11, angle);
        const f::ImageBuffer image = drawScreenQuad();
        std::vector<std::array<int, 4>> out;
        // The points go round the screen, top left, top right, bottom right, bottom left, so
        // neighbours in the list are neighbouring quadrants. They are fixed pixel positions and
        // must follow if the frame size changes.
        for (auto [x, y] : {std::pair{80, 45}, std::pair{240, 45}, std::pair{240, 135}, std::pair{80, 135}})
            out.push_back(pixel(image, x, y));
        f::ShaderTable::unbind();
        return out;
    };
    const auto still = quadrantsAt(0);
    // The angle is half of pi. About the centre, (0.25, 0.25) turns to (0.75, 0.25) or (0.25,
    // 0.75), again the middle of a texel.
    const auto turned = quadrantsAt(1.5707964f);
    // A quarter turn of the coordinates moves every quadrant's colour to
    // its neighbour: the four screen quadrants rotate by one place.
    bool anyMatchStill = false;
    for (size_t i = 0; i < 4; ++i) anyMatchStill |= turned[i] == still[i];
    EXPECT_FALSE(anyMatchStill);
    // Either direction passes: the test pins the size of the turn and its centre, not its sense.
    // Four different colours mean that both flags cannot hold together.
    bool rotatedOnePlace = true;
    bool rotatedOtherWay = true;
    for (size_t i = 0; i < 4; ++i) {
        // An offset of 3 modulo 4 on the next line is one step back, without a negative index.
        rotatedOnePlace &= turned[i] == still[(i + 1) % 4];
        rotatedOtherWay &= turned[i] == still[(i + 3) % 4];
    }
    EXPECT_TRUE(rotatedOnePlace || rotatedOtherWay);
}

}  // namespace
