// A debug push of a menu that shows what its opener prepared, in the game on
// the local server: the menu reads the player's own home (the level-up of a
// level reached, the gold a card upgrade lacks and its gem price), never the
// zeros of a menu nobody prepared.
#include "support/app/GamePeerFixture.h"

#include <string>

#include "app/core/AppShellHooks.h"
#include "engine/ui/state/StateMachine.h"
#include "app/flow/FlowServices.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/hub/StateMain.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/frame/MenuState.h"
#include "screens/main/MainNodes.h"
#include "battle/common/BattleStats.h"

namespace {

class DebugPushContent : public gamepeer::GamePeerFixture {
protected:
    // The menu pushed as a script's "debug push ID 1" pushes it, on top once
    // its transition ended.
    f::StateI* pushed(int32_t id)
    {
        kv::AppShellHooks().onDebugCommand("push " + std::to_string(id) + " 1");
        const bool up = framesUntil([id] { return f::StateMachine::topStateId() == id && !f::StateMachine::isTransitioning(); });
        return up ? f::StateMachine::topState() : nullptr;
    }
    static std::string textIn(f::StateI* state, const char* name)
    {
        auto* menu = dynamic_cast<kv::MenuState*>(state);
        f::UINode* node = menu != nullptr ? menu->root()->findChild(name, true) : nullptr;
        return node != nullptr ? kv::mainnodes::textOf(node) : "(no " + std::string(name) + ")";
    }
    LogicGameHome* home() { return kv::flowServices().clientLogic()->getHome(); }
    void setGold(int32_t gold) { home()->getAvatar()->setCommodityCount(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD, gold); }
};

// The level-up pushed at level 1 and at level 5: the level reached (level 1
// is where everyone starts, so 2 there) from the one before, its towers'
// health and damage grown, as the hub's level-up shows them.
TEST_F(DebugPushContent, TheLevelUpShowsTheLevelReached)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    struct Case {
        int32_t avatarLevel, shownLevel;
    };
    for (const Case c : {Case{1, 2}, Case{5, 5}}) {
        SCOPED_TRACE(c.avatarLevel);
        home()->getAvatar()->setExpLevel(c.avatarLevel);
        auto* levelUp = dynamic_cast<kv::StateMenuPlayerLevelUp*>(pushed(kv::StateMenuPlayerLevelUp::Id));
        ASSERT_NE(levelUp, nullptr);
        const kv::StateMenuPlayerLevelUp::Values expected = kv::StateMenuPlayerLevelUp::valuesFor(c.shownLevel);
        const kv::StateMenuPlayerLevelUp::Values& shown = levelUp->values();
        EXPECT_EQ(shown.newLevel + 1, c.shownLevel);
        EXPECT_EQ(shown.oldLevel + 1, c.shownLevel - 1);
        EXPECT_EQ(shown.newHp, expected.newHp);
        EXPECT_GT(shown.newHp, shown.oldHp);
        EXPECT_GT(shown.newDmg, shown.oldDmg);
        EXPECT_EQ(textIn(levelUp, "LEVEL"), std::to_string(c.shownLevel - 1));
        EXPECT_NE(textIn(levelUp, "ADD_HP"), "+0");
        levelUp->onBack();
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain && !f::StateMachine::isTransitioning(); }));
    }
}

// The way a player meets it: levels gained raise the hub's level-up bit and
// the hub opens the popup for the avatar's level, as the debug push does.
TEST_F(DebugPushContent, TheHubsLevelUpShowsTheAvatarsLevel)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    home()->getAvatar()->setExpLevel(6);
    kv::hubflags::raise(kv::hubflags::LevelUp);
    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == kv::StateMenuPlayerLevelUp::Id && !f::StateMachine::isTransitioning();
    }));
    auto* levelUp = dynamic_cast<kv::StateMenuPlayerLevelUp*>(f::StateMachine::topState());
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->values().newLevel + 1, 6);
    EXPECT_EQ(levelUp->values().newHp, kv::StateMenuPlayerLevelUp::valuesFor(6).newHp);
    EXPECT_GT(levelUp->values().newHp, levelUp->values().oldHp);
}

// Missing gold pushed with little gold: the gold the first upgradable card's
// next level lacks, its gem price, and a confirm that opens that card's
// upgrade; with the gold for every card's next level, the gold of a clan.
TEST_F(DebugPushContent, MissingGoldShowsWhatACardUpgradeLacks)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    setGold(1);
    f::StateI* popup = pushed(kv::StateMenuPopupMissingGold::Id);
    ASSERT_NE(popup, nullptr);
    const kv::StateMenuPopupMissingGold::Request& request = kv::StateMenuPopupMissingGold::request();
    ASSERT_GE(request.unit, 0);
    const LogicSpell* spell = home()->getSpellByData(request.unit);
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(request.mode, kv::StateMenuPopupMissingGold::CardUpgrade);
    EXPECT_EQ(request.missingGold, LogicStaticData::getUnitUpgradeCost(spell->getLevel() + 1, request.unit) - 1);
    const int32_t gems = LogicStaticData::getResourceDiamondCost(request.missingGold);
    EXPECT_GT(gems, 0);
    EXPECT_EQ(textIn(popup, "PRICE"), kv::formatGroupedNumber(gems));
    EXPECT_NE(textIn(popup, "INFO").find(kv::formatGroupedNumber(request.missingGold)), std::string::npos)
        << textIn(popup, "INFO");
    popup->onBack();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain && !f::StateMachine::isTransitioning(); }));

    setGold(10000000);
    ASSERT_NE(pushed(kv::StateMenuPopupMissingGold::Id), nullptr);
    EXPECT_EQ(kv::StateMenuPopupMissingGold::request().mode, kv::StateMenuPopupMissingGold::GoldOnly);
    EXPECT_GT(kv::StateMenuPopupMissingGold::request().missingGold, 0);
}

}  // namespace
