// The shop confirmation on a client logic at home: the chest view's contents,
// chances and prices, the unlock block's gem popup, the tutorial's lock,
// requests for things gone, and what a refused or unaffordable spend does.
#include "menus/shop/StateMenuShopConfirm.h"

#include <functional>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/state/StateMachine.h"
#include "engine/ui/state/StateMachineUIHost.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/chests/LogicChest.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "menus/shop/ShopFixture.h"

namespace {

using kv::StateMenuShopConfirm;
using maintest::slotChest;

// The layout's box behind the contents rows.
constexpr float kRowsBoxHeight = 170.0f;

using ShopConfirm = shoptest::ShopMenus;

TEST(ShopConfirmTexts, PercentAndDuration)
{
    const struct {
        float percent;
        const char* shown;
    } percents[] = {{0.0042f, "0.004%"}, {12.5f, "12.5%"}, {100.0f, "100%"}, {0.0f, "0%"},
                    {2.5f, "2.50%"},     {250.0f, "250%"}, {-1.0f, "0%"}};
    for (const auto& c : percents)
        EXPECT_EQ(StateMenuShopConfirm::percentText(c.percent), c.shown) << c.percent;
    const struct {
        int32_t seconds;
        const char* shown;
    } durations[] = {{10800, "3h"}, {3600, "1h"}, {3599, "59min"}, {60, "1min"}, {59, "59s"}, {0, "0s"}};
    for (const auto& c : durations)
        EXPECT_EQ(StateMenuShopConfirm::durationText(c.seconds), c.shown) << c.seconds;
}

// The preview of each chest type: the card-count row only for type 10, the
// rare and epic rows by the type's counts, no rows hides the rows' box and
// shrinks its background, the gift types leave the level out.
TEST_F(ShopConfirm, ThePreviewShowsAChestsContentsByType)
{
    for (int32_t type : {0, 3, 8, 10, 16, 18}) {
        SCOPED_TRACE(type);
        StateMenuShopConfirm::prepareChestPreview(4, type, 5, 0, "About it");
        open();
        const int32_t cards = LogicStaticTables::getChestCardCount(type, 5, 0);
        const int32_t rare = LogicStaticTables::getChestRareCount(type, cards);
        const int32_t epic = LogicStaticTables::getChestEpicCount(type, cards);
        EXPECT_EQ(shown(node("INFO_RARITY0")), type == 10);
        EXPECT_EQ(shown(node("INFO_RARITY1")), rare > 0);
        EXPECT_EQ(shown(node("INFO_RARITY2")), epic > 0);
        if (rare > 0) {
            EXPECT_EQ(kv::mainnodes::textOf(node("INFO_RARITY1")->findChild("TXT", false)), "x" + std::to_string(rare));
        }
        const bool anyRow = type == 10 || rare > 0 || epic > 0;
        EXPECT_EQ(shown(node("INFO")), anyRow);
        EXPECT_FLOAT_EQ(node("BG")->h + (anyRow ? 0.0f : node("INFO")->h), kRowsBoxHeight) << "shrunk by INFO";
        EXPECT_EQ(shown(node("LEVEL_EGG")), type < 16);
        EXPECT_EQ(text("LEVEL_EGG"), type == 0 ? "Arena 1" : "Arena 6");
        EXPECT_EQ(text("ABOUT"), "About it");
        EXPECT_EQ(text("PRICE"), "OK");
        ASSERT_NE(confirm->chestNode(), nullptr);
        EXPECT_EQ(confirm->chestNode()->chestType(), type);
        click("BUTTON_OK");
        EXPECT_TRUE(closedAfterFrames());
    }
}

TEST_F(ShopConfirm, DropChancesFollowTheChestAndToggleTheirPanel)
{
    StateMenuShopConfirm::prepareChestPreview(4, 8, 5, 0, "");
    open();
    const int32_t cards = LogicStaticTables::getChestCardCount(8, 5, 0);
    for (int32_t rarity = 0; rarity < 4; ++rarity) {
        const int32_t oneIn = LogicStaticTables::getChestRarityChance(8, 5, rarity);
        const float expected = oneIn > 0 ? std::min(1.0f, float(cards) / float(oneIn)) * 100.0f : 0.0f;
        EXPECT_FLOAT_EQ(confirm->dropChance(rarity), expected) << rarity;
    }
    EXPECT_EQ(text("COMMON"), "100%");
    EXPECT_FALSE(confirm->dropRatesShown());
    EXPECT_EQ(anims.getDirection(node("DROP_RATE_BASE")), 1) << "hidden at first";
    click("DROP_RATE_BU");
    EXPECT_TRUE(confirm->dropRatesShown());
    EXPECT_EQ(anims.getDirection(node("DROP_RATE_BASE")), 0);
    click("DROP_RATE_BU");
    EXPECT_FALSE(confirm->dropRatesShown());
}

// Another chest unlocks: the enhance offer opens the gem popup; the tap that
// opened it leaves it, the next tap on a node closes it; an outside tap
// closes the whole popup; nothing was spent.
TEST_F(ShopConfirm, TheGemPopupOutlivesTheTapThatOpenedIt)
{
    setChests(slotChest(0, 3, false, 10800, 3600) + ", " + slotChest(1, 5));
    ASSERT_GT(LogicStaticData::getChestNextScoreThreshold(1, 5, 0), 0) << "the chest can be enhanced";
    StateMenuShopConfirm::prepareChestUnlock(1);
    open();
    EXPECT_TRUE(shown(node("BUTTON_ENHANCE")));
    EXPECT_TRUE(shown(node("TXT_OR")));
    EXPECT_FALSE(shown(node("ABOUT")));
    EXPECT_EQ(node("BUTTON_OK")->x, -node("BUTTON_ENHANCE")->x);
    const int32_t before = gems();
    click("BUTTON_ENHANCE");
    ASSERT_TRUE(confirm->gemPopupShown());
    frames(30);
    touch(667, 375);
    EXPECT_TRUE(confirm->gemPopupShown()) << "the opening tap";
    touch(667, 375);
    EXPECT_FALSE(confirm->gemPopupShown());
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuShopConfirm::Id);
    touch(5, 5);
    EXPECT_TRUE(closedAfterFrames());
    EXPECT_EQ(gems(), before);
    EXPECT_EQ(session.sent.size(), 0u);
}

TEST_F(ShopConfirm, DuringTheTutorialTheUnlockCannotBeLeftOrConfirmed)
{
    setChests(slotChest(0, 3));
    services.complete = false;
    StateMenuShopConfirm::prepareChestUnlock(0);
    open();
    click("BUTTON_OK");
    confirm->onBack();
    touch(5, 5);
    EXPECT_FALSE(closedAfterFrames());
    EXPECT_EQ(session.sent.size(), 0u);
    services.complete = true;
    confirm->onBack();
    EXPECT_TRUE(closedAfterFrames());
}

// A slot chest's price: type 3 opens for nothing, a speed-up shows the
// chest's skip cost; short of gems the missing-gems popup opens with
// nothing spent; without a connection the failure toast shows and no
// purchase sound plays.
TEST_F(ShopConfirm, SlotChestPricesAndRefusedSpends)
{
    setChests(slotChest(0, 3) + ", " + slotChest(1, 5, false, 28800, 7200));
    StateMenuShopConfirm::prepareChestUnlock(0);
    open();
    EXPECT_EQ(text("PRICE"), "0");
    confirm->onBack();
    ASSERT_TRUE(closedAfterFrames());

    const int32_t cost = LogicStaticTables::getChestSkipCost(clientHome()->getClientHome()->getChestSlot(1));
    ASSERT_GT(cost, 1);
    StateMenuShopConfirm::prepareChestSpeedUp(1);
    open();
    EXPECT_EQ(text("PRICE"), kv::formatGroupedNumber(cost));
    EXPECT_TRUE(shown(node("PRICE_GEM")));
    clientHome()->getAvatar()->setDiamonds(cost - 1);
    click("BUTTON_OK");
    EXPECT_TRUE(services.called("push 53 1 amount 0 reason 0"));
    EXPECT_EQ(gems(), cost - 1);
    ASSERT_TRUE(closedAfterFrames());

    clientHome()->getAvatar()->setDiamonds(cost);
    session.connected = false;
    StateMenuShopConfirm::prepareChestSpeedUp(1);
    open();
    click("BUTTON_OK");
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, kv::Localization::getTextByIndex(991).c_str());
    EXPECT_FALSE(services.called("sound 142"));
    EXPECT_EQ(gems(), cost);
    EXPECT_TRUE(closedAfterFrames());
}

// Requests naming what is not there build nothing; back still closes.
TEST_F(ShopConfirm, RequestsForWhatIsGoneBuildNothing)
{
    setChests(slotChest(0, 3));
    const std::function<void()> requests[] = {
        [] { StateMenuShopConfirm::prepareChestUnlock(2); },          // an empty slot
        [] { StateMenuShopConfirm::prepareChestSpeedUp(-1); },        // no slot
        [] { StateMenuShopConfirm::prepareChestPreview(4, 19, 0, 0, ""); },  // no such type
        [] { StateMenuShopConfirm::prepareChestPreview(-1, 3, 0, 0, ""); },  // negative kind
        [] { StateMenuShopConfirm::prepareShopItem(0, nullptr); },    // no pack
    };
    for (const auto& prepare : requests) {
        prepare();
        open();
        EXPECT_EQ(node("BUTTON_OK") != nullptr && node("BUTTON_OK")->getListener() != nullptr, false);
        confirm->onBack();
        EXPECT_TRUE(closedAfterFrames());
    }
}

}  // namespace

namespace {

// A special offer's chest with its offered card: the header, the bonus as a
// range, the card count as a range and the card shown; confirmed short of
// gems, the missing-gems popup (reason 1) and nothing sent.
TEST_F(ShopConfirm, AnOfferChestShowsItsCardAndBonus)
{
    const LogicShopItemData* item = LogicStaticTables::findShopItemByGlobalId(1013);
    ASSERT_NE(item, nullptr);
    const int32_t unit = clientHome()->getSpellDeck()->getSpell(0)->getDataId();
    StateMenuShopConfirm::prepareOfferChest(StateMenuShopConfirm::OfferChest, item, 0, unit, 2, 4, "Today only");
    open();
    EXPECT_EQ(text("HEADER"), "Today only");
    EXPECT_EQ(kv::mainnodes::textOf(node("INFO_BONUS")->findChild("TXT", false)), "x2 - x4");
    const int32_t cards = LogicStaticTables::getChestCardCount(item->m_id, clientHome()->getAvatar()->getArena(), 0);
    EXPECT_EQ(kv::mainnodes::textOf(node("INFO_UNIT")->findChild("TXT", false)),
              "x" + std::to_string(cards + 2) + " - x" + std::to_string(cards + 4));
    EXPECT_TRUE(shown(node("CARD_NODE")));
    EXPECT_NE(node("CARD_NODE_CONT1")->findChild("CARD", false), nullptr);
    EXPECT_FALSE(shown(node("LEVEL_EGG")));
    clientHome()->getAvatar()->setDiamonds(0);
    click("BUTTON_OK");
    EXPECT_TRUE(services.called("push 53 1 amount 0 reason 1"));
    EXPECT_TRUE(session.sent.empty());
    EXPECT_TRUE(closedAfterFrames());
}

}  // namespace
