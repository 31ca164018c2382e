#include "battle/match/MatchUnitList.h"
#include "battle/modes/ChallengeBlastBombs.h"
#include "battle/objects/GameObject.h"
#include "physics/common/b2StateStream.h"
#include "support/ModeBattle.h"

#include <gtest/gtest.h>

namespace {

using BlastBombsBattle = battletest::ModeBattle;

TEST(BlastBombsRules, ManaHalfAgainAndMeterOwnThreshold)
{
    kv::BattleConfig::resetDefaults(); // AddPerTick 4, ExtraAddPerTick 4
    kv::Match match;
    kv::Challenge* challenge = kv::createChallenge(1);
    EXPECT_EQ(challenge->getMode(), 1);
    challenge->setup(match, 30);
    EXPECT_EQ(match.manaPerTick, 6); // no profile bonus
    EXPECT_EQ(match.extraManaPerTick, 4);
    EXPECT_TRUE(challenge->keepsCardSelected());
    match.settings.meterItemOverride = 9;
    challenge->setupScores(match, -1, 10, 777);
    EXPECT_EQ(match.meterThreshold, 777);
    EXPECT_EQ(match.meterProgress, 0);
    EXPECT_EQ(match.meterItem, 9);
    delete challenge;
}

// The meter rule alone, on a bare match: thresholds 1000 (4 a tick, full
// after 250 ticks) and 100 (0 a tick), the item after a full meter by the
// override (13 draws 8 or 13) and by a crowded field (3).
TEST(BlastBombsRules, MeterFillsAndPicksTheNextItem)
{
    struct Case {
        int32_t threshold;
        int32_t override;
        int crowd;
        int32_t fullAfter; // -1 never
    };
    const Case cases[] = {{1000, 5, 0, 250}, {100, 5, 0, -1}, {1000, 13, 0, 250}, {1000, 5, 15, 250}};
    for (const Case& c : cases) {
        kv::Match match;
        match.units = new kv::MatchUnitList();
        match.units->create();
        std::vector<kv::GameObject> crowd(static_cast<size_t>(c.crowd));
        for (kv::GameObject& o : crowd) {
            match.units->units().push_back(&o);
        }
        match.random.setSeed(3);
        kv::ChallengeBlastBombs mode;
        mode.setup(match, -1);
        match.settings.meterItemOverride = c.override;
        match.meterThreshold = c.threshold;
        match.meterProgress = 0;
        int32_t fullAt = -1;
        for (int t = 1; t <= 300 && fullAt < 0; ++t) {
            mode.tick(match);
            if (match.meterProgress >= c.threshold) {
                fullAt = t;
            }
        }
        EXPECT_EQ(fullAt, c.fullAfter) << c.threshold;
        if (fullAt < 0) {
            match.units->units().clear();
            delete match.units;
            match.units = nullptr;
            continue;
        }
        // The match's own meter step grants after 180 ticks full; the rule
        // then empties the meter and picks the next item in the same tick.
        kv::BattleRandom expected = match.random;
        for (int t = 0; t < 179; ++t) {
            match.meterProgress += 1;
            mode.tick(match);
        }
        EXPECT_EQ(match.meterProgress, c.threshold + 179);
        match.meterProgress = kv::Match::METER_SPENT;
        mode.tick(match);
        EXPECT_EQ(match.meterProgress, 0);
        EXPECT_EQ(mode.meterTimer(), 0);
        if (c.crowd > 14) {
            EXPECT_EQ(match.meterItem, 3);
        } else if (c.override == 13) {
            EXPECT_EQ(match.meterItem, expected.next() % 2u == 0 ? 8 : 13);
        } else {
            EXPECT_EQ(match.meterItem, c.override);
        }
        match.units->units().clear();
        delete match.units;
        match.units = nullptr;
    }
}

TEST(BlastBombsRules, StateRoundTrip)
{
    kv::Match match;
    kv::ChallengeBlastBombs a;
    a.setup(match, -1);
    match.meterThreshold = 1000;
    match.meterProgress = 1000;
    for (int t = 0; t < 37; ++t) {
        a.tick(match);
    }
    uint8_t bytes[16] = {};
    b2StateStream out(bytes, sizeof bytes);
    a.writeState(out);
    ASSERT_EQ(out.GetPosition(), 4);
    EXPECT_EQ(bytes[3], 37);
    kv::ChallengeBlastBombs b;
    b.setup(match, -1);
    b2StateStream in(static_cast<const uint8_t*>(bytes), out.GetPosition());
    b.readState(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(b.meterTimer(), 37);
}

// A blast-bombs battle of the sample data, the human slinging and the
// meter granting its items. Changes on purpose only.
TEST_F(BlastBombsBattle, ScriptedBattleDigest)
{
    ASSERT_EQ(prepare(0, 11, 4, 5), kv::Match::PREPARE_OK);
    ASSERT_EQ(match.challenge->getMode(), 1);
    EXPECT_EQ(screen.count("introCards"), 2);
    const uint64_t digest = play(3000);
    EXPECT_GT(humanPlays, 5);
    ASSERT_NE(screen.first("intro"), nullptr);
    EXPECT_EQ(screen.first("intro")->tick, 300);
    EXPECT_GE(match.stats.itemsGranted[5], 1);
    EXPECT_EQ(digest, 10810241761926421163ull);
}

} // namespace
