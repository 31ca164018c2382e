// The chest slots full warning: the gold line or the used-up line by the
// prepared flag, the gold written into the layout's own format on every
// opening (never into the previous result), the day's numbers in the info
// tooltip, and the battle button that asks for a battle and closes.
#include "menus/MenuLogicFixture.h"

#include <algorithm>
#include "menus/progress/StateMenuChestSlotsFull.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuChestSlotsFull;

class ChestSlotsFull : public menutest::MenuLogicTest<StateMenuChestSlotsFull> {
protected:
    bool up() const { return f::StateMachine::findInStack(StateMenuChestSlotsFull::Id) >= 0; }
    LogicClientAvatar* player() { return clientHome()->getAvatar(); }
    void reopen()
    {
        if (up()) f::StateMachine::removeFromStack(StateMenuChestSlotsFull::Id, true);
        frames(1);
        open();
        frames(20);
    }
};

TEST_F(ChestSlotsFull, TheLimitShowsOnlyTheUsedUpLine)
{
    for (bool limit : {false, true}) {
        SCOPED_TRACE(limit);
        StateMenuChestSlotsFull::prepare(limit);
        reopen();
        EXPECT_EQ(shown("VICTORY_GOLD"), !limit);
        EXPECT_EQ(shown("VICTORY_GOLD_MA"), limit);
    }
}

TEST_F(ChestSlotsFull, EveryOpeningFormatsTheLayoutsOwnText)
{
    StateMenuChestSlotsFull::prepare(false);
    const struct {
        int32_t arena;
    } cases[] = {{3}, {7}, {3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arena);
        player()->setArena(c.arena);
        reopen();
        const std::string gold = std::to_string(LogicStaticData::getArenaBattleRewardGold(c.arena));
        const std::string text = kv::mainnodes::textOf(node("VICTORY_GOLD"));
        EXPECT_NE(text.find(gold), std::string::npos) << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
    }
}

TEST_F(ChestSlotsFull, TheInfoTooltipTellsTheDaysNumbers)
{
    // The day's numbers: the gold per win, the wins left of 50 and their gold.
    const struct {
        int32_t gold;
        int32_t taken;
        int32_t winsLeft;
        int32_t goldLeft;
    } table[] = {{19, 12, 38, 722}, {5, 0, 50, 250}, {5, 50, 0, 0}};
    for (const auto& t : table) {
        int32_t arena = 0;
        while (arena < 30 && LogicStaticData::getArenaBattleRewardGold(arena) != t.gold) ++arena;
        ASSERT_LT(arena, 30) << t.gold;
        const StateMenuChestSlotsFull::DayNumbers numbers = StateMenuChestSlotsFull::dayNumbers(arena, t.taken);
        EXPECT_EQ(numbers.gold, t.gold);
        EXPECT_EQ(numbers.winsLeft, t.winsLeft);
        EXPECT_EQ(numbers.goldLeft, t.goldLeft);
    }
    player()->setArena(7);
    player()->setDailyWinRewardCount(12);
    StateMenuChestSlotsFull::prepare(false);
    reopen();
    press("BUTTON_INFO");
    ASSERT_EQ(services.tooltips.size(), 1u);
    EXPECT_EQ(services.tooltips[0].side, 2);
    EXPECT_FLOAT_EQ(services.tooltips[0].offset[0], 25.0f);
    const std::string& text = services.tooltips[0].text;
    for (const char* number : {"19", "38", "722"}) {
        EXPECT_NE(text.find(number), std::string::npos) << number << " in " << text;
    }
}

TEST_F(ChestSlotsFull, BattleAsksForTheBattleAndCloses)
{
    StateMenuChestSlotsFull::prepare(false);
    reopen();
    press("BUTTON_OK");
    EXPECT_TRUE(state->closing());
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "battle 0"), 1)
        << ::testing::PrintToString(services.calls);
    EXPECT_TRUE(framesUntil([&] { return !up(); }, 120));
}

}  // namespace
