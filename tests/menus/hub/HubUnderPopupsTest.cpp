// The hub beneath the popups: the ones that keep it running let its tabs,
// flights and bars move while they are open; the others leave it still; and
// the hub never opens its next popup over one that is showing.
#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "menus/MenuStates.h"
#include "menus/frame/MenuState.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Gems.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "logic/shop/LogicShopItems.h"
#include "menus/hub/StateMain.h"
#include "menus/misc/StateWait.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "screens/bars/ResourceFlyIn.h"

#include "menus/MenuTestSupport.h"
#include "screens/main/MainScreenFixture.h"
#include "screens/shop/ShopScreenFixture.h"
#include "support/ScriptedHome.h"
#include "support/StaticDataFixture.h"

namespace {

using kv::StateMain;

class HubUnderPopups : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        kv::StateMain::setScreenFactory(&menutest::standInScreen);
        hub = new kv::StateMain();
        f::StateMachine::registerState(StateMain::Id, hub);
    }
    void TearDown() override
    {
        kv::resourceFlyIn().reset();
        MenuFixture::TearDown();
        kv::StateMain::setScreenFactory(nullptr);
        services.logic = nullptr;
        logic.releaseHomeAndBattle(true);
        avatar.reset();
        if (m_staticData) {
            LogicStaticData::unload();
        }
    }

public:
    // The shop's data and a home with slot chests (one unlocking, one
    // waiting) and the day's cycle items (a card, gold, a chest, gems, a gift
    // card), for the popups that act on them.
    const LogicShopItems* enterHome()
    {
        m_staticData = statictest::loadSample();
        if (!m_staticData) {
            return nullptr;
        }
        hometest::ScriptedHome scripted = hometest::newScriptedHome();
        if (scripted.home == nullptr) {
            return nullptr;
        }
        scripted.avatar->setDiamonds(500);
        avatar = std::move(scripted.avatar);
        logic.enterHome(scripted.home);
        maintest::loadChests(logic.getHome(), maintest::slotChest(0, 3, false, 10800, 3600) + ", " +
                                                  maintest::slotChest(1, 5), "");
        LogicShopItems items;
        auto* card = new LogicShopCycleItem_Spell();
        card->setSpell(logic.getHome()->getSpellDeck()->getSpell(0)->getDataId());
        card->setAmount(2);
        card->setRarity(0);
        card->setCost(20, 0);
        card->setSlotIndex(0);
        auto* gold = new LogicShopCycleItem_Gold();
        gold->setAmount(400);
        gold->setCost(24, 3);
        gold->setSlotIndex(1);
        auto* chest = new LogicShopCycleItem_Chest(5, 0);
        chest->setCost(250, 3);
        chest->setSlotIndex(2);
        auto* gems = new LogicShopCycleItem_Gems();
        gems->setAmount(10);
        gems->setCost(100, 0);
        gems->setSlotIndex(3);
        auto* gift = new LogicShopCycleItem_EpicDayGift(0);
        gift->setSpell(logic.getHome()->getSpellDeck()->getSpell(1)->getDataId());
        gift->setAmount(1);
        gift->setCost(0, 0);
        gift->setSlotIndex(4);
        items.add(card);
        items.add(gold);
        items.add(chest);
        items.add(gems);
        items.add(gift);
        logic.getHome()->setShopItems(items, nullptr);
        items.deleteAll();
        services.logic = &logic;
        return &logic.getHome()->getShop()->getCycleItems();
    }
    // The entered home with a chest offer on sale, for the special offer.
    void enterHomeWithOffer()
    {
        if (enterHome() != nullptr) {
            shoptest::setOffer(logic.getHome(), 2, 1028);
        }
    }
    // A card of the entered home's deck.
    int32_t deckCard(int32_t index) { return logic.getHome()->getSpellDeck()->getSpell(index)->getDataId(); }

protected:
    // The popup made as the game makes it, pushed over the hub and shown.
    kv::MenuState* openOverHub(int32_t id, void (*prepare)(HubUnderPopups&) = nullptr)
    {
        auto* popup = dynamic_cast<kv::MenuState*>(kv::makeMenuState(id, nullptr));
        if (popup == nullptr) {
            return nullptr;
        }
        f::StateMachine::registerState(id, popup);
        // The shop confirmation is registered in the game whether it shows or
        // not; missing gold for the day's offer runs its update.
        if (id != kv::StateMenuShopConfirm::Id) {
            f::StateMachine::registerState(kv::StateMenuShopConfirm::Id, kv::makeMenuState(kv::StateMenuShopConfirm::Id, nullptr));
        }
        registerOthers({StateMain::Id, id, kv::StateMenuShopConfirm::Id});
        popup->load();
        if (prepare != nullptr) {
            prepare(*this);
        }
        f::StateMachine::pushInitial(StateMain::Id);
        frames(3);
        f::StateMachine::push(id, 1);
        frames(2);
        return popup;
    }
    int32_t mainTabUpdates() const
    {
        auto* screen = dynamic_cast<kv::StandInScreen*>(hub->getTabEntry(StateMain::MainTab).screen);
        return screen != nullptr ? screen->updates() : -1;
    }
    kv::StateMain* hub = nullptr;
    kv::ClientLogic logic;
    std::unique_ptr<LogicClientAvatar> avatar;
    bool m_staticData = false;
};

struct HubBeneathCase {
    int32_t id;
    bool hubRuns;
    // What the caller sets up before the push, and the row's name for it.
    void (*prepare)(HubUnderPopups&) = nullptr;
    const char* variant = nullptr;
    // Frames watched: under the gems popup, fewer than it shows before its
    // own flight and close.
    int32_t window = 240;
};

void PrintTo(const HubBeneathCase& c, std::ostream* out)
{
    *out << "state " << c.id << (c.variant != nullptr ? std::string(" ") + c.variant : std::string())
         << (c.hubRuns ? ", hub runs" : ", hub still");
}

using kv::StateMenuShopConfirm;

// The popups that show what their callers prepared, prepared as they are.
const LogicShopItemData* shopItem(int32_t globalId)
{
    const LogicShopItemData* item = LogicStaticTables::findShopItemByGlobalId(globalId);
    EXPECT_NE(item, nullptr) << "shop item " << globalId;
    return item;
}
void confirmGoldPack(HubUnderPopups& fixture)
{
    fixture.enterHome();
    StateMenuShopConfirm::prepareShopItem(StateMenuShopConfirm::GoldPack, shopItem(1002));
}
void confirmShopChest(HubUnderPopups& fixture)
{
    fixture.enterHome();
    StateMenuShopConfirm::prepareShopItem(StateMenuShopConfirm::ShopChest, shopItem(1013));
}
void confirmOfferChest(HubUnderPopups& fixture)
{
    fixture.enterHome();
    StateMenuShopConfirm::prepareOfferChest(StateMenuShopConfirm::OfferChest, shopItem(1013), 0, -1, 0, 0, "Offer");
}
void confirmPreview(HubUnderPopups&) { StateMenuShopConfirm::prepareChestPreview(4, 10, 4, 0, "Crown chest"); }
void confirmSpeedUp(HubUnderPopups& fixture)
{
    fixture.enterHome();
    StateMenuShopConfirm::prepareChestSpeedUp(0);
}
void confirmUnlock(HubUnderPopups& fixture)
{
    fixture.enterHome();
    StateMenuShopConfirm::prepareChestUnlock(1);
}
template <void (*Prepare)(const LogicShopCycleItem*), int Index>
void confirmCycle(HubUnderPopups& fixture)
{
    const LogicShopItems* items = fixture.enterHome();
    Prepare(items != nullptr && items->size() > Index ? items->get(Index) : nullptr);
}
// Missing gold for a bare amount (the clan form) keeps the hub running; for
// a card's upgrade it does not.
void goldShort(HubUnderPopups&) { kv::StateMenuPopupMissingGold::prepareAmount(100); }
void goldShortOfUpgrade(HubUnderPopups& fixture)
{
    fixture.enterHome();
    kv::StateMenuPopupMissingGold::prepareCardUpgrade(100, fixture.deckCard(0));
}
// Missing gold for the day's offer comes from its confirmation, which has
// closed beneath it: the hub keeps running as under that confirmation.
void goldShortOfDaysOffer(HubUnderPopups& fixture)
{
    const LogicShopItems* items = fixture.enterHome();
    const LogicShopCycleItem* gold = items != nullptr && items->size() > 1 ? items->get(1) : nullptr;
    ASSERT_NE(gold, nullptr);
    StateMenuShopConfirm::prepareCycleGold(gold);
    kv::StateMenuPopupMissingGold::prepareCycleItem(100, gold);
}
void challengeFriend(HubUnderPopups&) { kv::StateMenuFriendlyChallenge::prepare(0x1234, 0x5678, 0, "Friend", true); }
void offerOnSale(HubUnderPopups& fixture) { fixture.enterHomeWithOffer(); }
void gemsReceived(HubUnderPopups&) { kv::StateMenuPopupGems::prepareNext(0, 100); }

// By each popup's own rule: options, language, news, achievements, season
// end, clan form, player info and the reminder keep the whole hub running,
// as the card info, special offer, missing gold and the two score lists do themselves
// (the shop confirmation and missing gold decide by their kind); the rest keep at most its
// backdrop, and the card upgrade swaps it for a world of its own. The
// friendly challenge is shown with a friend to challenge, the gems popup
// with a receipt (it flies and closes after its toast).
const HubBeneathCase kHubBeneathCases[] = {
    {20, true},  {21, true},  {50, true},  {57, true},  {63, true},  {15, true},  {13, true},
    {1, true},   {62, true, offerOnSale, "Offer"},  {52, true, goldShort, "Amount"}, {52, true, goldShortOfDaysOffer, "CycleItem"}, {51, true},  {8, true},   {61, true},
    {60, false}, {64, false}, {65, false}, {66, false}, {22, false}, {27, false},
    {11, false}, {5, false},  {16, false}, {17, false}, {23, false}, {4, false},  {6, false},
    {7, false},  {9, false},  {12, false}, {14, false}, {18, false}, {55, false}, {56, false}, {58, false},
    {2, false},  {3, false},  {10, false}, {19, false}, {25, false}, {48, false}, {49, false}, {53, false},
    {54, false}, {36, false},
    {52, false, goldShortOfUpgrade, "CardUpgrade"},
    {59, false, challengeFriend, "Challenge"},
    {24, false, gemsReceived, "Gems", 150},
    {26, false, confirmGoldPack, "GoldPack"},
    {26, false, confirmShopChest, "ShopChest"},
    {26, false, confirmOfferChest, "OfferChest"},
    {26, true, confirmSpeedUp, "SpeedUp"},
    {26, true, confirmUnlock, "Unlock"},
    {26, true, confirmPreview, "Preview"},
    {26, true, confirmCycle<StateMenuShopConfirm::prepareCycleCard, 0>, "CycleCard"},
    {26, true, confirmCycle<StateMenuShopConfirm::prepareCycleGold, 1>, "CycleGold"},
    {26, true, confirmCycle<StateMenuShopConfirm::prepareCycleChest, 2>, "CycleChest"},
    {26, true, confirmCycle<StateMenuShopConfirm::prepareCycleGems, 3>, "CycleGems"},
    {26, true, confirmCycle<StateMenuShopConfirm::prepareCycleEpicDayGift, 4>, "CycleEpicDayGift"},
};

// Every menu state but the hub itself and the start-up error screen (shown
// instead of the login, never over the hub) has its row.
TEST(HubBeneathTable, HasARowForEveryMenuState)
{
    for (const int32_t id : kv::menuStateIds()) {
        if (id == StateMain::Id || id == kv::StateWait::Id) {
            continue;
        }
        const bool listed = std::any_of(std::begin(kHubBeneathCases), std::end(kHubBeneathCases),
                                        [id](const HubBeneathCase& c) { return c.id == id; });
        EXPECT_TRUE(listed) << "state " << id;
    }
}

class HubBeneath : public HubUnderPopups, public ::testing::WithParamInterface<HubBeneathCase> {};

TEST_P(HubBeneath, RunsOnlyUnderThePopupsThatSaySo)
{
    const HubBeneathCase c = GetParam();
    kv::MenuState* popup = openOverHub(c.id, c.prepare);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(f::StateMachine::topStateId(), c.id);
    EXPECT_FALSE(popup->root()->getChildren().empty()) << "shows nothing";
    // A gain queued now flies to the bar and lands only if the hub runs.
    const float source[3] = {600.0f, 300.0f, 0.0f};
    kv::resourceFlyIn().add(1, 40, source);
    const int32_t before = mainTabUpdates();
    frames(c.window);
    ASSERT_EQ(f::StateMachine::topStateId(), c.id) << "closed by itself";
    EXPECT_EQ(mainTabUpdates() > before, c.hubRuns) << "the tab's timers";
    EXPECT_EQ(kv::resourceFlyIn().pendingTotal(1) == 0, c.hubRuns) << "the queued fly-in";
}

INSTANTIATE_TEST_SUITE_P(EveryPopup, HubBeneath, ::testing::ValuesIn(kHubBeneathCases),
                         [](const ::testing::TestParamInfo<HubBeneathCase>& info) {
                             std::string name = "State" + std::to_string(info.param.id);
                             if (info.param.variant != nullptr) {
                                 name += std::string("_") + info.param.variant;
                             }
                             return name;
                         });

// A level-up waiting while the options are open does not cover them; it
// opens once they close.
TEST_F(HubUnderPopups, TheNextPopupWaitsForTheShowingOneToClose)
{
    kv::MenuState* options = openOverHub(20);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->hubRunsBeneath());
    kv::hubflags::raise(kv::hubflags::LevelUp | kv::hubflags::FriendlyChallenge);
    services.collision = 2;
    frames(120);
    EXPECT_EQ(f::StateMachine::topStateId(), 20);
    EXPECT_EQ(f::StateMachine::stackCount(), 2);
    services.collision = 0;
    options->close();
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 59; }));
    f::StateMachine::pop();
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 11; }));
}

}  // namespace
