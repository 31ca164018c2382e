// The shop tab on a client logic at home (the played-in sample home): its
// layout from the packs, English texts, recording screen services. The day's
// items, the products and the offer are set per test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/common/BattleStats.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/Time.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/main/MainNodes.h"
#include "screens/shop/ScreenShop.h"
#include "screens/shop/ShopScreenFixture.h"
#include "support/StaticDataFixture.h"
#include "support/logic/ClientLogicFixture.h"
#include "support/ui/MenuPacks.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using shoptest::item;
using kv::ShopListRow;

// The first cell of the day's items (a spacer row and the header row come first).
constexpr int32_t kFirstCycleCell = 6;

// The arguments of item() are the item's type, its slot, price, currency and extra JSON fields.
// The price test shows how they read: 250 in currency 0 gets the gold icon, 40 in currency 3 the
// gem icon. The slot has to match the position in the list given to setCycle, so these four go in
// this order.
const std::string kCard = item(1, 0, 20, 0, "\"spell\": 1, \"amount\": 3");
const std::string kFreeGold = item(2, 1, 0, 0, "\"amount\": 500, \"free\": true");
const std::string kGemsForGems = item(5, 2, 40, 3, "\"amount\": 1200");
const std::string kChest = item(3, 3, 250, 0, "\"chest\": 4, \"chestboost\": 50");

// Everything a shop test needs around one ScreenShop. A test sets the day's items or an offer
// first, then calls enter(), which builds the rows; the helpers below read those rows, and the
// screen's effects on the outside show up as text lines in services.calls.
class ShopScreen : public clienttest::ClientLogicTest {
protected:
    // Static and inherited, so each suite derived from this fixture opens the packs once before
    // its first test and closes them after its last.
    static void SetUpTestSuite() { uitest::openMenuPacks(); }
    static void TearDownTestSuite() { uitest::closeMenuPacks(); }
    void SetUp() override
    {
        // The base goes first because the logic and the client home used below come from it.
        clienttest::ClientLogicTest::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        // The profile flags and the last shown tips outlive a screen, so an earlier test's values
        // would otherwise decide what this one rebuilds or which tip it may show.
        kv::webProfile().flags = 0;
        kv::ScreenShop::lastCommonTip() = kv::ScreenShop::lastUnitTip() = -1;
        shoptest::loadProducts();
        services.logic = &logic;
        // Only the third gem pack has store texts. The gem pack test relies on this to see both a
        // filled name and an empty one.
        services.products = {{"gems_3", {"Bucket of Gems", "$9.99"}}};
        // The services and the host are registered by address. TearDown has to withdraw both
        // before the fixture and its members are destroyed.
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/screen/shop.txt", &root, true, &error)) << error;
        page = root.findChild("SCREEN0", true);
        ASSERT_NE(page, nullptr);
        screen = std::make_unique<kv::ScreenShop>();
        screen->loadIntoParent(page, 1.0f);
        // Starts without an offer, so the tip takes the offer's place. Tests that want an offer
        // set their own before the rows are built.
        shoptest::setOffer(clientHome(), -1, -1);
    }
    void TearDown() override
    {
        // The screen lets go of its nodes while the tree still exists, then the tree is emptied,
        // and the deferred node work runs while the host is still registered. Keep this order.
        screen->unload();
        screen.reset();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        th::billingProvider().clear();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        kv::webProfile().flags = 0;
        clienttest::ClientLogicTest::TearDown();
    }
    // Enters as the hub does and runs the rebuild it asks for.
    void enter()
    {
        // The rows are filled in update(), not in enter(), so the cycle and the offer must be set
        // before this call. A test that changes them later raises the Rebuild flag and calls
        // update() itself.
        screen->enter(false);
        screen->onShow(0);
        screen->update(1.0f / 60.0f);
    }
    // at() throws for a bad index. The -1 that firstOf gives for a missing kind becomes a huge
    // size_t here and fails the test instead of reading outside the rows.
    const ShopListRow& row(int32_t index) const { return screen->rows().at(static_cast<size_t>(index)); }
    f::UINode* cellNode(int32_t index, const char* name) const
    {
        // Null when the row has no cell, as well as when the cell has no child of that name.
        const ShopListRow& r = row(index);
        return r.cell != nullptr ? r.cell->findChild(name, false) : nullptr;
    }
    std::string cellText(int32_t index, const char* name) const { return kv::mainnodes::textOf(cellNode(index, name)); }
    // The first cell of a kind.
    int32_t firstOf(int32_t kind) const
    {
        for (size_t i = 0; i < screen->rows().size(); ++i) {
            if (screen->rows()[i].kind == kind) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    void tap(int32_t index)
    {
        // Cleared first, so that afterwards calls holds exactly what this tap caused.
        services.calls.clear();
        screen->onItemTapped(screen->list(), index, nullptr);
    }
    // Expected texts come from the same table by index, so a reworded text doesn't break the
    // tests, while picking the wrong entry does.
    static std::string text(int32_t index) { return kv::Localization::getTextByIndex(index).c_str(); }

    kv::RecordingScreenServices services;
    uitest::RecordingUIHost host;
    f::UINode root;
    // Points into the tree below root and is not owned; it is dead once TearDown has removed
    // root's children.
    f::UINode* page = nullptr;
    std::unique_ptr<kv::ScreenShop> screen;
};

TEST_F(ShopScreen, TheDaysItemsThenLockedSlotsThenChestsGemsAndGoldInWholeRows)
{
    shoptest::setCycle(clientHome(), {kCard, kFreeGold, kGemsForGems, kChest});
    enter();
    EXPECT_TRUE(services.called("screen Shop"));
    EXPECT_TRUE(services.called("event Shop Visited"));
    // Six slots: four items, two locked at the third and fourth shop levels.
    for (int32_t i = 0; i < 6; ++i) {
        // Cells 6 to 11 hold slots 0 to 5, two visual rows of three.
        EXPECT_EQ(row(kFirstCycleCell + i).kind, ShopListRow::Cycle) << i;
        EXPECT_EQ(row(kFirstCycleCell + i).itemIndex, i) << i;
    }
    EXPECT_EQ(row(kFirstCycleCell + 4).requiredLevel, 6);
    EXPECT_EQ(cellText(kFirstCycleCell + 4, "INFO"), "Unlocks at level 6");
    EXPECT_EQ(cellText(kFirstCycleCell + 5, "INFO"), "Unlocks at level 9");
    // Once the player reached a slot's level, its drawing counts down to the
    // next shop day, when it opens.
    clientHome()->getAvatar()->setExpLevel(6);
    const float white[4] = {1, 1, 1, 1};
    // Only drawItem runs between the level change and the checks, with no rebuild, so the text
    // must be refreshed while drawing. Level 6 satisfies the fifth slot but not the sixth, which
    // needs 9 and keeps its wording.
    for (int32_t cell : {kFirstCycleCell + 4, kFirstCycleCell + 5}) {
        screen->drawItem(cell, f::Vector3{300, 300, 0}, f::Size2{220, 250}, white, false, 1.0f);
    }
    // The formatter takes an unsigned value; without the clamp a negative remainder would wrap to
    // a huge time.
    const std::string left = f::Time::formatHoursMinutesSeconds(
        static_cast<uint32_t>(std::max(0, clientHome()->getShop()->getRemainingSeconds())));
    EXPECT_EQ(cellText(kFirstCycleCell + 4, "INFO"), "Opens in " + left);
    EXPECT_EQ(cellText(kFirstCycleCell + 5, "INFO"), "Unlocks at level 9");
    // Every section starts a visual row; the list has every row built.
    for (int32_t kind : {ShopListRow::Chest, ShopListRow::GemPack, ShopListRow::GoldPack}) {
        // With three columns, an index divisible by 3 is the left end of a row. A missing section
        // fails too, because firstOf gives -1 and -1 % 3 is -1.
        EXPECT_EQ(firstOf(kind) % 3, 0) << kind;
    }
    int32_t gems = 0, gold = 0, chests = 0;
    for (const ShopListRow& r : screen->rows()) {
        gems += r.kind == ShopListRow::GemPack;
        gold += r.kind == ShopListRow::GoldPack;
        chests += r.kind == ShopListRow::Chest;
    }
    EXPECT_EQ(gems, 6);
    EXPECT_EQ(gold, 3);
    EXPECT_EQ(chests, 8);
    auto* list = dynamic_cast<f::UINodeItemList*>(screen->list());
    ASSERT_NE(list, nullptr);
    // The list draws and scrolls by its own count, which therefore has to agree with the rows.
    EXPECT_EQ(list->itemCount, static_cast<int32_t>(screen->rows().size()));
    EXPECT_EQ(list->columns, 3);
    // Only this rebuild reports the day's items.
    EXPECT_EQ(services.count("event Shop Cycle Item Refresh and Show ID 101000 Amount 500 Currency 0 CostGold 0 "
                             "CostGems 0 Chest ID -1 Unit ID -1 Unit Base Level -1"),
              1);
    // Drops the first build's lines, so the loop below sees only what the second rebuild reports.
    services.calls.clear();
    kv::webProfile().flags |= kv::ScreenShop::Rebuild;
    screen->update(0.016f);
    // update() consumes the flag; if it stayed set, the rows would be rebuilt on each frame.
    EXPECT_EQ(kv::webProfile().flags & kv::ScreenShop::Rebuild, 0);
    for (const std::string& line : services.calls) {
        EXPECT_EQ(line.find("Shop Cycle Item"), std::string::npos) << line;
    }
}

TEST_F(ShopScreen, ALongerCycleThanTheSlotsKeepsTheGoldPacksInTheList)
{
    // 24 items are four times the six slots. The extra cells push the later sections down, so a
    // list length worked out from six slots would end before the gold packs.
    std::vector<std::string> items;
    for (int32_t i = 0; i < 24; ++i) {
        items.push_back(item(2, i, 0, 0, "\"amount\": " + std::to_string(100 + i)));
    }
    shoptest::setCycle(clientHome(), items);
    enter();
    auto* list = dynamic_cast<f::UINodeItemList*>(screen->list());
    ASSERT_NE(list, nullptr);
    int32_t lastGold = -1;
    for (size_t i = 0; i < screen->rows().size(); ++i) {
        if (screen->rows()[i].kind == ShopListRow::GoldPack) {
            lastGold = static_cast<int32_t>(i);
        }
    }
    // The index of the last gold pack must lie inside the list's count, or the player could not
    // scroll to it. If no gold pack was found, lastGold stays -1 and the cellText below throws.
    EXPECT_LT(lastGold, list->itemCount);
    EXPECT_EQ(cellText(lastGold, "AMOUNT"), "100 000");
}

TEST_F(ShopScreen, ThePriceTellsFreeBoughtAndCurrency)
{
    const std::string freeBought = item(2, 1, 0, 0, "\"amount\": 500, \"free\": true");
    const std::string paidGold = item(2, 3, 250, 0, "\"amount\": 900");
    const std::string paidBought = item(2, 4, 250, 0, "\"amount\": 900");
    // The second list marks, slot by slot, what was already bought: here the free item in slot 1
    // and the paid one in slot 4.
    shoptest::setCycle(clientHome(), {item(2, 0, 0, 0, "\"amount\": 500"), freeBought, kGemsForGems, paidGold,
                                      paidBought},
                       {false, true, false, false, true});
    enter();
    struct Case {
        int32_t slot;
        std::string price;
        bool done, gold, gem;
    };
    // Slot 0 has a price of 0 but no "free" field and still reads as free, so the price alone is
    // enough. Bought items swap the price for a text, a different one for free and for paid items,
    // and show the DONE mark. A currency icon appears only where there is still something to pay.
    const Case cases[] = {
        {0, text(1120), false, false, false}, {1, text(1865), true, false, false},
        {2, "40", false, false, true},        {3, "250", false, true, false},
        {4, text(1863), true, false, false},
    };
    for (const Case& c : cases) {
        const int32_t cell = kFirstCycleCell + c.slot;
        EXPECT_EQ(cellText(cell, "PRICE"), c.price) << c.slot;
        EXPECT_EQ(kv::mainnodes::shown(cellNode(cell, "DONE")), c.done) << c.slot;
        EXPECT_EQ(kv::mainnodes::shown(cellNode(cell, "PRICE_GOLD")), c.gold) << c.slot;
        EXPECT_EQ(kv::mainnodes::shown(cellNode(cell, "PRICE_GEM")), c.gem) << c.slot;
    }
    auto* bg = dynamic_cast<f::UINodeItemSprite*>(cellNode(kFirstCycleCell, "BG"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->frame, 5) << "a free item's background";
    EXPECT_EQ(cellText(kFirstCycleCell + 2, "AMOUNT"), "1 200");
}

// A shop chest the web shop's list runs an entry for opens the chest
// information for that entry; without one, or once it ended, the shop's own
// confirmation.
TEST_F(ShopScreen, AShopChestTheWebShopRunsOpensItsChestInformation)
{
    enter();
    // The shop item's index also serves as the index into the web profile's chest entries, which
    // is why it is checked against kChestSlots before use.
    const int32_t cell = firstOf(ShopListRow::Chest);
    ASSERT_GE(cell, 0);
    const int32_t chest = row(cell).itemIndex;
    ASSERT_GE(chest, 0);
    ASSERT_LT(chest, kv::WebProfile::kChestSlots);
    const int32_t now = f::Time::getSeconds(0);
    struct Case {
        int32_t endTime;
        bool info;
    };
    // An entry whose end time equals the current second already counts as ended, and 0 is no entry
    // at all. The case stays valid if the clock moves on during the test, and the 60 seconds keep
    // the running one well clear of its end.
    const Case cases[] = {{now + 60, true}, {now, false}, {0, false}};
    for (const Case& c : cases) {
        kv::webProfile().chests[chest].endTime = c.endTime;
        tap(cell);
        // A running entry gives two calls, the sound and the chest information. Otherwise there
        // are three: the sound, the prepare line and the push of the confirmation.
        ASSERT_EQ(services.calls.size(), c.info ? 2u : 3u) << c.endTime;
        EXPECT_EQ(services.calls[0], "sound 168");
        EXPECT_EQ(services.calls[1] == "chest info " + std::to_string(chest), c.info) << services.calls[1];
        EXPECT_EQ(services.calls.back() == "push 26 1", !c.info) << c.endTime;
    }
    // The profile is shared between tests and TearDown resets only its flags, so the entry is put
    // back here.
    kv::webProfile().chests[chest] = kv::WebProfile::Chest();
}

TEST_F(ShopScreen, EveryCellLeadsToItsPurchaseOrSaysWhyNot)
{
    // A card item with an amount of 0 has nothing to sell; its tap is expected to cause no call at
    // all.
    const std::string emptyCard = item(1, 4, 20, 0, "\"spell\": 1, \"amount\": 0");
    const std::string freeBought = item(2, 5, 0, 0, "\"amount\": 500, \"free\": true");
    shoptest::setCycle(clientHome(), {kCard, kFreeGold, kGemsForGems, kChest, emptyCard, freeBought},
                       {false, false, false, false, false, true});
    enter();
    const int32_t gold = firstOf(ShopListRow::GoldPack);
    const int32_t chest = firstOf(ShopListRow::Chest);
    const int32_t gems = firstOf(ShopListRow::GemPack);
    struct Case {
        int32_t cell;
        std::vector<std::string> calls;
    };
    // The calls are compared as whole lists, so their order counts: the confirmation is prepared
    // before it is pushed, and a gold pack plays its sound after the push while a card or a chest
    // plays it first. The day's items are prepared by slot, the fixed sections by item. The last
    // two cells belong to the spacer and header rows and must stay silent.
    const Case cases[] = {
        {kFirstCycleCell + 0, {"sound 168", "prepare 26 mode 200 slot 0", "push 26 1"}},
        {kFirstCycleCell + 1, {"prepare 26 mode 202 slot 1", "push 26 1"}},
        {kFirstCycleCell + 2, {"prepare 26 mode 203 slot 2", "push 26 1"}},
        {kFirstCycleCell + 3, {"prepare 26 mode 204 slot 3", "push 26 1"}},
        {kFirstCycleCell + 4, {}},
        {kFirstCycleCell + 5, {"toast " + text(1866)}},
        {gold, {"prepare 26 mode 0 item 0", "push 26 1", "sound 168"}},
        {chest, {"sound 168", "prepare 26 mode 2 item 3", "push 26 1"}},
        {gems, {"buy gems_1", "sound 142"}},
        {0, {}},
        {kFirstCycleCell - 1, {}},
    };
    for (const Case& c : cases) {
        tap(c.cell);
        EXPECT_EQ(services.calls, c.calls) << c.cell;
    }
    // A paid item bought today says so; a tap before the tutorial's end does nothing.
    shoptest::setCycle(clientHome(), {kCard}, {true});
    // New cycle data doesn't reach the existing cells by itself; the flag makes the next update()
    // rebuild them.
    kv::webProfile().flags |= kv::ScreenShop::Rebuild;
    screen->update(0.016f);
    tap(kFirstCycleCell);
    EXPECT_EQ(services.calls, std::vector<std::string>{"toast " + text(1864)});
    // With a single item in the cycle, slot 1 is now empty, so its tap answers with the slot's
    // countdown.
    tap(kFirstCycleCell + 1);
    ASSERT_EQ(services.calls.size(), 1u);
    const std::string opens = "Opens in " + f::Time::formatHoursMinutesSeconds(static_cast<uint32_t>(
                                                std::max(0, clientHome()->getShop()->getRemainingSeconds())));
    EXPECT_EQ(services.calls[0], "toast " + opens) << "the slot's own text: level 0 is everyone's, never \"level 0\"";
}

// A locked slot names a level a player can have (1 and up) or, once the
// player has it, counts down to the next shop day.
TEST_F(ShopScreen, LockedSlotsNameALevelFromOneOrCountDown)
{
    struct Case {
        int32_t required, player, seconds;
        const char* text;
    };
    // A required level at or below the player's gives the countdown: 3725 seconds are 1 * 3600 + 2
    // * 60 + 5, so 1:02:05. A required level of -1 is not taken as reached even at level 5, and
    // the level named is raised to 1. While the slot is locked the seconds play no part, so -5 is
    // harmless in the last case.
    const Case cases[] = {
        {0, 1, 3725, "Opens in 1:02:05"}, {0, 0, 59, "Opens in 0:00:59"}, {3, 3, 0, "Opens in 0:00:00"},
        {6, 3, 100, "Unlocks at level 6"}, {9, 1, 100, "Unlocks at level 9"}, {-1, 5, 100, "Unlocks at level 1"},
        {2, 1, -5, "Unlocks at level 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::ScreenShop::lockedSlotText(c.required, c.player, c.seconds), c.text)
            << c.required << " " << c.player;
    }
}

TEST_F(ShopScreen, StorePurchasesRefusedWhileOneWaitsOrWithoutAStore)
{
    shoptest::setCycle(clientHome(), {kCard});
    enter();
    const int32_t gems = firstOf(ShopListRow::GemPack);
    services.purchasePending = true;
    tap(gems);
    // The extra parentheses are needed because the preprocessor doesn't treat braces as grouping
    // and would split the macro's arguments at the comma.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"toast " + text(989), "sound 166"}));
    // The purchase is still pending here, yet the toast changes from 989 to 991, so the check for
    // a store comes before the one for a waiting purchase.
    services.billing = false;
    tap(gems);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"toast " + text(991), "sound 166"}));
    EXPECT_EQ(services.toasts.back().style, 0);
}

TEST_F(ShopScreen, GemPacksShowTheirBonusOverTheBaseAmount)
{
    enter();
    const int32_t first = firstOf(ShopListRow::GemPack);
    struct Case {
        int32_t gems;
        const char* amount;
        const char* bonus;
    };
    // AMOUNT shows the base and BONUS what comes on top; together they make the pack's gems, as in
    // 700 + 300 = 1000. The sixth pack has no bonus, so its text is empty and its label hidden.
    // The gems field only names the case in a failure message.
    const Case cases[] = {{400, "350", "+50"},         {1000, "700", "+300"},      {2100, "1 400", "+700"},
                          {5500, "3 500", "+2 000"},   {12000, "7 000", "+5 000"}, {3000, "3 000", ""}};
    for (int32_t i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(cellText(first + i, "AMOUNT"), c.amount) << c.gems;
        EXPECT_EQ(cellText(first + i, "BONUS"), c.bonus) << c.gems;
        EXPECT_EQ(kv::mainnodes::shown(cellNode(first + i, "BONUS_TXT")), *c.bonus != '\0') << c.gems;
        // Product names count from 1 while the cells count from 0, so first + 2 is gems_3, the
        // pack the fixture gave store texts.
        EXPECT_EQ(row(first + i).productId, "gems_" + std::to_string(i + 1));
    }
    // The store's texts once delivered; before, empty.
    EXPECT_EQ(cellText(first + 2, "NAME"), "Bucket of Gems");
    EXPECT_EQ(cellText(first + 2, "PRICE"), "$9.99");
    EXPECT_EQ(cellText(first, "NAME"), "");
    // A store text of any length is cut to the cell.
    services.products.push_back({"gems_1", {std::string(5000, 'G'), std::string(300, '9')}});
    kv::webProfile().flags |= kv::ScreenShop::Rebuild;
    screen->update(0.016f);
    // The limits are in bytes; the plain letters and digits used here take one byte each, so the
    // expected string has exactly that many characters.
    EXPECT_EQ(cellText(first, "NAME"), std::string(kv::ScreenShop::StoreTitleBytes, 'G'));
    EXPECT_EQ(cellText(first, "PRICE"), std::string(kv::ScreenShop::StorePriceBytes, '9'));
}

TEST_F(ShopScreen, ADragCancelsTheTapAndAScriptedScrollStopsAtATouch)
{
    enter();
    auto* list = dynamic_cast<f::UINodeItemList*>(screen->list());
    ASSERT_NE(list, nullptr);
    services.calls.clear();
    screen->onTouchDown(0, 100, 100);
    // The distance from the touch down decides, not the size of one step: 40 units in total keep
    // the tap, and the next step of just 1 makes 41 and cancels it.
    screen->onTouchMove(0, 100, 140, 0, 40);
    EXPECT_TRUE(services.calls.empty()) << "40 units still a tap";
    screen->onTouchMove(0, 100, 141, 0, 1);
    EXPECT_EQ(list->pressedItem, f::UINodeItemList::NO_ITEM);

    screen->scrollToGold();
    // The target is 1800, but never beyond the furthest position the list can reach, its content
    // height less its own height.
    EXPECT_FLOAT_EQ(screen->scriptedTarget(), std::min(1800.0f, screen->contentHeight() - list->h));
    screen->update(0.016f);
    EXPECT_GT(list->scroll, 0.0f);
    // The touch ends the scripted scroll where it is; the position must then hold through the next
    // update().
    screen->onTouchDown(0, 10, 10);
    const float stopped = list->scroll;
    screen->update(0.016f);
    EXPECT_FLOAT_EQ(list->scroll, stopped);
    screen->scrollToGems();
    // The scroll eases over many frames. 400 steps of 0.016 are 6.4 seconds, enough for it to
    // arrive and switch itself off.
    for (int i = 0; i < 400; ++i) {
        screen->update(0.016f);
    }
    EXPECT_FALSE(screen->scripted());
    EXPECT_NEAR(list->scroll, 1200.0f, 1.0f);
}

TEST_F(ShopScreen, ACommonTipNeverFollowsItself)
{
    enter();
    ASSERT_TRUE(kv::mainnodes::shown(page->findChild("TOOLTIP_BASE", true)));
    // Low bits 0: a common tip, 83 numbers.
    std::vector<uint32_t> draws = {0, 4 * 83 + 0 * 4, 0, 4 * 83};
    size_t next = 0;
    // The lambda refers to this test's local variables, while the screen lives on into TearDown.
    // It must be taken out again before the test returns.
    screen->setRandom([&]() { return draws[next++ % draws.size()]; });
    screen->showRandomTip();
    // The draws are 0 and 332 in turn. Both have their two low bits clear, and 332 is 4 * 83, so
    // it comes down to number 0 whether or not those bits are dropped first. The second tip would
    // thus be 0 again and has to step to 1.
    EXPECT_EQ(kv::ScreenShop::lastCommonTip(), 0);
    screen->showRandomTip();
    EXPECT_EQ(kv::ScreenShop::lastCommonTip(), 1) << "the same number again moves on";
    EXPECT_EQ(kv::mainnodes::textOf(screen->tipText()), kv::Localization::getText("TID_SHOP_COMMON_1"));
    screen->setRandom(nullptr);  // the draws end with this test
}

TEST_F(ShopScreen, TheCardCellsRefillAndTheConfirmationFollowsWhenOnTop)
{
    shoptest::setCycle(clientHome(), {kCard});
    enter();
    services.calls.clear();
    kv::webProfile().flags |= kv::ScreenShop::CardCells;
    screen->update(0.016f);
    EXPECT_FALSE(services.called("fill cycle card"));
    services.confirmOnTop = true;
    // Raised again because the update() before has consumed it.
    kv::webProfile().flags |= kv::ScreenShop::CardCells;
    screen->update(0.016f);
    EXPECT_TRUE(services.called("fill cycle card"));
    EXPECT_EQ(kv::webProfile().flags & kv::ScreenShop::CardCells, 0);
}

TEST_F(ShopScreen, TheOfferScheduleInDays)
{
    LogicClientAvatar* avatar = clientHome()->getAvatar();
    struct Case {
        int32_t day, starter, pack, chest;
        bool starterBought;
        kv::ScreenShop::Schedule expected;
    };
    // The expected values are days from today for starter, chest and pack, then the soonest of
    // them. In the third case today is 5 and the days 7, 9 and 6 give 2, 4 and 1, so any is 1. An
    // offer day of 0, or a day that isn't ahead, gives -1. The unbought starter pack of the first
    // case gives -2, which any does not take up.
    const Case cases[] = {
        {5, 5, 0, 0, false, {-2, -1, -1, -1}},
        {0, 5, 6, 7, true, {-1, -1, -1, -1}},
        {5, 7, 6, 9, true, {2, 4, 1, 1}},
        {5, 5, 0, 8, true, {-1, 3, -1, 3}},
    };
    for (const Case& c : cases) {
        avatar->setCommodityCount(0, LogicShop::OFFER_DAY, c.day);
        avatar->setCommodityCount(0, LogicShop::STARTER_PACK_DAY, c.starter);
        avatar->setCommodityCount(0, LogicShop::SPECIAL_OFFER_PACK_DAY, c.pack);
        avatar->setCommodityCount(0, LogicShop::SPECIAL_OFFER_CHEST_DAY, c.chest);
        shoptest::setOffer(clientHome(), c.starterBought ? 3 : -1, 1022);
        if (c.starterBought) {
            clientHome()->getShop()->setStarterPackPurchased(1022, false);
        }
        kv::ScreenShop::Schedule out;
        // The schedule is available even when the offer day is 0; the -1 values then say that
        // nothing is planned.
        ASSERT_TRUE(kv::ScreenShop::getSpecialOfferSchedule(out));
        EXPECT_EQ(out.starter, c.expected.starter) << c.day << " " << c.starter;
        EXPECT_EQ(out.chest, c.expected.chest) << c.day << " " << c.chest;
        EXPECT_EQ(out.pack, c.expected.pack) << c.day << " " << c.pack;
        EXPECT_EQ(out.any, c.expected.any) << c.day;
    }
}

}  // namespace

namespace {

class ShopOffer : public ShopScreen {
protected:
    // Searched below SPECIAL_BASE and not from the page, since the cells of the list have nodes of
    // the same names, such as PRICE_GEM.
    f::UINode* offerNode(const char* name) const { return page->findChild("SPECIAL_BASE", true)->findChild(name, true); }
    std::string offerText(const char* name) const { return kv::mainnodes::textOf(offerNode(name)); }
    bool offerShown() const { return kv::mainnodes::shown(page->findChild("SPECIAL_BASE", true)); }
    bool tipShown() const { return kv::mainnodes::shown(page->findChild("TOOLTIP_BASE", true)); }
};

TEST_F(ShopOffer, AStarterPackSoldInTheStoreWithItsThreeContents)
{
    // The second argument selects the sort of offer and the third the shop item: in these tests 3
    // is a starter pack, 2 a chest offer and 7 a value pack.
    shoptest::setOffer(clientHome(), 3, 1022);
    services.products.push_back({"starter_pack", {"Starter Pack", "4,99 EUR"}});
    enter();
    ASSERT_TRUE(offerShown());
    EXPECT_FALSE(tipShown());
    EXPECT_TRUE(services.called("event Special Offer Shown ShopId 1022 Source Shop"));
    const kv::ShopItemView& view = screen->offerView();
    EXPECT_EQ(view.shopItemId, 1022);
    // A product name marks an offer sold through the store. For one priced in gems it is empty,
    // and buy() opens the confirmation instead.
    EXPECT_EQ(view.productName, "starter_pack");
    EXPECT_EQ(offerText("PRICE_IAP"), "4,99 EUR");
    EXPECT_EQ(offerText("LIMIT"), "1/1");
    EXPECT_EQ(offerText("VALUE_MULTIPLIE"), "500x");
    // Gold, chest and gems at the left, centre and right places.
    const char* places[] = {"NODE_ITEM_LEFT", "NODE_ITEM_CENTE", "NODE_ITEM_RIGHT"};
    const char* contents[] = {"GOLD_NODE", "EGG_NODE", "GEM_NODE"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(kv::mainnodes::shown(offerNode(contents[i]))) << contents[i];
        EXPECT_FLOAT_EQ(offerNode(contents[i])->x, offerNode(places[i])->x) << contents[i];
    }
    EXPECT_FALSE(kv::mainnodes::shown(offerNode("CARD_NODE")));
    EXPECT_EQ(offerText("VALUE_GEMS"), "400");
    // The buy button starts the store's purchase.
    services.calls.clear();
    EXPECT_TRUE(screen->offerView().buy());
    EXPECT_EQ(services.calls, (std::vector<std::string>{"buy starter_pack", "sound 142"}));
}

TEST_F(ShopOffer, ABoughtStarterPackOrAnUnknownProductShowsTheTip)
{
    struct Case {
        bool bought;
        bool products;
    };
    // The order of the two cases matters: clearing the products isn't undone within the loop, so
    // the case that needs them runs first.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        shoptest::setOffer(clientHome(), 3, 1023);
        if (c.bought) {
            clientHome()->getShop()->setStarterPackPurchased(1023, false);
        }
        if (!c.products) {
            th::billingProvider().clear();
        }
        kv::webProfile().flags |= kv::ScreenShop::Rebuild;
        screen->update(0.016f);
        EXPECT_FALSE(offerShown()) << c.bought;
        EXPECT_TRUE(tipShown()) << c.bought;
        EXPECT_EQ(screen->offerView().shopItemId, -1) << c.bought;
    }
}

TEST_F(ShopOffer, AChestOfferPricedInGemsOpensTheConfirmation)
{
    shoptest::setOffer(clientHome(), 2, 1028);
    enter();
    ASSERT_TRUE(offerShown());
    EXPECT_TRUE(services.called("event Special Offer Shown Unit Chest ShopId 1028 SpellId -1 Source Shop"));
    const kv::ShopItemView& view = screen->offerView();
    EXPECT_TRUE(view.productName.empty());
    EXPECT_TRUE(kv::mainnodes::shown(offerNode("PRICE_GEM")));
    EXPECT_FALSE(kv::mainnodes::shown(offerNode("PRICE_IAP")));
    EXPECT_FLOAT_EQ(offerNode("EGG_NODE")->x, offerNode("NODE_ITEM_CENTE")->x) << "one content sits at the centre";
    EXPECT_FALSE(kv::mainnodes::shown(offerNode("INFO_ICON"))) << "gem-priced";
    services.calls.clear();
    EXPECT_TRUE(screen->offerView().buy());
    ASSERT_EQ(services.calls.size(), 2u);
    // rfind with position 0 tests for a prefix, so whatever follows the offer's number in the line
    // is left open.
    EXPECT_EQ(services.calls[0].rfind("prepare 26 mode 6 chest " + std::to_string(view.chestType) + " offer 1028", 0),
              0u)
        << services.calls[0];
    EXPECT_EQ(services.calls[1], "push 26 1");
    services.calls.clear();
    EXPECT_TRUE(screen->offerView().showInfo());
    EXPECT_EQ(services.calls.back(), "push 26 1");
}

TEST_F(ShopOffer, ASoldOutPackIsGreyedAndRefusesWithItsToast)
{
    shoptest::setOffer(clientHome(), 7, 1025);
    enter();
    ASSERT_TRUE(offerShown());
    // The purchase changes only the logic; refreshShop carries it to the offer on screen. Until a
    // rebuild the offer stays visible, greyed and with none left, so that a tap can still explain
    // itself.
    clientHome()->getShop()->onSpecialOfferPurchased(1025);
    kv::resourceFlyIn().refreshShop();  // as the avatar listener's shop purchase asks
    EXPECT_EQ(screen->offerView().amountShown, 0);
    EXPECT_NE(offerNode("BASE_SPEC_BIG")->flags & 0x200u, 0u) << "greyed out";
    services.calls.clear();
    EXPECT_FALSE(screen->offerView().buy());
    EXPECT_EQ(services.calls, (std::vector<std::string>{"sound 166", "toast " + text(990)}));
    // The next rebuild no longer shows it.
    kv::webProfile().flags |= kv::ScreenShop::Rebuild;
    screen->update(0.016f);
    EXPECT_FALSE(offerShown());
}

TEST_F(ShopOffer, TheLimitNeverReadsNegativeAndTheLastDayAddsADay)
{
    LogicClientAvatar* avatar = clientHome()->getAvatar();
    // Both days are set before enter(), which works out the offer's end. With today 5 and the next
    // chest day 6, one full day of 24 * 3600 = 86400 seconds is added to what is left of the shop
    // day.
    avatar->setCommodityCount(0, LogicShop::OFFER_DAY, 5);
    avatar->setCommodityCount(0, LogicShop::SPECIAL_OFFER_CHEST_DAY, 6);
    shoptest::setOffer(clientHome(), 2, 1028);
    enter();
    kv::ShopItemView& view = screen->offerView();
    EXPECT_EQ(view.extraSeconds, 86400);
    const int32_t left = std::max(0, clientHome()->getShop()->getRemainingSeconds());
    EXPECT_EQ(offerText("ENDS_IN"),
              text(851) + " " + f::Time::formatHoursMinutesSeconds(static_cast<uint32_t>(left + 86400)));
    // Written straight into the view to reach a value below zero; the text must clamp it and read
    // 0/3, not -1/3.
    view.amountShown = -1;
    view.amountMaximum = 3;
    view.updateAmountText();
    EXPECT_EQ(offerText("LIMIT"), "0/3");
    // A reset keeps the owner's six nodes and forgets the offer.
    view.reset();
    EXPECT_EQ(view.shopItemId, -1);
    EXPECT_EQ(view.chestType, -1);
    EXPECT_NE(view.bigBase, nullptr);
    EXPECT_NE(view.infoIcon, nullptr);
    // Without an offer both calls must refuse, as the nodes are still there and could be tapped.
    EXPECT_FALSE(view.buy());
    EXPECT_FALSE(view.showInfo());
}

}  // namespace

namespace {

// The sample's shop edited: the first chest forced to the fourth arena, the
// last gold pack disabled, the first value pack of gold and gems only, the
// first chest offer with a card.
class ShopEditedData : public ShopOffer {
protected:
    void SetUp() override
    {
        // The base builds the whole screen first. The edited tables are loaded afterwards but
        // before a test calls enter(), so the rows are built from the edits.
        ShopOffer::SetUp();
        Json::Value settings = statictest::parse(statictest::sample().settings);
        Json::Value& shop = settings["Shop"];
        // Arenas count from 0 in the data and from 1 on screen, so 3 shows as arena 4.
        shop[2]["Items"][0]["ForceToLevel"] = 3;
        shop[0]["Items"][2]["Enabled"] = 0;
        Json::Value& pack = shop[5]["Items"][0]["Elements"];
        // A copy, so that renaming it leaves the pack's first element as gold. The new pair is put
        // together in its own array, because assigning to pack replaces the elements it is built
        // from.
        Json::Value gems = pack[0];
        gems["Name"] = "gems";
        gems["ShopItemRefGroupId"] = 3;
        gems["ShopItemRefGlobalId"] = 1016;
        Json::Value two(Json::arrayValue);
        two.append(pack[0]);
        two.append(gems);
        pack = two;
        Json::Value card = shop[5]["Items"][0]["Elements"][0];
        card["Name"] = "cards";
        card["ShopItemRefGroupId"] = 1;
        card["ShopItemRefGlobalId"] = 1004;
        // These limits show up in the offer as the range "x5 - x20".
        card["LimitMin"] = 5;
        card["LimitMax"] = 20;
        shop[6]["Items"][0]["Elements"].append(card);
        Json::StreamWriterBuilder writer;
        const std::string text = Json::writeString(writer, settings);
        ASSERT_TRUE(LogicStaticData::loadFromTexts(statictest::sample().liveops.c_str(),
                                                   statictest::sample().story.c_str(), text.c_str()));
    }
};

TEST_F(ShopEditedData, AForcedChestAndADisabledGoldPack)
{
    // If the player were in arena 3 already, the checks below would pass without the forced level
    // having any effect.
    ASSERT_NE(clientHome()->getAvatar()->getArena(), 3) << "the forced arena is not the player's";
    enter();
    const int32_t chest = firstOf(ShopListRow::Chest);
    EXPECT_EQ(cellText(chest, "AMOUNT"), text(1741) + " 4");
    EXPECT_EQ(cellText(chest, "PRICE"), kv::groupedNumberText(LogicStaticTables::getShopItemPriceForArena(3, 3)));
    int32_t gold = 0;
    for (const ShopListRow& r : screen->rows()) {
        gold += r.kind == ShopListRow::GoldPack;
    }
    EXPECT_EQ(gold, 2);
}

TEST_F(ShopEditedData, TwoContentsSitAQuarterSlotInward)
{
    shoptest::setOffer(clientHome(), 7, 1025);
    enter();
    ASSERT_TRUE(offerShown());
    const f::UINode* left = offerNode("NODE_ITEM_LEFT");
    const f::UINode* right = offerNode("NODE_ITEM_RIGHT");
    // Both move towards the centre by a quarter of their place's width: at a width of 200, gold
    // goes 50 to the right and gems 50 to the left.
    EXPECT_FLOAT_EQ(offerNode("GOLD_NODE")->x, left->x + left->w * 0.25f);
    EXPECT_FLOAT_EQ(offerNode("GEM_NODE")->x, right->x - right->w * 0.25f);
    EXPECT_FALSE(kv::mainnodes::shown(offerNode("EGG_NODE")));
}

TEST_F(ShopEditedData, AChestOfferWithACardNamesIt)
{
    // The last argument picks the card, here 5. It appears in the card's name, in the bubble and
    // as SpellId in the event, where an offer without a card reports -1.
    shoptest::setOffer(clientHome(), 2, 1028, 0, 5);
    enter();
    ASSERT_TRUE(offerShown());
    EXPECT_TRUE(kv::mainnodes::shown(offerNode("CARD_NODE")));
    EXPECT_EQ(offerText("NAME_CARD"), "Card5");
    EXPECT_EQ(offerText("COUNT_CARD"), "x5 - x20");
    EXPECT_EQ(offerText("BUBBLE_TEXT"), "Get Card5");
    EXPECT_TRUE(services.called("event Special Offer Shown Unit Chest ShopId 1028 SpellId 5 Source Shop"));
    EXPECT_TRUE(kv::mainnodes::shown(offerNode("PRICE_GEM")));
}

}  // namespace
