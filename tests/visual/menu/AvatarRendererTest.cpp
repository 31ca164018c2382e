// The player's leader in a UI node: its idle loop, a requested clip played
// once with its sound, its blinks, and what a player sees mid-blink.
#include <gtest/gtest.h>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GlApi.h"
#include "engine/ui/UINode.h"
#include "foundation/models/Animation.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/util/VisualRandom.h"
#include "visual/menu/AvatarRenderer.h"
#include "visual/menu/UINodeItemAvatar.h"
#include "MenuDrawing.h"

namespace {

constexpr int32_t kTracks = 16;

class AvatarRendererTest : public menutest::MenuDrawingTest {
protected:
    void SetUp() override
    {
        menutest::MenuDrawingTest::SetUp();
        kv::VisualRandom::fill(7);
    }
};

// Steps until the idle pass ends (its last frame), true when it did.
bool stepToIdleEnd(kv::AvatarRenderer& avatar, int32_t limit = 200)
{
    for (int32_t i = 0; i < limit; ++i) {
        avatar.step(kTracks);
        if (avatar.passEnded()) return true;
    }
    return false;
}

// A request waits for the idle pass to end, plays once with sound 106 at
// 0.4 s, and the idle loop comes back; a request made then plays the same
// way, and one for a clip the set lacks is dropped.
TEST_F(AvatarRendererTest, ARequestPlaysOnceWithItsSoundThenTheIdleLoops)
{
    kv::AvatarRenderer avatar;
    avatar.init();
    ASSERT_GE(avatar.animations().count(), 3) << "the leader's clips";
    const float wave = avatar.animations().animation(1)->duration;
    EXPECT_EQ(avatar.requested(), -1);
    EXPECT_EQ(avatar.step(kTracks), -1);
    EXPECT_EQ(avatar.playState(), kv::AvatarRenderer::Idle);
    EXPECT_EQ(avatar.player().poses().size(), static_cast<size_t>(kTracks));
    EXPECT_TRUE(avatar.player().loop);

    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        avatar.requestAnimation(1);
        // Not before the idle pass has ended.
        avatar.step(kTracks);
        EXPECT_EQ(avatar.playingIndex(), 0);
        ASSERT_TRUE(stepToIdleEnd(avatar));
        avatar.step(kTracks);
        EXPECT_EQ(avatar.playState(), kv::AvatarRenderer::Requested);
        EXPECT_EQ(avatar.playingIndex(), 1);
        EXPECT_FALSE(avatar.player().loop);
        EXPECT_EQ(avatar.requested(), -1);
        int32_t sounds = 0;
        int32_t frames = 0;
        while (avatar.playState() == kv::AvatarRenderer::Requested && frames < 200) {
            const float before = avatar.player().time();
            if (avatar.step(kTracks) == kv::AvatarRenderer::REQUEST_SOUND) {
                ++sounds;
                EXPECT_GE(before, 0.4f);
                EXPECT_LT(before, 0.4f + 1.5f / 60.0f);
            }
            ++frames;
        }
        EXPECT_EQ(sounds, 1);
        EXPECT_NEAR(static_cast<float>(frames), wave * 60.0f, 2.0f) << "played once";
        EXPECT_EQ(avatar.playState(), kv::AvatarRenderer::BackToIdle);
        EXPECT_EQ(avatar.playingIndex(), 0);
        EXPECT_TRUE(avatar.player().loop);
    }

    avatar.requestAnimation(99);
    ASSERT_TRUE(stepToIdleEnd(avatar));
    avatar.step(kTracks);
    EXPECT_EQ(avatar.playingIndex(), 0);
    EXPECT_EQ(avatar.requested(), -1);
    avatar.release();
}

// The eyes stay open until the timer first reaches 5, close over the next
// 1 of it and open over another; then the timer restarts towards a time of
// 4 to 44 from the shared table.
TEST_F(AvatarRendererTest, TheFirstBlinkWaitsForTheTimerToReachFive)
{
    kv::AvatarRenderer avatar;
    avatar.init();
    int32_t frame = 0;
    for (; avatar.blinkTimer() + kv::AvatarRenderer::BLINK_STEP < 5.0f; ++frame) {
        avatar.step(kTracks);
        ASSERT_EQ(avatar.blinkValue(), 1.0f) << frame;
    }
    EXPECT_EQ(frame, 33);
    float lowest = 1.0f;
    while (avatar.blinkTimer() != 0.0f && frame < 60) {
        avatar.step(kTracks);
        lowest = std::min(lowest, avatar.blinkValue());
        ++frame;
    }
    EXPECT_LT(lowest, 0.1f);
    EXPECT_EQ(avatar.blinkValue(), 1.0f);
    EXPECT_GE(avatar.nextBlink(), 4.0f);
    EXPECT_LE(avatar.nextBlink(), 44.0f);
    avatar.release();
}

// What a player sees: the leader half-way into a blink, in its node's
// rectangle of the screen, skinned, with its golden hat.
TEST_F(AvatarRendererTest, TheLeaderMidBlinkMatchesItsGolden)
{
    f::g_screenMetrics.fovDegrees = 45.0f;
    bool found = false;
    const int32_t leader = kv::Resources::findByName("Leader_00", &found);
    ASSERT_TRUE(found);
    const kv::ResourceObject* body = kv::Resources::get(leader);
    ASSERT_TRUE(body && body->m_skin) << "the leader figure is skinned";
    EXPECT_EQ(body->m_skin->getPaletteCount(), kTracks);
    for (const char* part : {"Leader_Hat00", "Leader_Eyes00", "Leader_Face00"}) {
        kv::Resources::findByName(part, &found);
        EXPECT_TRUE(found) << part;
    }

    f::UINode parent;
    parent.w = 180.0f;
    parent.h = 180.0f;
    kv::UINodeItemAvatar* avatar = kv::UINodeItemAvatar::create(&parent);
    EXPECT_EQ(avatar->getType(), 17) << "the tooltip and the chest widget have 14";
    f::Matrix4 matrix = f::Matrix4::identity();
    matrix.m[12] = 160.0f;
    matrix.m[13] = 90.0f;
    const float white[4] = {1, 1, 1, 1};
    // Frame 37: the timer at 5.55, the eyes 0.45 open.
    for (int32_t frame = 0; frame < 37; ++frame) {
        f::gl().ClearColor(0.2f, 0.35f, 0.25f, 1.0f);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        avatar->draw(matrix, white);
    }
    f::Draw2D::end();
    f::gl().Finish();
    EXPECT_NEAR(avatar->renderer().blinkValue(), 0.45f, 1e-3f);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "visual/menu/golden/avatar_blink.png", {8, 0.01}));
}

}  // namespace
