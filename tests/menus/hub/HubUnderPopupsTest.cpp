// The hub beneath the popups: the ones that keep it running let its tabs,
// flights and bars move while they are open; the others leave it still; and
// the hub never opens its next popup over one that is showing.
#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>

#include "menus/MenuStates.h"
#include "menus/frame/MenuState.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "menus/hub/StateMain.h"
#include "menus/misc/StateWait.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "screens/bars/ResourceFlyIn.h"

#include "menus/MenuTestSupport.h"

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
    }
    // The popup made as the game makes it, pushed over the hub and shown.
    kv::MenuState* openOverHub(int32_t id, void (*prepare)() = nullptr)
    {
        auto* popup = dynamic_cast<kv::MenuState*>(kv::makeMenuState(id, nullptr));
        if (popup == nullptr) {
            return nullptr;
        }
        f::StateMachine::registerState(id, popup);
        registerOthers({StateMain::Id, id});
        popup->load();
        if (prepare != nullptr) {
            prepare();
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
};

struct HubBeneathCase {
    int32_t id;
    bool hubRuns;
    // What the caller sets up before the push, and the row's name for it.
    void (*prepare)() = nullptr;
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

// The shop confirmation's kinds: its gold pack and shop chest, its preview,
// and, by their mode alone (their items need a home this fixture lacks),
// the chest-slot actions and the day's cycle items.
template <int32_t Mode>
void confirmMode()
{
    StateMenuShopConfirm::Request& request = StateMenuShopConfirm::request();
    request = StateMenuShopConfirm::Request{};
    request.mode = Mode;
}
void confirmGoldPack() { StateMenuShopConfirm::prepareShopItem(0, LogicStaticTables::findShopItemByGlobalId(1002)); }
void confirmShopChest() { StateMenuShopConfirm::prepareShopItem(2, LogicStaticTables::findShopItemByGlobalId(1013)); }
void challengeFriend() { kv::StateMenuFriendlyChallenge::prepare(0x1234, 0x5678, 0, "Friend", true); }
void gemsReceived() { kv::StateMenuPopupGems::prepareNext(0, 100); }
void confirmPreview() { StateMenuShopConfirm::prepareChestPreview(4, 10, 4, 0, "Crown chest"); }

// By each popup's own rule: options, language, news, achievements, season
// end, clan form, player info and the reminder keep the whole hub running,
// as the card info, special offer, missing gold and the two score lists do themselves
// (the shop confirmation decides by its kind); the rest keep at most its
// backdrop, and the card upgrade swaps it for a world of its own. The
// friendly challenge is shown with a friend to challenge, the gems popup
// with a receipt (it flies and closes after its toast).
const HubBeneathCase kHubBeneathCases[] = {
    {20, true},  {21, true},  {50, true},  {57, true},  {63, true},  {15, true},  {13, true},
    {1, true},   {62, true},  {52, true},  {51, true},  {8, true},   {61, true},
    {60, false}, {64, false}, {65, false}, {66, false}, {22, false}, {27, false},
    {11, false}, {5, false},  {16, false}, {17, false}, {23, false}, {4, false},  {6, false},
    {7, false},  {9, false},  {12, false}, {14, false}, {18, false}, {55, false}, {56, false}, {58, false},
    {2, false},  {3, false},  {10, false}, {19, false}, {25, false}, {48, false}, {49, false}, {53, false},
    {54, false}, {36, false},
    {59, false, challengeFriend, "Challenge"},
    {24, false, gemsReceived, "Gems", 150},
    {26, false, confirmGoldPack, "GoldPack"},
    {26, false, confirmShopChest, "ShopChest"},
    {26, false, confirmMode<StateMenuShopConfirm::OfferChest>, "OfferChest"},
    {26, true, confirmMode<StateMenuShopConfirm::SpeedUp>, "SpeedUp"},
    {26, true, confirmMode<StateMenuShopConfirm::Unlock>, "Unlock"},
    {26, true, confirmPreview, "Preview"},
    {26, true, confirmMode<StateMenuShopConfirm::CycleCard>, "CycleCard"},
    {26, true, confirmMode<StateMenuShopConfirm::CycleEpicDayGift>, "CycleEpicDayGift"},
    {26, true, confirmMode<StateMenuShopConfirm::CycleGold>, "CycleGold"},
    {26, true, confirmMode<StateMenuShopConfirm::CycleGems>, "CycleGems"},
    {26, true, confirmMode<StateMenuShopConfirm::CycleChest>, "CycleChest"},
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
    ASSERT_NE(openOverHub(c.id, c.prepare), nullptr);
    ASSERT_EQ(f::StateMachine::topStateId(), c.id);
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
