#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/AppClientSeams.h"
#include "online/social/ClanStream.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "screens/ScreenServices.h"
#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"
#include "support/ScriptedHome.h"
#include "support/StaticDataFixture.h"
#include "support/app/RecordingAppServices.h"

namespace {

class SeamsRecordingView : public kv::ClientBattleView {
public:
    void showBattleEmoji(int32_t player, int32_t emoji) override { seen.push_back(player * 100 + emoji); }
    void updateLaunchPreview(int32_t player, int32_t unit, int32_t, int32_t tick, const int32_t aim[4],
                             int32_t) override
    {
        seen.push_back(player * 100000 + unit * 1000 + tick + aim[3]);
    }
    void removeLaunchPreview(int32_t player, int32_t unit) override { seen.push_back(-(player * 100 + unit)); }
    std::vector<int32_t> seen;
};

// The hub seam: the first word reaches the hub through the application
// services, the second and the marks wait to be taken (once).
TEST(AppClientSeams, HubRefreshWordsAndMarks)
{
    apptest::RecordingAppServices services;
    kv::AppHubScreen hub;
    hub.addRefresh(0x10, 1);
    hub.addRefresh(0, 4);
    hub.refreshResourceBar();
    EXPECT_EQ(services.refreshBits, 0x10u);
    EXPECT_EQ(hub.takeSecondRefresh(), 5u);
    EXPECT_EQ(hub.takeSecondRefresh(), 0u);
    EXPECT_TRUE(hub.takeResourceBarRefresh());
    EXPECT_FALSE(hub.takeResourceBarRefresh());
    EXPECT_FALSE(hub.takeHomeChanged());
    hub.markHomeChanged();
    EXPECT_TRUE(hub.takeHomeChanged());
    // Deck changes and new cards reach the refresh word: the deck's figures
    // (0x1) and the counters (0x8).
    EXPECT_EQ(services.refreshBits & 0x9u, 0x9u);
    // A purchase: its refresh and popup bits and the timeline's card requests.
    kv::socialRefreshFlags() = 0;
    hub.onShopPurchase();
    EXPECT_EQ(services.refreshBits & 0x80000404u, 0x80000404u);
    EXPECT_EQ(hub.takeSecondRefresh(), 2u);
    EXPECT_EQ(kv::socialRefreshFlags() & kv::AppHubScreen::TimelineCardRequests, kv::AppHubScreen::TimelineCardRequests);
    kv::socialRefreshFlags() = 0;
}

// Without an installed set the application services raise the first word on
// the hub seam itself, where the hub state takes it (once).
TEST(AppClientSeams, DefaultServicesRaiseTheHubsFirstWord)
{
    // Process-wide: an earlier test of this process may have left bits.
    kv::appHubScreen().takeFirstRefresh();
    kv::appHubScreen().takeSecondRefresh();
    kv::appHubScreen().addRefresh(0xF800CE, 3);
    kv::appServices().raiseHubRefresh(0x100);
    EXPECT_EQ(kv::appHubScreen().takeFirstRefresh(), 0xF801CEu);
    EXPECT_EQ(kv::appHubScreen().takeFirstRefresh(), 0u);
    EXPECT_EQ(kv::appHubScreen().takeSecondRefresh(), 3u);
}

// Battle events reach the battle screen while it is the target, and go
// nowhere otherwise.
TEST(AppClientSeams, BattleViewForwardsOnlyToItsTarget)
{
    kv::AppBattleView view;
    const int32_t aim[4] = {1, 2, 3, 4};
    view.showBattleEmoji(1, 5);
    SeamsRecordingView screen;
    view.setTarget(&screen);
    view.showBattleEmoji(1, 5);
    view.updateLaunchPreview(1, 7, 0, 90, aim, 0);
    view.removeLaunchPreview(1, 7);
    view.setTarget(nullptr);
    view.removeLaunchPreview(1, 7);
    EXPECT_EQ(screen.seen, (std::vector<int32_t>{105, 107094, -107}));
}

// Toasts wait for the toast queue, the newest kept; the frame clock counts
// from its last sample and the wall clock is the application's.
TEST(AppClientSeams, PlatformKeepsTheNewestToastsAndItsClocks)
{
    apptest::RecordingAppServices services;
    kv::AppClientPlatform platform;
    EXPECT_EQ(platform.getSecondsSinceClockSample(), 0.0f);
    for (int32_t i = 0; i < 20; ++i) {
        platform.showToast(1, i, 0xFFFFFFFFu, 0.3f);
    }
    ASSERT_EQ(platform.toasts().size(), kv::AppClientPlatform::KeptToasts);
    EXPECT_EQ(platform.toasts().front().textIndex, 4);
    EXPECT_EQ(platform.toasts().back().textIndex, 19);
    platform.sampleClock();
    EXPECT_GE(platform.getSecondsSinceClockSample(), 0.0f);
    EXPECT_LT(platform.getSecondsSinceClockSample(), 5.0f);
    EXPECT_EQ(platform.getUnixSeconds(), services.now);
}

// The connection monitor asks for the lag icon every lagging frame: it goes
// up once (reported to analytics once) and down after a frame without a
// request; a new lag raises and reports it again.
TEST(AppClientSeams, TheLagIconIsRaisedOnceAndDropsWhenTheLagEnds)
{
    kvtest::RecordingAnalyticsSink analytics;
    kv::Analytics::setSink(&analytics);
    kv::AppClientPlatform platform;
    const auto lagEvents = [&] {
        const std::vector<std::string> names = analytics.customEventNames();
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& n) { return n.find("Lag") != std::string::npos; });
    };
    for (int frame = 0; frame < 5; ++frame) {
        platform.sampleClock();
        platform.showLagIcon(true, false, true);
        EXPECT_TRUE(platform.lagIconShown());
    }
    EXPECT_EQ(platform.lagIconsRaised(), 1);
    const auto reported = lagEvents();
    EXPECT_GE(reported, 1);
    platform.sampleClock();  // the frame that asked
    platform.sampleClock();  // a frame without a request
    EXPECT_FALSE(platform.lagIconShown());
    platform.showLagIcon(false, true, false);
    EXPECT_EQ(platform.lagIconsRaised(), 2);
    EXPECT_GT(lagEvents(), reported);
    kv::Analytics::setSink(nullptr);
}

}  // namespace

namespace {

// The offer schedule the client's notices read from the shop: days to the
// nearest offer and its kind (3 starter pack, 2 offer chest, 7 offer pack).
TEST(AppClientSeams, TheSpecialOfferScheduleComesFromTheShop)
{
    ASSERT_TRUE(statictest::loadSample());
    kv::AppClientPlatform platform;
    kv::RecordingScreenServices services;
    kv::setScreenServices(&services);
    EXPECT_EQ(platform.getSpecialOfferDays(), 0) << "no home";
    EXPECT_EQ(platform.getSpecialOffer(), -1);
    kv::ClientLogic logic;
    std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
    auto* home = new LogicGameHome();
    home->setAvatar(avatar.get());
    ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
    logic.enterHome(home);
    services.logic = &logic;
    avatar->setCommodityCount(0, LogicShop::OFFER_DAY, 5);
    avatar->setCommodityCount(0, LogicShop::STARTER_PACK_DAY, 7);
    avatar->setCommodityCount(0, LogicShop::SPECIAL_OFFER_CHEST_DAY, 6);
    avatar->setCommodityCount(0, LogicShop::SPECIAL_OFFER_PACK_DAY, 9);
    EXPECT_EQ(platform.getSpecialOfferDays(), 1);
    EXPECT_EQ(platform.getSpecialOffer(), 2);
    avatar->setCommodityCount(0, LogicShop::SPECIAL_OFFER_CHEST_DAY, 0);
    EXPECT_EQ(platform.getSpecialOfferDays(), 2);
    EXPECT_EQ(platform.getSpecialOffer(), 3);
    kv::setScreenServices(nullptr);
    logic.releaseHomeAndBattle(true);
    avatar.reset();  // after the home that pointed at it
    LogicStaticData::unload();
}

}  // namespace
