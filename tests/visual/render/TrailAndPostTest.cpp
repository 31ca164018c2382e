// Trail ribbons and the post-effect target's sizes on the dummy platform.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/render/TrailRenderer.h"
#include "RenderRecording.h"

namespace {

// Points lie one unit apart along x with y = 0, so the ribbon runs along +x and its width shows
// only in y.
std::vector<kv::TrailPoint> trailTestLine(int n, float width = 1.0f) {
    std::vector<kv::TrailPoint> points(n);
    for (int i = 0; i < n; ++i) points[i] = kv::TrailPoint{{float(i), 0, 0.5f}, {1, 0, 0}, 0.15f, width};
    return points;
}

class TrailTest : public ::testing::Test {
protected:
    // The graphics state and the trail renderer are built on top of the dummy platform; TearDown
    // takes them down in reverse order.
    void SetUp() override {
        f::GfxPlatform::create(f::kGfxDummy);
        f::createGfxState(2);
        kv::TrailRenderer::create();
    }
    void TearDown() override {
        kv::TrailRenderer::destroy();
        f::destroyGfxState();
        f::GfxPlatform::destroyCurrent();
        // The post target tests set a global screen size; resetting it keeps it from reaching the
        // next test.
        f::g_screenMetrics = f::ScreenMetrics{};
    }
};

TEST_F(TrailTest, TwoPointsGiveTwoSegmentsTheSecondOfZeroLength) {
    const auto points = trailTestLine(2);
    ASSERT_TRUE(kv::TrailRenderer::add(nullptr, points.data(), 2, 0.0f, 0.5f, 2.0f));
    // Each segment has 8 vertices and 12 indices, so two segments give 16 and 24.
    EXPECT_EQ(kv::TrailRenderer::vertexCount(0), 16);
    EXPECT_EQ(kv::TrailRenderer::indexCount(0), 24);
    const kv::TrailVertex* v = kv::TrailRenderer::vertices(0);
    // First segment: centre, upper edge (perpendicular (0, -1) x width/2), v from vBase.
    EXPECT_FLOAT_EQ(v[1].y, -1.0f);
    EXPECT_FLOAT_EQ(v[4].y, 1.0f);
    EXPECT_FLOAT_EQ(v[1].v, 0.75f);
    EXPECT_FLOAT_EQ(v[4].v, 0.5f);
    // 0.15 is the value trailTestLine gives every point; with offset 0 it arrives unchanged.
    EXPECT_FLOAT_EQ(v[2].u, 0.15f);
    // The second segment repeats the last point.
    EXPECT_FLOAT_EQ(v[8].x, 1.0f);
    // Vertices 8 and 10 both sit at x = 1, the last point's place, which is what gives the second
    // segment no length.
    EXPECT_FLOAT_EQ(v[10].x, 1.0f);
    EXPECT_EQ(v[3].rgba[3], 255);
    // Index 12 is the first of the second segment and names vertex 8, so indices count on through
    // the trail instead of starting again at 0.
    EXPECT_EQ(kv::TrailRenderer::indices(0)[12], 8);
}

TEST_F(TrailTest, ZeroWidthPinchesAndTheOffsetScrollsTheTexture) {
    const auto points = trailTestLine(3, 0.0f);
    ASSERT_TRUE(kv::TrailRenderer::add(nullptr, points.data(), 3, 0.4f, 0.0f, 2.0f));
    const kv::TrailVertex* v = kv::TrailRenderer::vertices(0);
    for (int i = 0; i < kv::TrailRenderer::vertexCount(0); ++i) EXPECT_FLOAT_EQ(v[i].y, 0.0f);
    // The offset is subtracted: 0 - 0.4 = -0.4.
    EXPECT_FLOAT_EQ(v[0].u, -0.4f);
}

TEST_F(TrailTest, SeventeenthTrailShortListsAndLongListsAreBounded) {
    const auto one = trailTestLine(1);
    // A single point is refused and takes no slot: the next trail still lands in slot 0.
    EXPECT_FALSE(kv::TrailRenderer::add(nullptr, one.data(), 1, 0, 0, 1));
    const auto long20 = trailTestLine(20);
    ASSERT_TRUE(kv::TrailRenderer::add(nullptr, long20.data(), 20, 0, 0, 1));
    // Twenty points are cut to 16 segments, giving 128 vertices and 192 indices.
    EXPECT_EQ(kv::TrailRenderer::vertexCount(0), 8 * 16);
    EXPECT_EQ(kv::TrailRenderer::indexCount(0), 12 * 16);
    const auto two = trailTestLine(2);
    // The long trail holds slot 0, so 15 more fill all 16 slots and the next add returns false.
    for (int i = 1; i < 16; ++i) EXPECT_TRUE(kv::TrailRenderer::add(nullptr, two.data(), 2, 0, 0, 1));
    EXPECT_FALSE(kv::TrailRenderer::add(nullptr, two.data(), 2, 0, 0, 1));
    EXPECT_EQ(kv::TrailRenderer::slotsUsed(), 16);

    rendertest::RenderRecording recording;
    kv::TrailRenderer::render();
    // One "use 5" covers all 16 trails.
    EXPECT_EQ(recording.log.only({"blend", "depth", "use"}),
              (std::vector<std::string>{"blend 3", "depth 1 0", "use 5"}));
    // Rendering empties the slots, so trails have to be added again for the next frame.
    EXPECT_EQ(kv::TrailRenderer::slotsUsed(), 0);
}

TEST_F(TrailTest, PostTargetBlurSizeIsAQuarterOfTheScreen) {
    f::setScreenSize(750, 1334, 1.0f);
    kv::PostEffectTarget target;
    target.create();
    EXPECT_TRUE(target.hasTarget());
    EXPECT_EQ(target.width(), 750);
    // 750 / 4 = 187.5 and 1334 / 4 = 333.5; both sizes drop the fraction.
    EXPECT_EQ(target.blurWidth(), 187);
    EXPECT_EQ(target.blurHeight(), 333);
    // Switching the overlay off frees the previous target.
    target.replaceTarget(false);
    // Checked first, so that the null after setOverlay shows the target was really freed.
    ASSERT_NE(target.previous(), nullptr);
    const float colour[4] = {1, 1, 1, 0.5f};
    target.setOverlay(false, colour);
    EXPECT_EQ(target.previous(), nullptr);
    target.destroy();
    EXPECT_FALSE(target.hasTarget());
}

}  // namespace

namespace {

TEST_F(TrailTest, PostTargetPresentsByItsEffectAndTheOverlayOnlyWithAPreviousTarget) {
    f::setScreenSize(320, 180, 1.0f);
    kv::PostEffectTarget target;
    target.create();
    const float tinted[4] = {1, 0.5f, 1, 1};
    const float params[4] = {0.2f, 0.3f, 0.4f, 1};
    target.setEffectParams(params);
    target.setBlurAmount(0.25f);
    struct Case {
        int32_t effect;
        bool tint;
        std::vector<std::string> expected;  // binds and effect uniforms, in order
    };
    // With effect 0 the colour picks the shader: white uses 14, a tint uses 13. The effect
    // parameters appear only for effect 2 and the blur amount only for effect 3, though both are
    // set for every case. Effect 7 binds nothing.
    const Case cases[] = {
        {0, false, {"use 14"}},
        {0, true, {"use 13"}},
        {1, true, {"use 15", "u11 1 1", "use 15"}},
        {2, false, {"use 49", "u11 0.2 0.3 0.4 1", "use 49"}},
        {3, false, {"use 45", "u11 0.25", "use 45"}},
        {7, false, {}},
    };
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        target.setEffect(c.effect);
        target.setColour(c.tint ? tinted : white);
        // A new recording for each case starts with an empty log.
        rendertest::RenderRecording recording;
        target.present();
        EXPECT_EQ(recording.log.only({"use", "u11"}), c.expected);
    }
    // The overlay draws the previous target over the new one, alpha blended;
    // switched off it is gone, and switching it on again draws nothing more.
    target.setEffect(0);
    target.setColour(white);
    const float half[4] = {1, 1, 1, 0.5f};
    // Leaves the old target as the previous one, which the overlay needs to draw.
    target.replaceTarget(true);
    target.setOverlay(true, half);
    // The first round draws the overlay after the screen. Switching it off at the end of that
    // round drops the previous target, and switching it on brings none back, so the second round
    // logs only "blend 0" and "use 14".
    for (bool again : {false, true}) {
        SCOPED_TRACE(again);
        rendertest::RenderRecording recording;
        target.present();
        const std::vector<std::string> expected =
            again ? std::vector<std::string>{"blend 0", "use 14"}
                  : std::vector<std::string>{"blend 0", "use 14", "blend 1", "use 13", "u4 1 1 1 0.5"};
        // The full colour is the prefix, so a plain white "u4 1 1 1 1" is left out and only the
        // overlay's half alpha matches.
        EXPECT_EQ(recording.log.only({"use", "blend", "u4 1 1 1 0.5"}), expected);
        target.setOverlay(false, half);
        target.setOverlay(true, half);
    }
    // Done inside the test body, while the fixture's platform still exists.
    target.destroy();
}

}  // namespace
