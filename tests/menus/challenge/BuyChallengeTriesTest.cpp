// Buying new challenge tries on a client logic at home: the price on the
// button, the confirm's command, the missing-gems hand-over with nothing
// sent, a second tap while closing, and a run without a mode record.
#include "battle/common/BattleStats.h"
#include "foundation/data/tables/LogicSurvivalModeData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/home/LogicResetChallengeLosesCommand.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "menus/MenuLogicFixture.h"
#include "menus/challenge/StateMenuPopupBuyChallengeTries.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuPopupBuyChallengeTries;

// Opens the popup over a client home whose run is on mode 0 with three results added, presses its
// button and reads back the price text, the commands sent and the recorded service calls. Tests
// set the price through mode(), which hands out the static record itself and saves a copy on its
// first use. TearDown looks the record up again through the run, so a test that uses mode() must
// leave the mode index alone.
class BuyChallengeTries : public menutest::MenuLogicTest<StateMenuPopupBuyChallengeTries> {
protected:
    void SetUp() override
    {
        menutest::MenuLogicTest<StateMenuPopupBuyChallengeTries>::SetUp();
        run()->setModeIndex(0);
        for (int32_t i = 0; i < 3; ++i) {
            run()->addResult(nullptr, -1);
        }
    }
    void TearDown() override
    {
        if (saved) {
            mode() = *saved;
        }
        menutest::MenuLogicTest<StateMenuPopupBuyChallengeTries>::TearDown();
    }
    LogicSurvivalProgress* run() { return clientHome()->getSurvivalProgress(); }
    // The static mode record, put back after the test.
    LogicSurvivalModeData& mode()
    {
        auto& record = const_cast<LogicSurvivalModeData&>(*run()->getModeData());
        // Copied on the first call only: a later copy would save an edited price as the original.
        if (!saved) {
            saved = std::make_unique<LogicSurvivalModeData>(record);
        }
        return record;
    }
    std::string text(const char* name) const { return kv::mainnodes::textOf(node(name)); }
    bool closedAfterFrames() { return framesUntil([] { return f::StateMachine::findInStack(56) < 0; }); }

    std::unique_ptr<LogicSurvivalModeData> saved;
};

TEST_F(BuyChallengeTries, TheButtonShowsTheEntryCostInGroups)
{
    for (const auto& [cost, shownText] : {std::pair<int32_t, std::string>{1500, "1 500"}, {0, "0"}, {10, "10"}}) {
        SCOPED_TRACE(cost);
        mode().m_joinCost = cost;
        open();
        EXPECT_EQ(text("TEXT"), shownText);
        EXPECT_FALSE(shown("INFO_BUTTON"));
        state->onBack();
        // The popup has to be off the stack before the next price opens it again.
        EXPECT_TRUE(closedAfterFrames());
    }
}

TEST_F(BuyChallengeTries, ConfirmSubmitsTheResetOnce)
{
    mode().m_joinCost = 10;
    // Exactly the price, so the limit itself has to count as enough.
    clientHome()->getAvatar()->setDiamonds(10);
    open();
    press("BUTTON_OK");
    // The popup is already closing at this press, which must add neither a second command nor a
    // second event.
    press("BUTTON_OK");
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0]->getType(), LogicResetChallengeLosesCommand().getCommandType());
    EXPECT_EQ(services.count("event PVP Challenge Try Bought GemCost=10"), 1);
    EXPECT_TRUE(closedAfterFrames());
}

TEST_F(BuyChallengeTries, ShortOfGemsOpensMissingGemsAndSendsNothing)
{
    mode().m_joinCost = 1500;
    // Seven short: 1500 less 1493 is the amount handed to state 53.
    clientHome()->getAvatar()->setDiamonds(1493);
    open();
    press("BUTTON_OK");
    EXPECT_TRUE(session.sent.empty());
    EXPECT_TRUE(services.called("push 53 1 amount 7 reason 6"));
    EXPECT_TRUE(closedAfterFrames());
}

TEST_F(BuyChallengeTries, WithoutAModeRecordConfirmOnlyCloses)
{
    const std::string layoutText = [this] {
        run()->setModeIndex(7);
        open();
        return text("TEXT");
    }();
    EXPECT_EQ(layoutText, "");
    press("BUTTON_OK");
    EXPECT_TRUE(session.sent.empty());
    // No record means no price, so nothing may be reported as missing, not even an amount of 0.
    EXPECT_FALSE(services.called("push 53 1 amount 0 reason 6"));
    EXPECT_TRUE(closedAfterFrames());
}

}  // namespace
