// The season end: without a season chest the plain layout and the final
// prestige at once; with one its league label, the whole gain held for four
// seconds and then counted up with a tick per change; a tap beside it
// collects the chest and stays, the next tap closes.
#include "menus/MenuLogicFixture.h"
#include "menus/progress/StateMenuSeasonEnd.h"

#include <algorithm>

#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/home/LogicCollectSeasonChestCommand.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuSeasonEnd;

class SeasonEnd : public menutest::MenuLogicTest<StateMenuSeasonEnd> {
protected:
    void season(int32_t chest)
    {
        clientHome()->getClientHome()->setSeasonChest(chest);
        LogicClientAvatar* player = clientHome()->getAvatar();
        player->setPrestige(300);
        player->setLastSeasonPrestigeGain(120);
        player->setLastSeasonRank(17);
        player->setLastSeasonScore(4321);
    }
    std::string text(const char* name) const { return kv::mainnodes::textOf(node(name)); }
    int32_t ticks() const
    {
        return static_cast<int32_t>(std::count(services.calls.begin(), services.calls.end(), "sound 145"));
    }
    bool up() const { return f::StateMachine::findInStack(StateMenuSeasonEnd::Id) >= 0; }
};

TEST_F(SeasonEnd, WithoutAChestThePrestigeIsFinalAtOnce)
{
    season(-1);
    open();
    frames(2);
    EXPECT_EQ(node("EGG_NODE"), nullptr) << "the plain layout";
    EXPECT_FALSE(state->hasChest());
    EXPECT_EQ(text("PRESTIGE"), "300");
    EXPECT_FALSE(shown("PRESTIGE_ADD"));
    EXPECT_EQ(text("RANK"), "17");
    EXPECT_EQ(text("SCORE"), "4321");
}

// A player who ended no season in the league (rank 0: the progress path
// opens the popup past the last arena for anyone) reads no rank, not "0".
TEST_F(SeasonEnd, APlayerWhoEndedNoSeasonHasNoRank)
{
    clientHome()->getClientHome()->setSeasonChest(-1);
    clientHome()->getAvatar()->setLastSeasonRank(0);
    open();
    frames(2);
    EXPECT_EQ(text("RANK"), "-");
}

TEST_F(SeasonEnd, TheGainWaitsFourSecondsThenCountsUpWithTicks)
{
    season(0);
    open();
    frames(2);
    EXPECT_TRUE(state->hasChest());
    EXPECT_NE(text("LEVEL_EGG").find('1'), std::string::npos) << text("LEVEL_EGG");
    EXPECT_EQ(text("PRESTIGE_ADD"), "+120");
    EXPECT_EQ(text("PRESTIGE"), "180");
    frames(200);  // 3.3 s
    EXPECT_EQ(text("PRESTIGE"), "180") << "still waiting";
    EXPECT_EQ(ticks(), 1);
    frames(60);
    EXPECT_GT(ticks(), 5);
    const float midway = state->shownPrestige();
    EXPECT_GT(midway, 180.0f);
    EXPECT_LT(midway, 300.0f);
    frames(600);
    EXPECT_EQ(state->shownPrestige(), 300.0f);
    EXPECT_EQ(text("PRESTIGE"), "300");
    EXPECT_FALSE(shown("PRESTIGE_ADD"));
    EXPECT_EQ(text("SCORE"), "4201") << "the score counts along with the gain left";
}

TEST_F(SeasonEnd, ATapBesideCollectsTheChestThenTheNextCloses)
{
    season(0);
    open();
    frames(30);
    state->touchDown(1, 2, 2, 1.0f);
    state->touchUp(1, 2, 2);
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{LogicCollectSeasonChestCommand::TYPE});
    frames(30);
    EXPECT_TRUE(up());
    state->touchDown(1, 2, 2, 1.0f);
    state->touchUp(1, 2, 2);
    EXPECT_TRUE(framesUntil([&] { return !up(); }, 120));
    EXPECT_EQ(sentTypes().size(), 1u);
}

}  // namespace
