// The free chest boost offer: each contents box opens the chest preview of
// the free chest, the doubled one with the boost; the video button closes
// at once; the info button explains the offer; back and an outside tap
// close it.
#include "menus/MenuLogicFixture.h"
#include "menus/progress/StateMenuFreeEggBoost.h"
#include "menus/shop/StateMenuShopConfirm.h"

namespace {

using kv::StateMenuFreeEggBoost;
using kv::StateMenuShopConfirm;

class FreeEggBoost : public menutest::MenuLogicTest<StateMenuFreeEggBoost> {
protected:
    bool up() const { return f::StateMachine::findInStack(StateMenuFreeEggBoost::Id) >= 0; }
};

TEST_F(FreeEggBoost, TheBoxesPreviewTheFreeChestPlainAndDoubled)
{
    open();
    frames(30);
    const struct {
        const char* button;
        int32_t boost;
    } cases[] = {{"BUT_DEFAULT", 0}, {"BUT_BOOSTED", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        StateMenuShopConfirm::request() = StateMenuShopConfirm::Request();
        press(c.button);
        const StateMenuShopConfirm::Request& request = StateMenuShopConfirm::request();
        EXPECT_EQ(request.mode, StateMenuShopConfirm::Preview);
        EXPECT_EQ(request.kind, StateMenuFreeEggBoost::FreeChestKind);
        EXPECT_EQ(request.typeOrSlot, StateMenuFreeEggBoost::FreeChestType);
        EXPECT_EQ(request.boost, c.boost);
        EXPECT_FALSE(state->closing());
    }
}

TEST_F(FreeEggBoost, TheVideoButtonClosesAtOnce)
{
    open();
    frames(30);
    press("BUTTON_OK");
    EXPECT_TRUE(state->closing());
    EXPECT_TRUE(framesUntil([&] { return !up(); }, 120));
    EXPECT_TRUE(sentTypes().empty()) << "the boost waits for the video's end";
}

TEST_F(FreeEggBoost, InfoExplainsAndOutsideTapsClose)
{
    open();
    frames(30);
    press("INFO_BUTTON");
    ASSERT_EQ(services.tooltips.size(), 1u);
    EXPECT_EQ(services.tooltips[0].side, 2);
    EXPECT_FLOAT_EQ(services.tooltips[0].offset[0], 25.0f);
    EXPECT_NE(services.tooltips[0].text.find("free chest"), std::string::npos) << services.tooltips[0].text;
    state->touchDown(1, 2, 2, 1.0f);
    state->touchUp(1, 2, 2);
    EXPECT_TRUE(framesUntil([&] { return !up(); }, 120));
}

}  // namespace
