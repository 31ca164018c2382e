// The card information on a client logic at home (the played-in sample
// home): what an interactive and a view-only opening show, where its
// upgrade button leads with and without enough gold or copies, and a card
// of a higher arena.
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/shop/ShopFixture.h"
#include "online/social/ClanStream.h"
#include "online/web/WebProfile.h"
#include "screens/main/MainNodes.h"
#include "menus/progress/StateMenuAchievements.h"
#include "foundation/data/tables/LogicAchievementEntryData.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/commands/home/LogicClaimAchievementRewardCommand.h"
#include "logic/home/records/LogicAchievementProgress.h"

namespace {

using kv::StateMenuCardInfo;
using kv::StateMenuPopupMissingGold;

class CardInfo : public shoptest::RulesShopMenus {
protected:
    void registerMenus() override
    {
        info = new StateMenuCardInfo();
        f::StateMachine::registerState(StateMenuCardInfo::Id, info);
    }
    // The first deck card at level index 3; copies for its upgrade or not.
    LogicSpell* deckCard(bool enoughCopies)
    {
        LogicSpell* card = clientHome()->getSpellDeck()->getSpell(0);
        card->setLevel(3);
        card->setCount(enoughCopies ? 5000 : 0);
        return card;
    }
    void setGold(int32_t gold)
    {
        clientHome()->getAvatar()->setCommodityCount(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD, gold);
    }
    StateMenuCardInfo* info = nullptr;
};

// From the deck: upgrade, train and the tabs; view-only (the shop, the
// chest summary): none of them, the statistics shown either way.
TEST_F(CardInfo, ViewOnlyHidesTheButtonsAndTabs)
{
    const int32_t unit = deckCard(true)->getDataId();
    for (bool viewOnly : {false, true}) {
        SCOPED_TRACE(viewOnly);
        StateMenuCardInfo::prepare(unit, viewOnly);
        open(StateMenuCardInfo::Id);
        EXPECT_EQ(info->shownCard(), unit);
        for (const char* name : {"UPGRADE", "TRAIN", "TAB_0", "TAB_1"}) {
            EXPECT_EQ(shown(node(name)), !viewOnly) << name;
        }
        EXPECT_FALSE(shown(node("USE"))) << "a deck card is in use already";
        EXPECT_TRUE(shown(node("PROPS")));
        EXPECT_FALSE(info->achievementsTabShown());
        EXPECT_TRUE(services.called("sound 167"));
        info->onBack();
        EXPECT_TRUE(closedAfterFrames(StateMenuCardInfo::Id));
    }
}

// Over any state but the battle screen the card menu keeps the tutorial
// guide going with the home's next step (its hints point into this menu).
TEST_F(CardInfo, TheGuideRunsUnlessABattleIsUnder)
{
    const int32_t unit = deckCard(true)->getDataId();
    const struct {
        bool home;
        bool battleUnder;
        bool guided;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.home << c.battleUnder);
        services.home = c.home;
        services.nextStep = 9;
        if (c.battleUnder) {
            f::StateMachine::push(45, 1);
            frames(30);
        }
        StateMenuCardInfo::prepare(unit, false);
        open(StateMenuCardInfo::Id);
        EXPECT_EQ(services.called("guide 9"), c.guided);
        services.nextStep = 11;
        frames(1);
        EXPECT_EQ(services.called("guide 11"), c.guided) << "the step is read every frame";
        f::StateMachine::popUntil(0, 0);
        frames(30);
    }
}

// One gold short: the missing gold popup for exactly that one coin; with
// the gold: the upgrade goes out and the celebration (2) follows.
TEST_F(CardInfo, UpgradeGoesToMissingGoldOrTheUpgrade)
{
    const int32_t unit = deckCard(true)->getDataId();
    const int32_t cost = LogicStaticData::getUnitUpgradeCost(4, unit);
    ASSERT_GT(cost, 0);
    setGold(cost - 1);
    StateMenuCardInfo::prepare(unit, false);
    ASSERT_TRUE(info->canUpgrade());
    EXPECT_EQ(info->upgradeCost(), cost);
    open(StateMenuCardInfo::Id);
    click("UPGRADE");
    frames(30);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuPopupMissingGold::Id);
    EXPECT_EQ(StateMenuPopupMissingGold::request().missingGold, 1);
    EXPECT_EQ(StateMenuPopupMissingGold::request().unit, unit);
    EXPECT_TRUE(session.sent.empty());
    missingGold->onBack();
    ASSERT_TRUE(closedAfterFrames(StateMenuPopupMissingGold::Id));

    setGold(cost);
    StateMenuCardInfo::prepare(unit, false);
    ASSERT_EQ(f::StateMachine::topStateId(), StateMenuCardInfo::Id);
    click("UPGRADE");
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateMenuCardUpgrade::Id; }));
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(upgrade->unit(), unit);
}

// The upgrade counts the statistics that change from the old level's values
// to the new; its close takes the card information along and asks the clan
// timeline's card requests to show the new level.
TEST_F(CardInfo, TheUpgradeCountsItsStatisticsAndItsCloseRefreshesTheCardRequests)
{
    const int32_t unit = deckCard(true)->getDataId();
    setGold(LogicStaticData::getUnitUpgradeCost(4, unit));
    kv::socialRefreshFlags() = 0;
    StateMenuCardInfo::prepare(unit, false);
    open(StateMenuCardInfo::Id);
    click("UPGRADE");
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateMenuCardUpgrade::Id; }));
    ASSERT_GE(upgrade->statisticsRows(), 1);
    f::UINode* value = upgrade->root()->findChild("PROPS", true)->findChild("PROP0", false)->findChild("VALUE", false);
    ASSERT_NE(value, nullptr);
    const std::string before = kv::mainnodes::textOf(value);
    EXPECT_TRUE(framesUntil([&] { return upgrade->statsProgress() >= 1.0f; }));
    frames(1);
    EXPECT_NE(kv::mainnodes::textOf(value), before) << "counted to the new level's value";
    upgrade->onBack();
    EXPECT_NE(kv::socialRefreshFlags() & 0x8, 0);
    EXPECT_NE(kv::webProfile().flags & 0x1000, 0);
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::findInStack(StateMenuCardInfo::Id) < 0 &&
                                        f::StateMachine::findInStack(kv::StateMenuCardUpgrade::Id) < 0; }));
    kv::socialRefreshFlags() = 0;
}

// A card the battle rules know nothing of (a newer server's): the card
// information and the upgrade open and close with no statistics rows.
TEST_F(CardInfo, ACardWithoutStatisticsShowsNoRowsAndStillUpgrades)
{
    const int32_t unit = deckCard(true)->getDataId();
    setGold(LogicStaticData::getUnitUpgradeCost(4, unit));
    kv::BattleConfig::resetDefaults();
    StateMenuCardInfo::prepare(unit, false);
    open(StateMenuCardInfo::Id);
    for (int32_t i = 0; i < 12; ++i) {
        const f::UINode* row = node("PROPS")->findChild(("PROP" + std::to_string(i)).c_str(), false);
        EXPECT_TRUE(row == nullptr || !shown(row)) << i;
    }
    click("UPGRADE");
    const bool upgraded = framesUntil([] { return f::StateMachine::topStateId() == kv::StateMenuCardUpgrade::Id; });
    frames(120);
    const int32_t rows = upgrade->statisticsRows();
    if (upgraded) {
        upgrade->onBack();
    }
    sampletest::loadSampleRules();
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::findInStack(kv::StateMenuCardUpgrade::Id) < 0; }));
}

// Copies short: a toast names the card and the copies missing; the menu stays.
TEST_F(CardInfo, CopiesShortShowAToast)
{
    LogicSpell* card = deckCard(false);
    setGold(1000000);
    StateMenuCardInfo::prepare(card->getDataId(), false);
    ASSERT_FALSE(info->canUpgrade());
    const int32_t missing = card->getUpgradeCost() - card->getCount();
    EXPECT_EQ(info->cardsMissing(), missing);
    open(StateMenuCardInfo::Id);
    click("UPGRADE");
    frames(30);
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, services.cardName(card->getDataId()) + " needs " + std::to_string(missing) +
                                           " more cards");
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuCardInfo::Id);
    EXPECT_TRUE(session.sent.empty());
}

// The upgrade button (a 9-grid button in our layout) looks ready only when
// the copies are there: greyed while they are short, green once they are,
// and back to grey for the next card that lacks them.
TEST_F(CardInfo, TheUpgradeButtonLooksGreyedWhileCopiesAreShort)
{
    // The UI definitions for the grids, only for this test.
    struct Defs {
        Defs()
        {
            f::Ui::initDefs();
            f::Ui::loadDefs("/ui/uiDefs.txt", nullptr);
        }
        ~Defs() { f::Ui::freeDefs(); }
    } defs;
    const f::Ui::Grid9Def* green = f::Ui::findGrid9(StateMenuCardInfo::UpgradeGrid);
    const f::Ui::Grid9Def* grey = f::Ui::findGrid9(StateMenuCardInfo::UpgradeGreyGrid);
    ASSERT_NE(green, nullptr);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(green, grey);
    setGold(1000000);
    open(StateMenuCardInfo::Id);
    for (const bool enough : {false, true, false}) {
        SCOPED_TRACE(enough ? "copies there" : "copies short");
        LogicSpell* card = deckCard(enough);
        StateMenuCardInfo::prepare(card->getDataId(), false);
        ASSERT_EQ(info->canUpgrade(), enough);
        auto* button = dynamic_cast<f::UINodeItem9Grid*>(node("UPGRADE"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->grid, enough ? green : grey);
    }
}

// A card not found yet: the arena it unlocks in (counted from 1) when that
// is above the player's, nothing in the player's arena or below.
TEST_F(CardInfo, LockedCardsTellTheirArena)
{
    int32_t unit = -1;
    for (int32_t u = 0; u < 73 && unit < 0; ++u) {
        if (kv::BattleConfig::getUnit(u).m_availableAtLevel > 4 && clientHome()->getSpellByData(u) == nullptr) {
            unit = u;
        }
    }
    ASSERT_GE(unit, 0);
    const int32_t arena = kv::BattleConfig::getUnit(unit).m_availableAtLevel;
    StateMenuCardInfo::prepareLocked(unit);
    open(StateMenuCardInfo::Id);
    EXPECT_TRUE(shown(node("UNLOCK")));
    EXPECT_EQ(text("UNLOCK"), "Unlocks in Arena " + std::to_string(arena + 1));
    EXPECT_FALSE(shown(node("UPGRADE")));
    clientHome()->getAvatar()->setArena(arena);
    StateMenuCardInfo::prepareLocked(unit);
    EXPECT_FALSE(shown(node("UNLOCK")));
}

TEST(CardInfoScore, AverageHints)
{
    const struct {
        int32_t score;
        int32_t average;
        bool below;
        bool above;
    } cases[] = {{74, 100, true, false}, {75, 100, false, false}, {176, 100, false, true},
                 {175, 100, false, false}, {124, 10, false, false}, {-1, 100, false, false}, {10, 0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " of " + std::to_string(c.average));
        EXPECT_EQ(StateMenuCardInfo::isWellBelowAverage(c.score, c.average), c.below);
        EXPECT_EQ(StateMenuCardInfo::isWellAboveAverage(c.score, c.average), c.above);
    }
}

}  // namespace

namespace {

// A card whose score reached its achievement's first tier opens on its
// achievements tab with the row attached to the list; the row's claim sends
// the claim of the card's progress word.
class CardInfoAchievements : public shoptest::RulesShopMenus {
protected:
    void registerMenus() override
    {
        info = new kv::StateMenuCardInfo();
        f::StateMachine::registerState(kv::StateMenuCardInfo::Id, info);
    }
    kv::StateMenuCardInfo* info = nullptr;
};

TEST_F(CardInfoAchievements, AReachedTierOpensTheTabWithAClaimableRow)
{
    const LogicAchievementTable* table = LogicStaticTables::getAchievementTable();
    ASSERT_NE(table, nullptr);
    const LogicSpellDeck* deck = clientHome()->getSpellDeck();
    const LogicAchievementEntryData* entry = nullptr;
    int32_t unit = -1;
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE && entry == nullptr; ++slot) {
        unit = deck->getSpell(slot)->getDataId();
        entry = table->findAchievement(0, unit);
    }
    ASSERT_NE(entry, nullptr) << "a deck card with a score achievement";
    LogicAchievementProgress* record = clientHome()->getAchievementProgress();
    record->setWord(entry->m_id, 0);
    kv::StateMenuCardInfo::prepare(unit, false);
    open(kv::StateMenuCardInfo::Id);
    EXPECT_EQ(info->claimableAchievements(), 0);
    EXPECT_FALSE(info->achievementsTabShown());
    f::StateMachine::pop();
    frames(30);

    record->setWord(entry->m_id, 10);
    kv::StateMenuCardInfo::prepare(unit, false);
    open(kv::StateMenuCardInfo::Id);
    EXPECT_EQ(info->claimableAchievements(), 1);
    EXPECT_TRUE(info->achievementsTabShown());
    auto* list = dynamic_cast<f::UINodeItemList*>(node("MEMBERLIST"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount, 1);
    EXPECT_NE(list->provider, nullptr);
    kv::AchievementList rows;
    kv::StateMenuAchievements::buildCardList(rows, unit);
    session.sent.clear();
    EXPECT_TRUE(kv::AchievementRows::claim(rows, 0));
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0]->getType(), LogicClaimAchievementRewardCommand::TYPE);
}

}  // namespace
