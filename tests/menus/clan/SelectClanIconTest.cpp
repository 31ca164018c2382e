// The badge picker: 24 badges four a row, a tap reports its badge to the
// clan form, a close without one reports -1, and a pressed badge shrinks
// smoothly.
#include "menus/MenuLogicFixture.h"

#include <vector>

#include "menus/clan/ClanNodes.h"
#include "menus/clan/StateMenuPopupSelectClanIcon.h"

namespace {

using kv::StateMenuPopupSelectClanIcon;

// Collects the badges that the picker hands to its sink, in order, so that tests can compare whole
// sequences of openings. SetUp empties the list, installs the sink and pushes a plain state in the
// clan form's place; TearDown removes the sink. Tests call the picker's handlers directly and run
// 60 frames after a close, so that it has finished before the next opening.
std::vector<int32_t> g_reported;

class SelectClanIcon : public menutest::MenuLogicTest<StateMenuPopupSelectClanIcon> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        g_reported.clear();
        StateMenuPopupSelectClanIcon::setBadgeSink([](int32_t badge) { g_reported.push_back(badge); });
        // The clan form stands below the picker.
        f::StateMachine::registerState(StateMenuPopupSelectClanIcon::ClanFormState, new f::StateI());
        // Pushed before the picker opens, so that a state remains underneath when it closes.
        f::StateMachine::push(StateMenuPopupSelectClanIcon::ClanFormState, 1);
    }
    void TearDown() override
    {
        StateMenuPopupSelectClanIcon::setBadgeSink(nullptr);
        MenuLogicTest::TearDown();
    }
};

TEST_F(SelectClanIcon, TwentyFourBadgesFourARowAndATapReportsItsBadge)
{
    open();
    const auto& cells = state->cells();
    ASSERT_EQ(cells.size(), 24u);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].badge, static_cast<int32_t>(i));
        EXPECT_EQ(cells[i].kind, 2);
    }
    EXPECT_EQ(static_cast<f::UINodeItemList*>(node("COLLECTION_LIST"))->columns, 4);
    // Cell i carries badge i, so choosing cell 7 must report 7.
    state->onCellSelected(nullptr, 7, nullptr);
    EXPECT_EQ(g_reported, (std::vector<int32_t>{7}));
    frames(60);
    EXPECT_NE(f::StateMachine::topStateId(), StateMenuPopupSelectClanIcon::Id);
}

TEST_F(SelectClanIcon, BackWithoutAChoiceReportsMinusOneEachOpening)
{
    open();
    state->onCellSelected(nullptr, 3, nullptr);
    frames(60);
    open();
    state->onBack();
    frames(60);
    open();
    state->onCellSelected(nullptr, -2, nullptr);  // no cell hit: nothing
    // An index of -2 neither reports a badge nor closes the picker.
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuPopupSelectClanIcon::Id);
    state->closePicker();
    frames(60);
    // The first opening gives 3 alone, because its close adds no -1 after a choice. The later two
    // give -1 each, so an earlier choice does not carry over.
    EXPECT_EQ(g_reported, (std::vector<int32_t>{3, -1, -1}));
}

TEST_F(SelectClanIcon, APressedBadgeShrinksSmoothlyAndGrowsBack)
{
    open();
    const float colour[4] = {1, 1, 1, 1};
    // Each draw call moves the scale one step, so a single pressed draw lands between 1 and
    // PressedScale.
    state->drawItem(2, f::Vector3{100, 100, 0}, f::Size2{100, 100}, colour, true, 1.0f);
    const float first = state->cells()[2].scale;
    EXPECT_LT(first, 1.0f);
    EXPECT_GT(first, StateMenuPopupSelectClanIcon::PressedScale);
    for (int i = 0; i < 60; ++i)
        state->drawItem(2, f::Vector3{100, 100, 0}, f::Size2{100, 100}, colour, true, 1.0f);
    // After 60 more draws the scale has settled to within 0.001 of its target.
    EXPECT_NEAR(state->cells()[2].scale, StateMenuPopupSelectClanIcon::PressedScale, 1e-3f);
    state->drawItem(2, f::Vector3{100, 100, 0}, f::Size2{100, 100}, colour, false, 1.0f);
    EXPECT_GT(state->cells()[2].scale, StateMenuPopupSelectClanIcon::PressedScale);
    // A badge number outside the set shows no icon.
    f::UINodeItemSprite icon;
    // Valid badges run from 0 to 23, so 24 is the first one outside. Setting 23 afterwards must
    // make the same sprite visible again, with the badge number as its frame.
    kv::clannodes::setBadge(&icon, 24);
    EXPECT_FALSE(kv::mainnodes::shown(&icon));
    kv::clannodes::setBadge(&icon, 23);
    EXPECT_TRUE(kv::mainnodes::shown(&icon));
    EXPECT_EQ(icon.frame, 23);
}

}  // namespace
