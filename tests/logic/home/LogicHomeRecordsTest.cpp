/*
 * Drives small per-home records through their public calls: tutorial steps, survival runs, story
 * scrolls, game mode settings and challenge tiers. The tutorial cases share static state, since
 * the reported steps, the analytics sink and the clock are set on the class, so the fixture
 * installs and removes them around each test. A tutorial record moves by pairs of calls: tick
 * chooses the next step and reports its start, then completeStep moves onto it. The other cases
 * build their own objects and check limits, draws, wire bytes and lookups.
 */
#include "support/HomeFixture.h"

#include "foundation/data/tables/LogicChallengeDefData.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "logic/home/records/LogicGameModeSettings.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/home/records/LogicTutorialAnalytics.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes each report down as one line of text, so that order and arguments can be compared
// together.
class RecordingTutorialAnalytics : public LogicTutorialAnalytics {
public:
    void stepStarted(int32_t step) override { calls.push_back("start " + std::to_string(step)); }
    void stepEnded(int32_t step, bool success, int32_t seconds) override
    {
        calls.push_back("end " + std::to_string(step) + (success ? " ok " : " fail ") + std::to_string(seconds));
    }
    std::vector<std::string> calls;
};

// Held outside the fixture because a free function, tutorialTestClock, has to read it.
uint32_t g_tutorialClockMs = 0;
uint32_t tutorialTestClock()
{
    return g_tutorialClockMs;
}

class LogicTutorialSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reported steps outlive a single record, so one left from an earlier test could silence
        // the same report here.
        LogicTutorialProgress::resetReportedSteps();
        LogicTutorialProgress::setAnalytics(&analytics);
        LogicTutorialProgress::setClock(&tutorialTestClock);
        g_tutorialClockMs = 0;
    }
    void TearDown() override
    {
        // The sink is a member of this fixture and dies with it, so the static pointer to it is
        // cleared first.
        LogicTutorialProgress::setAnalytics(nullptr);
        LogicTutorialProgress::setClock(nullptr);
        LogicTutorialProgress::resetReportedSteps();
    }
    // Steps visited from a new record until the end.
    std::vector<int32_t> walk(bool alternative)
    {
        LogicTutorialProgress tutorial;
        tutorial.setAlternativePath(alternative);
        std::vector<int32_t> steps = {tutorial.getCurrentStep()};
        // The bound of 40 ends the loop if the tutorial does not finish; the longer of the two
        // expected paths has 20 entries.
        while (!tutorial.isFinished() && steps.size() < 40) {
            tutorial.tick(nullptr);
            // The clock moves on just for steps completed by hand; a tick that finishes the
            // tutorial leaves it alone.
            if (!tutorial.isFinished()) {
                g_tutorialClockMs += 2500;
                steps.push_back(tutorial.completeStep());
            }
        }
        // When a tick ended the walk, its last move may not be in the list yet; the check keeps
        // LAST_STEP from being listed twice.
        if (steps.back() != LogicTutorialProgress::LAST_STEP) {
            steps.push_back(tutorial.getCurrentStep());
        }
        return steps;
    }

    RecordingTutorialAnalytics analytics;
};

} // namespace

TEST_F(LogicTutorialSteps, BothPathsAndTheirReports)
{
    EXPECT_EQ(walk(true), (std::vector<int32_t>{0, 100, 2, 3, 4, 5, 6, 105, 11, 12, 13, 110, 21, 31, 32, 40, 50}));
    ASSERT_GE(analytics.calls.size(), 3u);
    EXPECT_EQ(analytics.calls[0], "start 100");
    // 2500 ms pass between tick and completeStep, and whole seconds are reported, so 2.
    EXPECT_EQ(analytics.calls[1], "end 100 ok 2");
    EXPECT_EQ(analytics.calls.back(), "end 50 ok 0");
    EXPECT_EQ(walk(false), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 40,
                                                 50}));
    // A step just reported is not reported again (two records at step 0).
    analytics.calls.clear();
    // Neither record sets a path and the report still names 100, so a new record starts on the
    // alternative path.
    LogicTutorialProgress first;
    LogicTutorialProgress second;
    first.tick(nullptr);
    second.tick(nullptr);
    EXPECT_EQ(analytics.calls, (std::vector<std::string>{"start 100"}));
}

TEST_F(LogicTutorialSteps, RewardsBattlesAndForms)
{
    struct Case {
        int32_t step, gold, score;
    };
    for (const Case& c : {Case{1, 5, 27}, Case{10, 5, 24}, Case{20, 5, 26}, Case{30, 5, 23}, Case{100, 7, 30},
                          Case{105, 7, 32}, Case{110, 7, 38}, Case{2, 0, 0}}) {
        EXPECT_EQ(LogicTutorialProgress::getGoldReward(c.step), c.gold) << c.step;
        EXPECT_EQ(LogicTutorialProgress::getScoreReward(c.step), c.score) << c.step;
        // A score reward marks a battle step, so step 2, the last row, must not count as one.
        EXPECT_EQ(LogicTutorialProgress::isBattleStep(c.step), c.score != 0);
    }
    LogicTutorialProgress tutorial;
    tutorial.setAlternativePath(false);
    for (int32_t i = 0; i < 6; ++i) { // to step 6, next 10
        tutorial.tick(nullptr);
        tutorial.completeStep();
    }
    // tick chooses 10 without moving there, and the battle question is about the chosen step.
    // After completeStep the next tick chooses 11, which is no battle.
    tutorial.tick(nullptr);
    EXPECT_EQ(tutorial.getChosenNextStep(), 10);
    EXPECT_TRUE(tutorial.isNextStepBattle());
    tutorial.completeStep();
    tutorial.tick(nullptr);
    EXPECT_FALSE(tutorial.isNextStepBattle());

    LogicClientAvatar avatar;
    avatar.setScore(40);
    LogicTutorialProgress::BattleResult result;
    // The step comes from the argument, not from the record, which stands at 10. A loss leaves the
    // 40 as it is, while the win at step 30 below adds its reward of 23 and gives 63.
    ASSERT_TRUE(tutorial.fillBattleResult(&avatar, false, 105, result));
    EXPECT_EQ(result.scoreChange, 0);
    EXPECT_EQ(result.newScore, 40);
    EXPECT_EQ(result.opponentScoreChange, 14);
    ASSERT_TRUE(tutorial.fillBattleResult(&avatar, true, 30, result));
    EXPECT_EQ(result.newScore, 63);
    EXPECT_EQ(result.opponentScoreChange, -20);
    EXPECT_FALSE(tutorial.fillBattleResult(nullptr, true, 30, result));

    // A home still at step 0 loads the alternative path whatever "tut_t" says.
    jsontest::Owned<> json = jsontest::parse(R"({"tut_c": 0, "tut_t": 0})");
    tutorial.loadFromJSON(static_cast<const LogicJSONObject*>(json.get()));
    EXPECT_TRUE(tutorial.isAlternativePath());
    // Past step 0 the stored flag counts. The load above left the path alternative, so the change
    // to false must come from this load.
    json = jsontest::parse(R"({"tut_c": 3, "tut_t": 0})");
    tutorial.loadFromJSON(static_cast<const LogicJSONObject*>(json.get()));
    EXPECT_FALSE(tutorial.isAlternativePath());
}

TEST(LogicSurvivalProgress, RunsStopAtTenWinsOrThreeLossesAndResetOnANewEvent)
{
    LogicSurvivalProgress survival;
    survival.setActiveId(5);
    survival.tick(nullptr);
    EXPECT_EQ(survival.getRunId(), 5);
    survival.startRun(nullptr);
    // Twelve wins against a limit of ten: the last two are ignored.
    for (int32_t i = 0; i < 12; ++i) {
        survival.addResult(nullptr, 1);
    }
    EXPECT_EQ(survival.getWins(), 10);
    survival.setChestCollected(true);
    // The chest flag belongs to the event, not to the run: a second run keeps it, and the tick
    // after the change to id 6 clears it.
    survival.startRun(nullptr);
    EXPECT_TRUE(survival.isChestCollected());
    EXPECT_EQ(survival.getRuns(), 2);
    survival.setActiveId(6);
    survival.tick(nullptr);
    EXPECT_FALSE(survival.isChestCollected());
    EXPECT_EQ(survival.getWins(), 0);
    for (int32_t i = 0; i < 5; ++i) {
        survival.addResult(nullptr, -1);
    }
    EXPECT_EQ(survival.getLosses(), 3);
    survival.setEventWindow(100, 200);
    EXPECT_TRUE(survival.isEventRunning(150));
    // The end of the window is exclusive.
    EXPECT_FALSE(survival.isEventRunning(200));
}

TEST(LogicStoryScrolls, DrawsFollowTheRarityWeights)
{
    ASSERT_TRUE(statictest::loadSample());
    LogicStoryScrolls scrolls;
    LogicMersenneTwister random(3);
    EXPECT_EQ(scrolls.drawScroll(random, 0, 5), 0); // the first scroll is always 0
    scrolls.addScroll(0);
    scrolls.markRead(0);
    scrolls.addScroll(1);
    EXPECT_EQ(scrolls.getUnreadCount(), 1);
    // The read mark is kept in the same integer as the scroll id, so get returns both together.
    EXPECT_EQ(scrolls.get(0), 0 | LogicStoryScrolls::READ_FLAG);
    // Row 0 weighs only rarities 0 and 1 and sums to 10000: every draw picks
    // a scroll of those rarities the player has not found.
    for (int32_t i = 0; i < 50; ++i) {
        const int32_t id = scrolls.drawScroll(random, 0, 5);
        // -1 is a valid outcome, as a draw can land on a rarity with nothing left to find.
        EXPECT_TRUE(id == 2 || id == 3 || id == 4 || id == 6 || id == 7 || id == 10 || id == -1) << id;
        EXPECT_NE(id, 0);
        EXPECT_NE(id, 1);
    }
    // Level 0 offers only scrolls 0 and 1 of rarity 0, both found.
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t id = scrolls.drawScroll(random, 0, 0);
        EXPECT_EQ(id, -1);
    }
    ByteStream stream(16);
    scrolls.encode(stream);
    // Writing leaves the offset at the end of the data, so it goes back to the start before
    // reading.
    stream.resetOffset();
    LogicStoryScrolls copy;
    ASSERT_TRUE(copy.decode(stream));
    EXPECT_EQ(copy.getCount(), 2);
    LogicStaticData::unload();
}

TEST(LogicGameModeSettings, FormsAndClone)
{
    LogicGameModeSettings settings;
    settings.setTeamBattle(true);
    ByteStream stream(16);
    settings.encode(stream);
    const std::vector<uint8_t> bytes(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
    // Exact bytes are compared because a round trip would still pass if encode and decode changed
    // together.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 0, 0, 1}));
    std::unique_ptr<LogicGameModeSettings> copy(settings.clone());
    EXPECT_EQ(copy->getTeamSize(), 2);
    EXPECT_EQ(copy->getVariant(), 1);
    settings.setFriendlyBattle();
    EXPECT_EQ(settings.getModeType(), 4);
    settings.setDirectChallenge();
    EXPECT_EQ(settings.getModeType(), 3);
}

TEST(LogicChallengeDefData, TierLookups)
{
    LogicChallengeDefData definition;
    definition.init(7, 3);
    EXPECT_EQ(definition.getTierIndexForValue(5), -1);
    // Each insert names a place: 6 goes in first, 1 is put before it and 3 between them, so the
    // tier values end up as 1, 3, 6.
    definition.insertTier(0, 0, 6, 30, 3, 0);
    definition.insertTier(0, 0, 1, 10, 1, 0);
    definition.insertTier(1, 0, 3, 20, 2, 0);
    struct Case {
        int32_t wins, tier;
    };
    // The answer is the last tier whose value is reached: 5 wins pass 3 but not 6, which gives
    // index 1, and 0 wins reach none.
    for (const Case& c : {Case{0, -1}, Case{1, 0}, Case{3, 1}, Case{5, 1}, Case{10, 2}}) {
        EXPECT_EQ(definition.getTierIndexForValue(c.wins), c.tier) << c.wins;
    }
    ASSERT_TRUE(definition.getTier(0, 2) != nullptr);
    EXPECT_EQ(definition.getTier(0, 2)->m_value, 3); // capped at the reached tier + 1
    // The first argument is the reached tier: 2 allows up to index 3, so index 2 comes back as
    // asked. In the call below, index 3 lies past the three tiers and gives null.
    EXPECT_EQ(definition.getTier(2, 2)->m_value, 6);
    EXPECT_TRUE(definition.getTier(5, 3) == nullptr);
}
