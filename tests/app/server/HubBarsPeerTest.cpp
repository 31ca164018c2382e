// The hub's bars in the game against the local server: the resource bar
// shows the player's home, and gold the avatar's listener receives
// from a chest flies over the hub and is counted on the bar as it lands.
#include "support/app/GamePeerFixture.h"

#include <string>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIWidgets.h"
#include "app/flow/FlowServices.h"
#include "app/platform/AppClientSeams.h"
#include "online/web/WebProfile.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/hub/StateMain.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/bars/ResourceFlyIn.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/Rewards.h"

namespace {

class HubBarsPeer : public gamepeer::GamePeerFixture {
protected:
    static std::string barText(const char* name)
    {
        kv::StateMain* hub = kv::StateMain::instance();
        auto* label = hub != nullptr ? dynamic_cast<f::UINodeItemText*>(hub->resourceBar().node(name)) : nullptr;
        return label != nullptr ? label->text : "<none>";
    }
};

TEST_F(HubBarsPeer, TheBarShowsTheHomeAndAChestsGoldFliesInOnTheHub)
{
    // The hub's words are process-wide: an earlier test's requests open no
    // popup here.
    kv::webProfile().flags = 0;
    kv::appHubScreen().takeSecondRefresh();
    // A battle world an earlier test left attached would own the tokens'
    // particles (the hub's yield to a battle's).
    kv::visualBattleRunner().stop();
    // A new player past the tutorial: the hub starts no tutorial battle.
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    // The dummy platform installs no battle visuals, which would set the
    // particle side the tokens fly through.
    kv::setRewardFlightSink(&kv::particleRewardFlight());
    startGame();
    // The popups the hub opens first close by themselves.
    for (int i = 0; i < 30; ++i)
        frame();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateMain::Id; }))
        << f::StateMachine::topStateId();
    const LogicClientAvatar& avatar = *ownAvatar();
    EXPECT_EQ(barText("COINS"), kv::formatGroupedNumber(avatar.getGold()));
    EXPECT_EQ(barText("TROPHIES"), kv::formatGroupedNumber(avatar.getScore()));
    EXPECT_EQ(barText("LEVEL"), std::to_string(avatar.getExpLevel()));
    const std::string before = barText("COINS");

    // A chest's gold (source 5) reaches the avatar and its own listener.
    ASSERT_NE(avatar.getChangeListener(), nullptr);
    const float shown = kv::resourceFlyIn().shownGold;
    LogicClientAvatar* own = kv::flowServices().clientLogic()->getHome()->getAvatar();
    ASSERT_EQ(own, &avatar);
    own->receiveGold(120, 0, 0, 5, -1, -1, -1);
    EXPECT_TRUE(kv::hasFlyingRewards()) << "the tokens fly over the hub";
    EXPECT_EQ(barText("COINS"), before) << "not counted before it lands";
    ASSERT_TRUE(framesUntil([] { return !kv::hasFlyingRewards(); }));
    for (int i = 0; i < 200 && kv::resourceFlyIn().shownGold < shown + 120.0f; ++i)
        frame();
    EXPECT_EQ(kv::resourceFlyIn().shownGold, shown + 120.0f);
    EXPECT_EQ(barText("COINS"), kv::formatGroupedNumber(static_cast<int32_t>(shown) + 120));
    kv::setRewardFlightSink(nullptr);
}

}  // namespace
