// The bars as a player sees them: at rest on the main tab, and gold flying
// from the screen's centre to the bar, mid-flight and mid-arrival.
#include <string>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/util/VisualRandom.h"
#include "screens/bars/BarFixture.h"
#include "screens/bars/HubFlights.h"
#include "support/gfx/GoldenImage.h"

namespace {

class BarPictures : public bartest::BarTest {
protected:
    void SetUp() override
    {
        bartest::BarTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The tokens' materials, as the application opens them.
        ASSERT_EQ(f::ResourcePack::open("tex_SD/PVRTC.bin", 2), 0);
        // The tokens' launch draws: the same in every process.
        kv::VisualRandom::fill(79);
        kv::VisualRandom::cursor() = 0;
        services.tab = 2;
        services.bars.gold = 1234;
        services.bars.gems = 56;
        services.bars.trophies = 789;
        services.bars.expLevel = 7;
        services.bars.expPoints = 30;
        services.bars.tutorialNextStep = 40;
        loadBar();
        navBar.load(nav.findChild("NAVBAR", true), 6);
        bar.updateCounters(false);
        bar.setMode(2);
        bar.update(0.016f);
        for (int i = 0; i < 30; ++i) {
            anims.update(0.1f);
        }
    }
    void TearDown() override
    {
        flights.stop();
        bartest::BarTest::TearDown();
    }
    f::ImageBuffer drawn()
    {
        clearFrame();
        f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
        f::UINode::render(&top, f::Matrix4::identity(), 1, 1, 1, 1);
        f::UINode::render(&nav, f::Matrix4::identity(), 1, 1, 1, 1);
        flights.draw();
        f::Draw2D::end();
        return readScreen();
    }
    // The hub's order: flights, then the fly-in, then the counters.
    void frame(float dt)
    {
        flights.update(dt);
        kv::resourceFlyIn().update(dt);
        if ((kv::webProfile().flags & 0x8) != 0 && bar.updateCounters(true) == 0) {
            kv::webProfile().flags &= ~0x8;
        }
        navBar.update(dt);
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};
    kv::HubFlights flights;
};

TEST_F(BarPictures, TheBarsAtRestOnTheMainTab)
{
    EXPECT_EQ(text("COINS"), "1 234");
    EXPECT_EQ(text("LEVEL"), "7");
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/bars_rest.png", kTolerance));
}

TEST_F(BarPictures, GoldFliesFromTheCentreAndCountsUpOnArrival)
{
    flights.start();
    ASSERT_TRUE(flights.active());
    services.bars.gold = 1534;
    kv::resourceFlyIn().setSourceToCentre();
    kv::resourceFlyIn().flyIn(1, 300);
    frame(1.0f / 30.0f);
    EXPECT_GT(kv::countRewardsInFlight(1), 0);
    EXPECT_TRUE(kv::hasFlyingRewards());
    for (int i = 0; i < 18; ++i) {
        frame(1.0f / 30.0f);
    }
    EXPECT_EQ(kv::resourceFlyIn().shownGold, 1234.0f) << "nothing landed yet";
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/bars_mid_flight.png", kTolerance));
    int frames = 0;
    while (kv::resourceFlyIn().shownGold == 1234.0f && frames < 300) {
        frame(1.0f / 30.0f);
        ++frames;
    }
    frame(1.0f / 30.0f);
    const float landed = kv::resourceFlyIn().shownGold;
    EXPECT_GT(landed, 1234.0f);
    EXPECT_LT(landed, 1534.0f) << "some tokens still fly";
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/bars_mid_arrival.png", kTolerance));
    for (int i = 0; i < 300 && kv::hasFlyingRewards(); ++i) {
        frame(1.0f / 30.0f);
    }
    EXPECT_FALSE(kv::hasFlyingRewards());
    EXPECT_EQ(kv::resourceFlyIn().shownGold, 1534.0f);
    EXPECT_EQ(text("COINS"), "1 534");
}

}  // namespace

namespace {

// Off the main tab a flight shows the bar's bases; once the last token
// lands the bar goes back to the tab's own mode (the shop's first base
// hidden again), without waiting for a tab change.
TEST_F(BarPictures, TheLastLandingTokenReturnsTheBarToItsTabsMode)
{
    services.tab = 0;
    bar.setMode(0);
    for (int i = 0; i < 30; ++i) {
        anims.update(0.1f);
    }
    const f::UINode* base = find("BASE_1");
    ASSERT_NE(base, nullptr);
    // Direction 1: playing (or played) its hide; 0: its show.
    ASSERT_EQ(anims.getDirection(base), 1);
    flights.start();
    services.bars.gold = 1534;
    kv::resourceFlyIn().setSourceToCentre();
    kv::resourceFlyIn().flyIn(1, 300);
    frame(1.0f / 30.0f);
    ASSERT_GT(kv::countRewardsInFlight(1), 0);
    EXPECT_EQ(anims.getDirection(base), 0) << "shown for the flight";
    for (int i = 0; i < 300 && kv::countRewardsInFlight(1) > 0; ++i) {
        frame(1.0f / 30.0f);
    }
    ASSERT_EQ(kv::countRewardsInFlight(1), 0);
    EXPECT_EQ(anims.getDirection(base), 1) << "the shop tab's mode again";
}

}  // namespace
