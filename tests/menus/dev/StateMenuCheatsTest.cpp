// The developers' cheats menu: each row's debug command and toast, the world
// selector, the simulation panel's steps and its command.
#include "menus/MenuLogicFixture.h"

#include "engine/ui/UIPopupList.h"
#include "menus/dev/StateMenuCheats.h"
#include "visual/world/BattleStarts.h"

namespace {

using kv::StateMenuCheats;

// Runs cheat rows directly by number and works the simulation panel through its buttons, then
// checks the sent messages, the toasts and the labels. The chosen battle world lives outside the
// fixture, so TearDown sets it back to -1 and a selection cannot reach the next test.
class Cheats : public menutest::MenuLogicTest<StateMenuCheats> {
protected:
    void TearDown() override
    {
        kv::battleWorldOverride() = -1;
        MenuLogicTest::TearDown();
    }
    std::string label(const char* name) const
    {
        // The cast gives null for a node that is absent or holds no text, so a wrong name shows up
        // as an empty label in the comparison.
        auto* text = dynamic_cast<f::UINodeItemText*>(node(name));
        return text != nullptr ? text->text : "";
    }
};

TEST_F(Cheats, RowsSendTheirCommandAndSayTheirName)
{
    open();
    // Each pair is a row and whether it sends a command. Five rows send and bring one toast each;
    // rows 5, 7 and 14 add neither.
    const std::vector<std::pair<int32_t, bool>> rows = {{0, true}, {1, true}, {3, true}, {9, true}, {12, true},
                                                        {5, false}, {7, false}, {14, false}};
    for (const auto& [row, sends] : rows) {
        const size_t before = session.sent.size();
        state->runCheat(row);
        EXPECT_EQ(session.sent.size(), before + (sends ? 1u : 0u)) << row;
    }
    for (int32_t type : sentTypes())
        EXPECT_EQ(type, 1000);
    ASSERT_EQ(services.toasts.size(), 5u);
    EXPECT_EQ(services.toasts[0].text, "Add Gold");
    // The fifth toast belongs to row 12, the last of the sending rows.
    EXPECT_EQ(services.toasts[4].text, "Change Daily Seed");
    EXPECT_EQ(std::string(StateMenuCheats::cheatName(14)), "UNKNOWN CHEAT");

    // Skipping the tutorial forgets the step the last command expected.
    services.expectedStep = 30;
    state->runCheat(8);
    EXPECT_EQ(services.expectedStep, 0);
}

TEST_F(Cheats, ARefusedSubmissionSaysSo)
{
    open();
    // Without the logic the command cannot be submitted, and the toast then joins the cheat's name
    // with the failure text.
    services.logic = nullptr;
    state->runCheat(0);
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, "Add Gold: That did not work. Try again later.");
}

TEST_F(Cheats, TheWorldSelectorSetsTheBattlesWorld)
{
    open();
    state->runCheat(5);
    ASSERT_NE(state->worldList(), nullptr);
    EXPECT_EQ(state->worldList()->entries.size(), 16u);
    f::UINodeItemList& list = state->worldList()->list;
    // Picks entry 3 through the list's own listener, as a tap would. The pick closes the list, so
    // the reference must not be used after this call.
    list.getListener()->invoke(&list, 3, nullptr);
    EXPECT_EQ(kv::battleWorldOverride(), 3);
    EXPECT_EQ(state->worldList(), nullptr) << "the list closes";
}

TEST_F(Cheats, SimulationStepsWrapAndGoSendsTheChoice)
{
    open();
    EXPECT_EQ(label("DUR_ID"), "7 Days");
    EXPECT_EQ(label("WIN_ID"), "52%");
    EXPECT_EQ(label("BAT_ID"), "12");
    for (int i = 0; i < 4; ++i)
        press("DUR_NEXT");
    EXPECT_EQ(label("DUR_ID"), "1 Day") << "past the last entry: the first";
    // "12" is the second entry: the first press reaches the first one, the second wraps round to
    // "30".
    press("BAT_PREV");
    press("BAT_PREV");
    EXPECT_EQ(label("BAT_ID"), "30") << "below the first: the last";
    press("GO");
    // Stepping through the values sends nothing; the single message comes from GO.
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{1000}));
}

}  // namespace
