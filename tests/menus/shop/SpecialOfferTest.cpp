// The special offer popup over the shop's menus: without a current offer
// it is neither prepared nor a starter pack; pushed straight (no prepare) it
// shows the current offer, or closes with one line when there is none; its
// back key and an outside tap hide it (the outside tap with its sound, never
// during a transition).
#include "logic/shop/LogicShop.h"
#include "menus/shop/ShopFixture.h"
#include "menus/shop/StateMenuSpecialOffer.h"
#include "screens/shop/ShopScreenFixture.h"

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

// Pushed straight, as a debug push does: the current offer fills the panel;
// without one the popup says so in one line and leaves, never empty.
TEST_F(SpecialOffer, APushWithoutPrepareShowsTheCurrentOfferOrCloses)
{
    shoptest::setOffer(clientHome(), 2, 1028);
    open(StateMenuSpecialOffer::Id);
    EXPECT_EQ(offer->view().shopItemId, 1028);
    EXPECT_TRUE(shown(offer->view().base));
    EXPECT_TRUE(shown(offer->view().bigBase));
    offer->onBack();
    ASSERT_TRUE(closedAfterFrames(StateMenuSpecialOffer::Id));

    shoptest::setOffer(clientHome(), -1, 0);
    testing::internal::CaptureStdout();
    f::StateMachine::push(StateMenuSpecialOffer::Id, 1);
    const bool closed = closedAfterFrames(StateMenuSpecialOffer::Id);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(closed);
    EXPECT_EQ(out, "Special offer: no current offer to show, closed\n");
}

TEST_F(SpecialOffer, ItHidesByBackOrAnOutsideTap)
{
    shoptest::setOffer(clientHome(), 2, 1028);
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
