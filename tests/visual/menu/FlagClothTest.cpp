/*
 * Checks the simulated banner cloth from its numbers up to its pixels. The plain tests build the
 * grid, step it and inspect points, constraints, pins, vertices and indices without a graphics
 * context; the fixture's tests render a banner texture, hand it to the cloth and judge the picture
 * read back. The order is the same throughout: build, set a texture if something is to be drawn,
 * update once a frame with the anchor, then draw. The viewport and orbit helpers are checked as
 * pure arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UINode.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/shaders/GameShaders.h"

#include "visual/menu/FlagCloth.h"

namespace {

// Serves both as the build offset and as the first anchor, so the first update finds the pinned
// row already in place.
const float kAnchor[3] = {-29.6f, -3.4f, 0.0f};

// Measures current positions, not rest places, so the result can be held against a constraint's
// rest length.
float length(const kv::Banner::Point& a, const kv::Banner::Point& b)
{
    const float d[3] = {b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Grid size, cloth size and pinning stay at their defaults, so the counts below also fix those
// defaults: 10 columns by 7 rows over 10.5 by 10 units.
kv::FlagCloth::Parameters preMatchFlag()
{
    kv::FlagCloth::Parameters p;
    p.offset[0] = kAnchor[0];
    p.offset[1] = kAnchor[1];
    return p;
}

TEST(FlagCloth, TheBannersGridHasItsPointsConstraintsAndTriangles)
{
    kv::FlagCloth cloth;
    cloth.build(preMatchFlag());
    // 11 x 8 points. The constraints join direct neighbours only: 8 rows of 10 across make 80 and
    // 11 columns of 7 upwards make 77, 157 together.
    EXPECT_EQ(cloth.points().size(), 88u);
    EXPECT_EQ(cloth.constraints().size(), 157u);
    EXPECT_EQ(cloth.vertices().size(), 88u);
    EXPECT_EQ(cloth.indices().size(), 10u * 7u * 6u);
    // The list leaves out the two corners, 0 and 10, yet the hanging test below expects them to
    // follow the anchor as well.
    const std::vector<int32_t> pins = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(cloth.pins(), pins);
    // Rest lengths are the grid's spacings; points start moved by the offset.
    EXPECT_FLOAT_EQ(cloth.constraints()[0].restLength, 10.0f / 7.0f);
    EXPECT_FLOAT_EQ(cloth.constraints()[1].restLength, 1.05f);
    const kv::Banner::Point& topRight = cloth.points()[static_cast<size_t>(cloth.pointIndex(7, 10))];
    EXPECT_FLOAT_EQ(topRight.position[0], kAnchor[0] + 10.5f);
    EXPECT_FLOAT_EQ(topRight.position[1], kAnchor[1] + 10.0f);
    EXPECT_FLOAT_EQ(topRight.rest[0], 10.5f);
    // The first cell: a, a + 1, b, b, a + 1, b + 1 with b the point above a.
    const std::vector<uint16_t> first(cloth.indices().begin(), cloth.indices().begin() + 6);
    // Points run along a row first with 11 to a row, so b is a + 11, and vertex 12 checked below
    // is row 1, column 1: one tenth across and one seventh up the texture.
    EXPECT_EQ(first, (std::vector<uint16_t>{0, 1, 11, 11, 1, 12}));
    EXPECT_FLOAT_EQ(cloth.vertices()[12].u, 1.05f / 10.5f);
    EXPECT_FLOAT_EQ(cloth.vertices()[12].v, (10.0f / 7.0f) / 10.0f);
}

// Every pinned top-row point sits at the anchor plus its rest place, so the
// top row keeps its rest lengths while the cloth hangs and swings (pinned at
// the anchor's x plus its pin number plus one cell, the row was squeezed by
// 0.05 a cell against its constraints).
TEST(FlagCloth, PinsHoldTheTopRowAtItsRestPlacesWhileTheClothHangs)
{
    kv::FlagCloth cloth;
    cloth.build(preMatchFlag());
    float anchor[3] = {kAnchor[0], kAnchor[1], kAnchor[2]};
    for (int frame = 0; frame < 120; ++frame) {
        // The anchor slides 0.05 a frame, 5.95 in all by frame 119. It keeps the last value given
        // to update, which is what the checks below measure from.
        anchor[0] = kAnchor[0] + 0.05f * static_cast<float>(frame);
        cloth.update(anchor, 1.0f / 60.0f);
    }
    for (int32_t j = 0; j <= 10; ++j) {
        SCOPED_TRACE(j);
        const kv::Banner::Point& p = cloth.points()[static_cast<size_t>(cloth.pointIndex(7, j))];
        EXPECT_NEAR(p.position[0], anchor[0] + 1.05f * static_cast<float>(j), 1e-4f);
        EXPECT_NEAR(p.position[1], anchor[1] + 10.0f, 1e-4f);
    }
    const kv::Banner::Point& corner = cloth.points()[static_cast<size_t>(cloth.pointIndex(7, 10))];
    // The previous position has to move along with a held corner; left at the last frame's place
    // it would trail by the anchor's 0.05 step.
    EXPECT_FLOAT_EQ(corner.previous[0], corner.position[0]);
    for (int32_t j = 0; j < 10; ++j) {
        const kv::Banner::Point& a = cloth.points()[static_cast<size_t>(cloth.pointIndex(7, j))];
        const kv::Banner::Point& b = cloth.points()[static_cast<size_t>(cloth.pointIndex(7, j + 1))];
        EXPECT_NEAR(length(a, b), 1.05f, 1e-4f);
    }
    // Hanging: the bottom row sagged below its rest place and stays finite.
    const kv::Banner::Point& bottom = cloth.points()[static_cast<size_t>(cloth.pointIndex(0, 5))];
    // The bottom row rests level with the anchor's y, so any value under it is sag. A NaN in y
    // would fail this comparison too; x needs its own check.
    EXPECT_LT(bottom.position[1], anchor[1]);
    EXPECT_TRUE(std::isfinite(bottom.position[0]));
    // Normals are unit length once the vertices were refreshed.
    const kv::FlagCloth::Vertex& v = cloth.vertices()[40];
    EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-4f);
}

TEST(FlagCloth, AnExplicitPinListAndBadGrids)
{
    kv::FlagCloth::Parameters p = preMatchFlag();
    p.pinWholeTop = false;
    // Columns run from 0 to 10, so -1 and 11 are dropped and the valid pins keep their order.
    p.pins = {3, -1, 11, 7};
    kv::FlagCloth cloth;
    cloth.build(p);
    EXPECT_EQ(cloth.pins(), (std::vector<int32_t>{3, 7}));
    // Zero and negative sizes give no cells, and 300 x 300 needs 301 x 301 = 90601 points, more
    // than a 16-bit index can reach. Each build reuses a cloth that held a good grid, so a refused
    // grid must also clear the old points, and update and draw must cope with the empty cloth.
    for (const auto& bad : {std::make_pair(0, 7), std::make_pair(10, 0), std::make_pair(-3, 7),
                            std::make_pair(300, 300)}) {
        p.columns = bad.first;
        p.rows = bad.second;
        cloth.build(p);
        EXPECT_TRUE(cloth.points().empty());
        cloth.update(kAnchor, 1.0f / 60.0f);
        cloth.draw();
        EXPECT_EQ(cloth.drawCount(), 0);
    }
}

// A cloth that is built and stepped still skips its draw call while no texture is set; release
// then empties the grid.
TEST(FlagCloth, WithoutATextureNothingIsDrawn)
{
    kv::FlagCloth cloth;
    cloth.build(preMatchFlag());
    cloth.update(kAnchor, 1.0f / 60.0f);
    cloth.draw();
    EXPECT_EQ(cloth.drawCount(), 0);
    cloth.release();
    EXPECT_TRUE(cloth.points().empty());
    EXPECT_EQ(cloth.texture(), nullptr);
}

}  // namespace

namespace {

// What a player sees of a side's banner: the 10 x 7 cloth after two seconds
// of its slide, lit, with a two-colour banner texture, drawn on llvmpipe.
class FlagClothDrawingTest : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        startGraphics(0, true);
        // The shaders need the context started above. A fatal failure here keeps the test body
        // from running.
        ASSERT_EQ(kv::createGameShaders(), 0);
    }
};

TEST_F(FlagClothDrawingTest, TheClothAfter120StepsMatchesItsGolden)
{
    std::unique_ptr<f::TextureOffscreen> banner(f::GfxPlatform::current()->createTextureOffscreen());
    ASSERT_NE(banner, nullptr);
    banner->init(32, 32, 0);
    const float red[4] = {0.85f, 0.2f, 0.15f, 1.0f};
    banner->beginRender({32, 32}, red);
    // The scissor limits the clear to the left 16 columns, leaving the right half red. It must be
    // off again afterwards, or it would also cut the later screen clear and the cloth.
    f::gl().Enable(GL_SCISSOR_TEST);
    f::gl().Scissor(0, 0, 16, 32);
    f::gl().ClearColor(0.95f, 0.85f, 0.3f, 1.0f);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::gl().Disable(GL_SCISSOR_TEST);
    banner->endRender();

    kv::FlagCloth cloth;
    cloth.build(preMatchFlag());
    // The cloth gets a plain pointer while the unique_ptr keeps ownership; declared first, the
    // banner outlives the cloth.
    cloth.setTexture(banner.get());
    float anchor[3] = {kAnchor[0], kAnchor[1], kAnchor[2]};
    for (int frame = 0; frame < 120; ++frame) {
        anchor[0] = kAnchor[0] + 0.05f * static_cast<float>(frame);
        cloth.update(anchor, 1.0f / 60.0f);
    }
    // Half the 10.5 width from the slid anchor, so the camera looks at the middle of the cloth
    // where it ended up.
    const f::Vector3 target{anchor[0] + 5.25f, anchor[1] + 4.0f, 0.0f};
    f::g_camera.projection = f::perspectiveMatrix(45.0f, float(kvtest::HeadlessGl::kWidth) / float(kvtest::HeadlessGl::kHeight), 1.0f, 100.0f);
    f::g_camera.view = f::lookAtMatrix(f::Vector3{target.x - 6.0f, target.y + 2.0f, target.z + 18.0f}, target,
                                       f::Vector3{0.0f, 1.0f, 0.0f});
    // Set explicitly because the banner was rendered to a 32 x 32 target before.
    f::gl().Viewport(0, 0, kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight);
    f::gl().ClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cloth.draw();
    f::gl().Finish();
    EXPECT_EQ(cloth.drawCount(), 1);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "visual/menu/golden/flag_cloth_120.png", {8, 0.01}));
    cloth.release();
}

}  // namespace

namespace {

TEST(FlagClothView, ViewportFromTheNodeAndOrbitEye)
{
    // The metrics are global, so they are put back right after the call, before any expectation.
    const f::ScreenMetrics saved = f::g_screenMetrics;
    f::g_screenMetrics.uiScale = 2.0f;
    f::UINode node;
    node.w = 200.0f;
    node.h = 100.0f;
    f::Matrix4 matrix = f::Matrix4::identity();
    matrix.m[0] = matrix.m[5] = 1.5f;
    matrix.m[12] = 400.0f;
    matrix.m[13] = 120.0f;
    const kv::FlagCloth::Viewport v = kv::FlagCloth::computeViewport(node, matrix);
    f::g_screenMetrics = saved;
    // Size is node size times matrix scale over UI scale: 200 x 1.5 / 2 = 150. The matrix
    // translation is the node's centre, 400 / 2 = 200, so left is 200 - 75 = 125.
    EXPECT_FLOAT_EQ(v.width, 150.0f);
    EXPECT_FLOAT_EQ(v.height, 75.0f);
    EXPECT_FLOAT_EQ(v.left, 200.0f - 75.0f);
    EXPECT_FLOAT_EQ(v.top, 60.0f - 37.5f);
    EXPECT_FLOAT_EQ(v.aspect, 2.0f);

    const float target[3] = {1.0f, 2.0f, 3.0f};
    float eye[3];
    // Angle 0 puts the eye straight out along z, 3 + 18 = 21. A quarter turn moves the distance
    // onto x, 1 + 2 = 3, and the last number raises y.
    kv::FlagCloth::orbitEye(target, 0.0f, 18.0f, 0.0f, eye);
    EXPECT_FLOAT_EQ(eye[0], 1.0f);
    EXPECT_FLOAT_EQ(eye[1], 2.0f);
    EXPECT_FLOAT_EQ(eye[2], 21.0f);
    kv::FlagCloth::orbitEye(target, 1.5707964f, 2.0f, 1.0f, eye);
    EXPECT_NEAR(eye[0], 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(eye[1], 3.0f);
    EXPECT_NEAR(eye[2], 3.0f, 1e-5f);
}

// A banner node's cloth is drawn inside the node's rectangle only.
TEST_F(FlagClothDrawingTest, TheClothIsDrawnInItsNodesRectangle)
{
    f::Draw2D::init();
    std::unique_ptr<f::TextureOffscreen> banner(f::GfxPlatform::current()->createTextureOffscreen());
    banner->init(8, 8, 0);
    const float yellow[4] = {0.95f, 0.85f, 0.3f, 1.0f};
    banner->beginRender({8, 8}, yellow);
    banner->endRender();
    kv::FlagCloth cloth;
    kv::FlagCloth::Parameters parameters;
    // Half the cloth's size, negated, which centres the resting cloth on the origin.
    parameters.offset[0] = -5.25f;
    parameters.offset[1] = -5.0f;
    cloth.build(parameters);
    cloth.setTexture(banner.get());
    const float anchor[3] = {-5.25f, -5.0f, 0.0f};
    for (int frame = 0; frame < 30; ++frame) {
        cloth.update(anchor, 1.0f / 60.0f);
    }
    f::g_screenMetrics.fovDegrees = 45.0f;
    f::g_screenMetrics.nearDistance = 1.0f;
    f::g_screenMetrics.farDistance = 100.0f;
    f::UINode node;
    node.w = 160.0f;
    node.h = 90.0f;
    f::Matrix4 matrix = f::Matrix4::identity();
    // Centre (240, 45) with size 160 x 90 spans x from 160 to 320 and y from 0 to 90, the
    // rectangle tested below.
    matrix.m[12] = 240.0f;
    matrix.m[13] = 45.0f;
    f::gl().ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cloth.renderInView(kv::FlagCloth::computeViewport(node, matrix), 18.0f);
    f::Draw2D::end();
    f::gl().Finish();
    const f::ImageBuffer image = readScreen();
    size_t inside = 0;
    size_t outside = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t red = image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            const bool inRect = x >= 160 && y < 90;  // rows top-down: the top-right quarter
            // The screen was cleared to black, so a red value above 40 can only come from the
            // yellow cloth.
            if (red > 40) {
                ++(inRect ? inside : outside);
            }
        }
    }
    // Without this floor an empty picture would pass the check for nothing outside; the rectangle
    // holds 160 x 90 = 14400 pixels.
    EXPECT_GT(inside, 500u);
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(cloth.drawCount(), 1);
}

}  // namespace
