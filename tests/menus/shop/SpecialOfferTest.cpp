// The special offer popup over the shop's menus: without a current offer
// it is neither prepared nor a starter pack; with the sample home's offer it
// shows it, its back key and an outside tap hide it (the outside tap with
// its sound, never during a transition).
#include "logic/shop/LogicShop.h"
#include "menus/shop/ShopFixture.h"
#include "menus/shop/StateMenuSpecialOffer.h"

namespace {

using kv::StateMenuSpecialOffer;

class SpecialOffer : public shoptest::ShopMenus {
protected:
    void registerMenus() override
    {
        offer = new StateMenuSpecialOffer();
        f::StateMachine::registerState(StateMenuSpecialOffer::Id, offer);
    }
    StateMenuSpecialOffer* offer = nullptr;
};

TEST_F(SpecialOffer, NoOfferNothingToShow)
{
    ASSERT_EQ(clientHome()->getShop()->getSpecialOffer(), nullptr) << "the sample home has no current offer";
    EXPECT_FALSE(StateMenuSpecialOffer::prepare());
    EXPECT_FALSE(StateMenuSpecialOffer::isStarterPackOffer());
    EXPECT_EQ(offer->view().shopItemId, -1);
    EXPECT_NE(offer->view().base, nullptr) << "the layout's nodes stay bound through the reset";
}

// Pushed as it stands (the hub pushes only a prepared offer).
TEST_F(SpecialOffer, ItHidesByBackOrAnOutsideTap)
{
    open(StateMenuSpecialOffer::Id);
    EXPECT_TRUE(services.called("state Special Offer"));
    EXPECT_FALSE(services.called("sound 167")) << "no open sound";
    touch(2, 2);
    EXPECT_TRUE(services.called("sound 166"));
    EXPECT_TRUE(closedAfterFrames(StateMenuSpecialOffer::Id));
    open(StateMenuSpecialOffer::Id);
    offer->onBack();
    EXPECT_TRUE(closedAfterFrames(StateMenuSpecialOffer::Id));
}

}  // namespace
