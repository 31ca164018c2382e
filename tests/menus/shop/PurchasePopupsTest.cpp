// The missing gems, free gems and mask popups over the shop's menus: what
// they say, that missing gems closes the purchase popups beneath it, that
// a closing popup ignores touches, and that OK without a hub does nothing.
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/shop/PurchasePopups.h"
#include "menus/shop/ShopFixture.h"

namespace {

using kv::StateMenuAvatarSelectMask;
using kv::StateMenuPopupMissingGems;
using kv::StateMenuPopupReceivedFreeGems;

class PurchasePopups : public shoptest::ShopMenus {
protected:
    void registerMenus() override
    {
        f::StateMachine::registerState(kv::StateMenuCardInfo::Id, new kv::StateMenuCardInfo());
        f::StateMachine::registerState(StateMenuPopupMissingGems::Id, new StateMenuPopupMissingGems());
        f::StateMachine::registerState(StateMenuPopupReceivedFreeGems::Id, new StateMenuPopupReceivedFreeGems());
        f::StateMachine::registerState(StateMenuAvatarSelectMask::Id, new StateMenuAvatarSelectMask());
    }
};

TEST_F(PurchasePopups, AmountsAreGroupedOrLeftOut)
{
    const struct {
        int32_t missing;
        std::string text;
    } missing[] = {{0, "Missing gems"}, {7, "Missing 7 gems"}, {12345, "Missing 12 345 gems"}};
    for (const auto& c : missing) {
        EXPECT_EQ(StateMenuPopupMissingGems::text(c.missing), c.text) << c.missing;
    }
    const struct {
        int32_t amount;
        std::string text;
    } received[] = {{250, "+250"}, {-250, "-250"}, {1500, "+1 500"}, {0, "0"}};
    for (const auto& c : received) {
        EXPECT_EQ(StateMenuPopupReceivedFreeGems::text(c.amount), c.text) << c.amount;
    }
}

// Over the missing gold: the back key closes both (with one close sound of
// its own), the gold popup's own close runs once.
TEST_F(PurchasePopups, MissingGemsTakesThePurchasePopupsBeneath)
{
    kv::StateMenuPopupMissingGold::prepareAmount(300);
    open(kv::StateMenuPopupMissingGold::Id);
    StateMenuPopupMissingGems::prepare(12345, 2);
    open(StateMenuPopupMissingGems::Id);
    EXPECT_EQ(text("INFO"), "Missing 12 345 gems");
    EXPECT_TRUE(services.called("sound 167"));
    f::StateMachine::topState()->onBack();
    f::StateMachine::topState()->onBack();
    EXPECT_EQ(services.count("sound 166"), 1) << "a second back while it hides does nothing";
    frames(60);
    EXPECT_LT(f::StateMachine::findInStack(StateMenuPopupMissingGems::Id), 0);
    EXPECT_LT(f::StateMachine::findInStack(kv::StateMenuPopupMissingGold::Id), 0);
    EXPECT_EQ(f::StateMachine::topStateId(), 0);
}

// Without the hub state OK neither reports nor closes.
TEST_F(PurchasePopups, OkWithoutTheHubDoesNothing)
{
    StateMenuPopupMissingGems::prepare(0, 2);
    open(StateMenuPopupMissingGems::Id);
    EXPECT_EQ(text("INFO"), "Missing gems");
    click("BUTTON_OK");
    frames(60);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuPopupMissingGems::Id);
}

// Free gems: the amount given, OK closes it; a closing popup ignores taps.
TEST_F(PurchasePopups, FreeGemsShowsTheAmountAndCloses)
{
    StateMenuPopupReceivedFreeGems::prepare(-250);
    open(StateMenuPopupReceivedFreeGems::Id);
    EXPECT_EQ(text("INFO"), "-250");
    EXPECT_TRUE(services.called("state Popup Received Free Gems"));
    click("BUTTON_OK");
    touch(2, 2);
    EXPECT_EQ(services.count("sound 166"), 1);
    EXPECT_TRUE(closedAfterFrames(StateMenuPopupReceivedFreeGems::Id));
}

// The mask popup: its panel, closed by a tap beside it.
TEST_F(PurchasePopups, MaskPopupShowsItsPanelAndClosesOutside)
{
    open(StateMenuAvatarSelectMask::Id);
    EXPECT_TRUE(shown(node("POP_MASK")));
    frames(30);
    touch(2, 2);
    EXPECT_TRUE(closedAfterFrames(StateMenuAvatarSelectMask::Id));
}

}  // namespace
