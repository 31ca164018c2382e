/*
 * Checks the view of the player's home that a battle reads: challenge tier, owned cards and arena.
 * Each test wraps the fixture's home in a LogicBattleHome, changes or fills the home, and compares
 * the answers. A missing home and bad indexes must give fixed defaults.
 */
#include "support/HomeFixture.h"
#include "support/ScriptedHome.h"

#include "logic/battle/LogicBattleHome.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/home/records/LogicChallengeProgress.h"

#include <gtest/gtest.h>

namespace {

class BattleHomeSeam : public hometest::HomeTest {};

// The battle asks the home for the player's challenge tier: wins of the
// challenge progress against the sample challenge 1's thresholds (1, 2, 3).
TEST_F(BattleHomeSeam, ChallengeTierFollowsTheHomesProgress)
{
    const LogicBattleHome seam(home.get());
    // Pairs of total wins and expected tier: no wins give -1, one win reaches tier 0, and 40 wins
    // stay at the last tier, 2.
    const int32_t cases[][2] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {40, 2}};
    int32_t wins = 0;
    for (const auto& c : cases) {
        // Progress is added, not set, so only the difference is passed: going from 3 to 40 adds
        // 37.
        home->getChallengeProgress()->addProgress(home.get(), 0, c[0] - wins);
        wins = c[0];
        EXPECT_EQ(home->getChallengeDifficulty(1), c[1]) << wins;
        EXPECT_EQ(seam.getChallengeDifficulty(1), c[1]) << wins;
    }
    EXPECT_EQ(seam.getChallengeDifficulty(99), -1);
    const LogicBattleHome none(nullptr);
    EXPECT_EQ(none.getChallengeDifficulty(1), -1);
    EXPECT_EQ(none.getCurrentArena(), 0);
    EXPECT_EQ(none.getOwnedCardCount(), 0);
}

TEST_F(BattleHomeSeam, OwnedCardsAndArenaComeFromTheHome)
{
    ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
    const LogicBattleHome seam(home.get());
    const LogicSpellCollection* collection = home->getSpellCollection();
    // Without a card the loop below would pass without checking anything.
    ASSERT_GT(collection->getSpellCount(), 0);
    ASSERT_EQ(seam.getOwnedCardCount(), collection->getSpellCount());
    for (int32_t i = 0; i < collection->getSpellCount(); ++i) {
        EXPECT_EQ(seam.getOwnedCard(i).unitType, collection->getSpellAt(i)->getDataId());
        EXPECT_EQ(seam.getOwnedCard(i).level, collection->getSpellAt(i)->getLevel());
    }
    // One step outside either end of the list gives a card with type -1.
    EXPECT_EQ(seam.getOwnedCard(-1).unitType, -1);
    EXPECT_EQ(seam.getOwnedCard(collection->getSpellCount()).unitType, -1);
    EXPECT_EQ(seam.getCurrentArena(), avatar->getArena());
}

} // namespace
