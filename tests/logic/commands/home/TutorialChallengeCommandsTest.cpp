// Tutorial, story, challenge and achievement commands on a played-in home.

#include "support/logic/HomeCommandFixture.h"

#include "foundation/data/tables/LogicAchievementData.h"
#include "foundation/data/tables/LogicAchievementEntryData.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/data/tables/LogicChallengeData.h"
#include "foundation/data/tables/LogicChallengeDefData.h"
#include "foundation/data/tables/LogicChallengeLevelData.h"
#include "foundation/data/tables/LogicChallengeTable.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/chests/LogicChest.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "logic/commands/home/LogicClaimAchievementRewardCommand.h"
#include "logic/commands/home/LogicClaimChallengeRewardCommand.h"
#include "logic/commands/home/LogicCompleteTutorialHomeCommand.h"
#include "logic/commands/home/LogicResetChallengeLosesCommand.h"
#include "logic/commands/home/LogicSkipTutorialCommand.h"
#include "logic/commands/home/LogicVisitStoryHomeCommand.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "logic/home/records/LogicChallengeProgress.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/home/records/LogicTutorialProgress.h"

#include <gtest/gtest.h>

namespace {

// Checks tutorial steps, stories, friendly challenges and the claiming of tiered rewards. Tutorial
// tests first put the record into a waiting state with pendTutorialStep, then run the completion
// and look at chest, gold, score and listener calls. Reward tests raise the progress to exactly a
// tier's threshold, so the same claim is refused before and paid after. Thresholds and rewards are
// read from the static tables, and guards skip the checks that a threshold or price of zero would
// make meaningless.
class TutorialChallengeCommands : public commandtest::ScriptedHomeTest {
protected:
    // The tutorial record waits for step to be completed.
    void pendTutorialStep(int32_t step)
    {
        ByteStream bytes(8);
        // For step 30 the record is decoded from 29, 30, 0: the step before, the step that waits,
        // and a zero. Decoding replaces what the record held, so a test can jump to any step
        // without playing the earlier ones.
        bytes.writeVInt(step - 1);
        bytes.writeVInt(step);
        bytes.writeVInt(0);
        ByteStream in(bytes.getByteArray(), bytes.getLength());
        home->getTutorialProgress()->decode(in);
    }
    int32_t completeTutorial(int32_t crowns)
    {
        // Builds a new command each time, so a test can complete several steps in a row with
        // different crowns.
        LogicCompleteTutorialHomeCommand command;
        command.setCrowns(crowns);
        return run(command);
    }
};

} // namespace

TEST_F(TutorialChallengeCommands, BattleStepThirtyPaysChestGoldAndScore)
{
    pendTutorialStep(30);
    // The score starts from zero so that the gain of 23 can be compared directly.
    avatar->setScore(0);
    const int32_t gold = avatar->getGold();
    const int32_t deckScore = home->getSpellDeck()->getTotalScore();
    // Calls from the setup are dropped, so the list checked below holds just what this battle
    // reports.
    avatarListener->calls.clear();
    LogicCompleteTutorialHomeCommand check;
    // The check must leave the step waiting, or the completion after it would have nothing to
    // complete.
    EXPECT_EQ(run(check, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(completeTutorial(0), 0);
    EXPECT_EQ(home->getTutorialProgress()->getCurrentStep(), 30);
    const LogicChest* chest = home->getClientHome()->getChestSlot(1);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->getType(), 3);
    EXPECT_EQ(chest->getLevel(), 0);
    EXPECT_EQ(chest->getSource(), 6);
    EXPECT_EQ(avatar->getGold(), gold + 5);
    EXPECT_EQ(avatar->getScore(), 23);
    // The same 23 points also go to the deck that is in use, on top of what it had.
    EXPECT_EQ(home->getSpellDeck()->getTotalScore(), deckScore + 23);
    EXPECT_EQ(avatarListener->named("battleStatsChanged"), (std::vector<std::string>{"battleStatsChanged 23 1 0 1"}));
    EXPECT_EQ(avatar->getBattleCount(), 0); // no crowns: no counts
}

TEST_F(TutorialChallengeCommands, CrownsCountAndFullSlotsLoseOnlyTheChest)
{
    // Slots 1 and 3 are the ones the scripted home leaves open; with them filled all four are
    // taken. The reward chest then has no place, but the step still succeeds and pays its gold.
    for (int32_t slot : {1, 3}) {
        ASSERT_TRUE(home->getClientHome()->putChestInSlot(home->getClientHome()->createChest(1, 4, 0), slot, false));
    }
    pendTutorialStep(10);
    const int32_t gold = avatar->getGold();
    const hometest::HomeBytes before = hometest::encodeHome(*home);
    EXPECT_EQ(completeTutorial(3), 0);
    EXPECT_EQ(avatar->getGold(), gold + 5);
    // Three crowns raise the three-crown wins, the wins and the battles by one each, where the run
    // with no crowns above raised no count.
    EXPECT_EQ(avatar->getThreeCrownWinCount(), 1);
    EXPECT_EQ(avatar->getBattleWinCount(), 1);
    EXPECT_EQ(avatar->getBattleCount(), 1);
    EXPECT_EQ(home->getClientHome()->getOccupiedSlotCount(), 4);
    // The home still changes without a new chest, so a completion with full slots is not a silent
    // no-op.
    EXPECT_NE(hometest::encodeHome(*home), before);

    // A step that is no battle only reports itself; the avatar's listener
    // is needed by battle steps alone.
    pendTutorialStep(11);
    // Cleared again so that the gold from step 10 does not show up in the check for goldReceived.
    avatarListener->calls.clear();
    EXPECT_EQ(completeTutorial(0), 0);
    EXPECT_EQ(avatarListener->named("tutorialStepCompleted"), (std::vector<std::string>{"tutorialStepCompleted 11"}));
    EXPECT_EQ(avatarListener->named("goldReceived").size(), 0u);
    pendTutorialStep(20);
    // Step 20 is a battle step, so the missing listener turns it into a 4.
    avatar->setChangeListener(nullptr);
    EXPECT_EQ(completeTutorial(1), 4);
    commandtest::AvatarLevel battle(LogicRealtimeListener::LOGIC_TYPE_BATTLE);
    LogicCompleteTutorialHomeCommand notHome;
    EXPECT_EQ(run(notHome, &battle), 1);
}

TEST_F(TutorialChallengeCommands, SkipAndStory)
{
    LogicVisitStoryHomeCommand visit;
    EXPECT_EQ(run(visit), 0); // -1: nothing
    // The story is read once although the command runs twice, so the count falls by one.
    const int32_t unread = home->getStoryScrolls()->getUnreadCount();
    visit.setStoryId(2);
    EXPECT_EQ(run(visit, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(run(visit), 0);
    EXPECT_EQ(home->getStoryScrolls()->getUnreadCount(), unread - 1);

    // Skipping from the very first step must finish the whole tutorial, not just the step that
    // waits.
    pendTutorialStep(1);
    LogicSkipTutorialCommand skip;
    EXPECT_EQ(run(skip, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(run(skip), 0);
    EXPECT_TRUE(home->getTutorialProgress()->isFinished());
}

TEST_F(TutorialChallengeCommands, ChallengeCodesAndForms)
{
    // Gives the avatar the id that one of the cases targets, which makes that case a challenge to
    // oneself (8).
    avatar->setAccountId(LogicLong(3, 4));
    struct Case {
        const char* text;
        int32_t high, low;
        int32_t kind;
        const char* externalId;
        int32_t expected;
    };
    // A text gives 100, and the kinds 5 and -1 are out of range (6). Kind 2 needs an external id:
    // without one it gives 7, with "ext" it passes.
    const Case cases[] = {
        {"hi", 0, 9, 0, "", 100}, {"", 0, 9, 5, "", 6},    {"", 0, 9, -1, "", 6},
        {"", 0, 9, 2, "", 7},     {"", 3, 4, 0, "", 8},    {"", 0, 9, 2, "ext", 0},
    };
    for (const Case& c : cases) {
        LogicChallengeCommand command;
        command.setText(c.text);
        command.setTarget(new LogicLong(c.high, c.low), c.externalId, c.kind, true);
        // The check and the execution have to agree on the code for each case.
        EXPECT_EQ(run(command, LogicCommand::MODE_CHECK), c.expected) << c.kind;
        EXPECT_EQ(run(command), c.expected) << c.kind;
    }
    LogicChallengeCommand posted;
    // This form has no target; a message and the flags are enough.
    posted.setMessage("fight?");
    posted.setFirstFlag(true);
    posted.setTwoVsTwo();
    EXPECT_EQ(run(posted), 0);

    // The target id travels as two fixed ints.
    LogicChallengeCommand wire;
    wire.setTarget(new LogicLong(1, 2), "x", 1, false);
    ByteStream out(32);
    wire.encode(out);
    LogicChallengeCommand empty;
    ByteStream bare(32);
    empty.encode(bare);
    // The length grows only by these nine bytes, so the other fields take the same room whether a
    // target is set or not.
    EXPECT_EQ(out.getLength() - bare.getLength(), 8 + 1); // the id and the external id's byte
    const uint8_t fixedId[8] = {0, 0, 0, 1, 0, 0, 0, 2};
    bool found = false;
    // The place of the id inside the message is left open. The bound at + 8 keeps the comparison
    // from reading past the end.
    for (int32_t at = 0; at + 8 <= out.getLength() && !found; ++at) {
        found = std::equal(fixedId, fixedId + 8, out.getByteArray() + at);
    }
    EXPECT_TRUE(found);
}

TEST_F(TutorialChallengeCommands, ChallengeTierScaledByTheArena)
{
    const LogicChallengeTable* set = LogicStaticData::getChallengeSet(0);
    ASSERT_NE(set, nullptr);
    // The claim names the challenge by this id, while the progress record is addressed by its
    // index, 0.
    const int32_t id = set->getChallenge(0)->m_id;
    const LogicChallengeDefData* definition = LogicStaticData::findChallengeDefinition(id);
    ASSERT_NE(definition, nullptr);
    LogicChallengeProgress* record = home->getChallengeProgress();
    LogicClaimChallengeRewardCommand claim;
    claim.setChallengeId(999999);
    EXPECT_EQ(run(claim), 3);
    claim.setChallengeId(id);
    const int32_t first = definition->getLevel(0)->m_value;
    // A first tier with a threshold of zero counts as reached from the start, so the refusal can
    // only be tested above it.
    if (first > 0) {
        EXPECT_EQ(run(claim), 4); // not reached
    }
    // addProgress takes a difference, so the current progress is subtracted to land exactly on the
    // threshold.
    record->addProgress(home.get(), 0, first - record->getProgress(0));
    const int32_t gold = avatar->getGold();
    EXPECT_EQ(run(claim), 0);
    // The table holds the base amount. The arena kept in the progress record scales it, so the
    // payout is compared with the scaled value.
    EXPECT_EQ(avatar->getGold() - gold,
              LogicStaticData::scaleByChestRewardMul(definition->getLevel(0)->m_rewardGold, record->getArena()));
    EXPECT_EQ(record->getClaimedTiers(0), 1);
    // Every tier reached is paid once; past the last one nothing is left.
    const int32_t last = definition->getLevel(definition->getTierCount() - 1)->m_value;
    record->addProgress(home.get(), 0, last - record->getProgress(0));
    // Tier 0 is paid already. All the others are reached at once, yet each claim pays one tier, so
    // it takes one run per tier.
    for (int32_t tier = 1; tier < definition->getTierCount(); ++tier) {
        EXPECT_EQ(run(claim), 0) << tier;
    }
    EXPECT_EQ(record->getClaimedTiers(0), definition->getTierCount());
    EXPECT_EQ(run(claim), 4);
}

TEST_F(TutorialChallengeCommands, AchievementTierOnceAndSurvivalRestart)
{
    const LogicAchievementTable* table = LogicStaticTables::getAchievementTable();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->getEntryCount(), 0);
    const LogicAchievementEntryData* entry = table->getEntry(0);
    const LogicAchievementData* definition = table->findDefinition(entry->m_achievementId);
    ASSERT_NE(definition, nullptr);
    LogicClaimAchievementRewardCommand claim;
    claim.setEntryId(-7);
    EXPECT_EQ(run(claim), 3);
    // The claim uses the entry's own id, not the id of the achievement that the entry refers to.
    claim.setEntryId(entry->m_id);
    LogicAchievementProgress* record = home->getAchievementProgress();
    record->setWord(entry->m_id, 0);
    const LogicAchievementTierData* tier = LogicStaticData::getAchievementTier(*definition, -1, 0);
    ASSERT_NE(tier, nullptr);
    // A threshold of zero would be met by the empty record, and the claim would not be refused.
    if (tier->m_value > 0) {
        EXPECT_EQ(run(claim), 4);
    }
    // Exactly the threshold, which has to be enough. The claim then counts one tier as taken, so
    // the second attempt gives 4.
    record->setWord(entry->m_id, static_cast<uint32_t>(tier->m_value));
    EXPECT_EQ(run(claim), 0);
    EXPECT_EQ(record->getClaimedTiers(entry->m_id), 1);
    EXPECT_EQ(run(claim), 4); // paid once

    LogicResetChallengeLosesCommand restart;
    LogicSurvivalProgress* survival = home->getSurvivalProgress();
    survival->setModeIndex(7); // no such mode
    EXPECT_EQ(run(restart), 4);
    survival->setModeIndex(0);
    // Without mode data or with a free entry there is no price to test, so this part is skipped.
    if (survival->getModeData() != nullptr && survival->getModeData()->m_joinCost > 0) {
        // One diamond below the price gives 3; the exact price passes and leaves none.
        avatar->setDiamonds(survival->getModeData()->m_joinCost - 1);
        EXPECT_EQ(run(restart), 3);
        avatar->setDiamonds(survival->getModeData()->m_joinCost);
        EXPECT_EQ(run(restart), 0);
        EXPECT_EQ(avatar->getDiamonds(), 0);
    }
}
