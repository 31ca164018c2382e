/*
 * Checks how a pending challenge becomes the current one, what this draws and uses up, and what
 * can hold it back. A test sets the pending id, calls the start and then reads the current id, the
 * card pools, the weight bonuses and the list of recent challenges. The start depends on the seed,
 * the owned cards and the bonuses, so these must be set before it. Once a challenge runs, tiers
 * that were reached but not claimed, or a blocked state, keep the next one waiting.
 */
#include "support/HomeFixture.h"

#include "foundation/data/tables/LogicCardPool.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/home/records/LogicChallengePools.h"
#include "logic/home/records/LogicChallengeProgress.h"

#include <gtest/gtest.h>

namespace {

class LogicChallengeRecord : public hometest::HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // The pools are drawn for this home, so it is given ten cards with ids 0 to 9.
        for (int32_t id = 0; id < 10; ++id) {
            auto* spell = new LogicSpell();
            spell->setDataId(id);
            ASSERT_TRUE(home->getSpellCollection()->addSpell(spell));
        }
    }
    LogicChallengeProgress& challenge() { return *home->getChallengeProgress(); }
};

} // namespace

TEST_F(LogicChallengeRecord, StartingDrawsThePoolsAndShrinksTheBonuses)
{
    // Without a pending challenge the start does nothing: the current id stays at -1 and no pools
    // exist.
    challenge().startPendingChallenge(home.get()); // nothing pending
    EXPECT_EQ(challenge().getCurrentChallenge(), -1);
    EXPECT_TRUE(challenge().getPools() == nullptr);

    for (int32_t unit = 0; unit < 10; ++unit) {
        // A bonus is one int with the unit in the upper 16 bits and the weight in the lower 16.
        // Unit 3, for instance, is stored as 3 << 16 with 45 added. Even units get 15 and odd ones
        // 45, to land on both sides of the limit of 20.
        challenge().getWeightBonuses().add((unit << 16) | (unit % 2 == 0 ? 15 : 45));
    }
    // Unit 99 is not among the owned cards, so its bonus must come through the start untouched and
    // still be last.
    challenge().getWeightBonuses().add((99 << 16) | 30);
    challenge().setPoolSeed(1234);
    challenge().setPendingChallenge(2);
    challenge().startPendingChallenge(home.get());
    EXPECT_EQ(challenge().getCurrentChallenge(), 2);
    EXPECT_EQ(challenge().getPendingChallenge(), -1);
    ASSERT_TRUE(challenge().getPools() != nullptr);
    const LogicCardPool* pool0 = challenge().getPools()->getPool(0);
    const LogicCardPool* pool1 = challenge().getPools()->getPool(1);
    // Both pools are read below, so a missing one has to end the test here.
    ASSERT_TRUE(pool0 != nullptr && pool1 != nullptr);
    // Challenge 2 has no enemy deck: side 1 copies side 0.
    ASSERT_EQ(pool1->getEntryCount(), pool0->getEntryCount());
    for (int32_t i = 0; i < pool0->getEntryCount(); ++i) {
        EXPECT_EQ(pool1->getUnitAt(i), pool0->getUnitAt(i));
    }
    EXPECT_EQ(avatarListener->named("challengeRecordChanged").size(), 1u);
    EXPECT_EQ(challenge().getRecentChallenges().get(0), 2);

    // Bonuses of drawn units: below 20 removed, else divided by 20.
    const LogicArrayList<int32_t>& bonuses = challenge().getWeightBonuses();
    for (int32_t unit = 0; unit < 10; ++unit) {
        int32_t found = -1;
        for (int32_t i = 0; i < bonuses.size(); ++i) {
            // Keeps the weight of the matching entry, or -1 when the unit has no entry left.
            found = (bonuses.get(i) >> 16) == unit ? bonuses.get(i) & 0xFFFF : found;
        }
        const int32_t original = unit % 2 == 0 ? 15 : 45;
        // A unit that was not drawn keeps its weight. For a drawn one, 15 is below 20 and is
        // removed, while 45 becomes 45 / 20, which is 2.
        const int32_t expected = !pool0->contains(unit) ? original : original < 20 ? -1 : original / 20;
        EXPECT_EQ(found, expected) << unit;
    }
    EXPECT_EQ(bonuses.get(bonuses.size() - 1), (99 << 16) | 30);

    // The same seed and home draw the same pools.
    hometest::OwnedHome twin(new LogicGameHome());
    // The twin gets the same avatar, cards, bonuses and seed, in the same order as the first home.
    // Any difference in these inputs could change the draw and make the comparison meaningless.
    twin->setAvatar(avatar.get());
    for (int32_t id = 0; id < 10; ++id) {
        auto* spell = new LogicSpell();
        spell->setDataId(id);
        ASSERT_TRUE(twin->getSpellCollection()->addSpell(spell));
    }
    for (int32_t unit = 0; unit < 10; ++unit) {
        twin->getChallengeProgress()->getWeightBonuses().add((unit << 16) | (unit % 2 == 0 ? 15 : 45));
    }
    twin->getChallengeProgress()->setPoolSeed(1234);
    twin->getChallengeProgress()->setPendingChallenge(2);
    twin->getChallengeProgress()->startPendingChallenge(twin.get());
    const LogicCardPool* twinPool = twin->getChallengeProgress()->getPools()->getPool(0);
    ASSERT_EQ(twinPool->getEntryCount(), pool0->getEntryCount());
    for (int32_t i = 0; i < pool0->getEntryCount(); ++i) {
        EXPECT_EQ(twinPool->getUnitAt(i), pool0->getUnitAt(i));
    }
}

// Blocker 0 means free to start, 1 means a tier is waiting to be claimed and 2 means the blocked
// state is set.
TEST_F(LogicChallengeRecord, UnclaimedTiersAndTheBlockedStateHoldTheNextStart)
{
    challenge().setPendingChallenge(1);
    challenge().startPendingChallenge(home.get());
    ASSERT_EQ(challenge().getCurrentChallenge(), 1);
    EXPECT_EQ(challenge().getStartBlocker(), 0);
    challenge().addProgress(home.get(), 0, 1); // tier 0 of definition 1 reached
    EXPECT_EQ(challenge().getStartBlocker(), 1);
    challenge().setPendingChallenge(3);
    // The start is refused without an error, so only the unchanged current id shows that challenge
    // 3 was held back.
    challenge().startPendingChallenge(home.get());
    EXPECT_EQ(challenge().getCurrentChallenge(), 1);
    challenge().addClaimedTiers(0, 1);
    EXPECT_EQ(challenge().getClaimedTiers(0), 1);
    // Claiming a tier does not use up the progress; both numbers are kept side by side.
    EXPECT_EQ(challenge().getProgress(0), 1);
    EXPECT_EQ(challenge().getStartBlocker(), 0);
    challenge().setBlockedState(5);
    EXPECT_EQ(challenge().getStartBlocker(), 2);
    // -1 clears the state again; otherwise the starts below would be held back.
    challenge().setBlockedState(-1);

    // The recent list keeps the four newest, newest first.
    for (int32_t id : {3, 4, 1, 2}) {
        // Replaces the id that was left pending by the refused start. After the four starts the
        // list reads 2, 1, 4, 3, and the very first start of challenge 1 has dropped out.
        challenge().setPendingChallenge(id);
        challenge().startPendingChallenge(home.get());
    }
    const LogicArrayList<int32_t>& recent = challenge().getRecentChallenges();
    ASSERT_EQ(recent.size(), 4);
    EXPECT_EQ(recent.get(0), 2);
    EXPECT_EQ(recent.get(3), 3);

    // Adding more tries than fit stops at the maximum instead of going past it.
    challenge().addTries(25);
    EXPECT_EQ(challenge().getTries(), challenge().getMaxTries());
    // Puts the record back to its empty state, with no current challenge and a maximum of 10
    // tries.
    challenge().destroy();
    EXPECT_EQ(challenge().getCurrentChallenge(), -1);
    EXPECT_EQ(challenge().getMaxTries(), 10);
}
