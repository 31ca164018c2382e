/*
 * Exercises the queue that brings in the rest of a squad after its first unit, and the fixed-point
 * launch math behind it. The fixture loads its own unit rules and attaches a recorder as the
 * match's unit system, so a spawn shows up as an entry in units.created. The queue tests enqueue a
 * launch, step processQueue and compare what was recorded, while the math tests call static
 * functions without a match. Positions and speeds are 16.16 fixed point, with 65536 as 1.0. The
 * snapshot and digest tests pin the record layout and the spawn order.
 */
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompLaser.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/common/FixedConvert.h"
#include "battle/match/SquadSpawner.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "foundation/util/Fnv1a.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "support/RecordingUnitSystem.h"
#include "MatchFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Spawn blocks: 1 three at once, 2 three 11 ticks apart, 3 four raised and
// lowered, 4 a plain pair, 5 random turns and heights, 6 re-aimed, 7 a
// single unit, 8 brings three of type 6.
const char* const kSquadRules = R"({"Units": [{},
  {"Spawn": {"Count": 3, "Interval": 0}},
  {"Spawn": {"Count": 3, "Interval": 10}},
  {"Spawn": {"Count": 4, "Interval": 0, "RandomPos": 2}},
  {"Spawn": {"Count": 2, "Interval": 3}},
  {"Spawn": {"Count": 3, "Interval": 2, "RandomDir": 13107, "RandomPos": 65536}},
  {"Spawn": {"Count": 4, "Interval": 1, "RandomDir": 1}},
  {"Spawn": {"Count": 1}},
  {"Spawn": {"Count": 3, "Interval": 1, "Unit": 6}}
]})";

// 9.8 * 65536 is 642252.8, with the fraction dropped.
constexpr int32_t kGravityY = -642252;  // -9.8

class Squads : public matchtest::MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        const std::string text = kSquadRules;
        ASSERT_TRUE(kv::BattleConfig::load(text.data(), static_cast<int32_t>(text.size())));
        match.setUnitSystem(&units);
        ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    }
    void TearDown() override
    {
        MatchTest::TearDown();
        // The recorder belongs to this fixture and is destroyed before the inherited match, so the
        // match must not keep the pointer.
        match.setUnitSystem(nullptr);
        // The rules were loaded through a static call into shared configuration; without the reset
        // they would carry over into later tests in the same process.
        kv::BattleConfig::resetDefaults();
    }
    // Launches from (1.0, 2.0) at (5.0, 10.0) and level 3. The launch stands for the squad's first
    // unit, which the queue does not create, so a Count of 3 records two units.
    void drop(int type, int side = 0)
    {
        match.groupSpawns.enqueue(side, type, 3, 65536, 131072, 327680, 655360, kv::SquadLanding{400000, 500000});
    }
    // Queue steps until the queue empties (at most n); the step of each spawn.
    std::vector<int> steps(int n)
    {
        std::vector<int> at;
        for (int i = 0; i < n && !match.groupSpawns.queue().empty(); ++i) {
            // Comparing the size around the call adds the step index once per unit, so two spawns
            // in one step would list that index twice.
            const size_t before = units.created.size();
            match.groupSpawns.processQueue(match);
            for (size_t k = before; k < units.created.size(); ++k) {
                at.push_back(i);
            }
        }
        return at;
    }

    battletest::RecordingUnitSystem units;
};

TEST_F(Squads, FollowUpsComeIntervalPlusOneStepsApartAndTheRecordGoesWithTheLast)
{
    struct Case {
        int type;
        std::vector<int> steps;
    };
    // Expected steps follow from Interval + 1: interval 0 gives 0 and 1, interval 10 gives 10 and
    // then 10 + 11 = 21. A Count of 2 leaves one follow-up, at step 3 for interval 3, and a Count
    // of 1 leaves none.
    const Case cases[] = {{1, {0, 1}}, {2, {10, 21}}, {4, {3}}, {7, {}}};
    for (const Case& c : cases) {
        units.created.clear();
        drop(c.type);
        EXPECT_EQ(steps(100), c.steps) << c.type;
        EXPECT_TRUE(match.groupSpawns.queue().empty()) << c.type;
    }
    drop(8);
    ASSERT_EQ(match.groupSpawns.queue().size(), 1u);
    // The rule's Unit entry replaces the dropped type 8, and the first unit is already taken off
    // the 3.
    EXPECT_EQ(match.groupSpawns.queue()[0].unitType, 6);
    EXPECT_EQ(match.groupSpawns.queue()[0].remaining, 2);
}

TEST_F(Squads, PlainSquadsRepeatTheLaunchAndRandomPosTwoAlternatesHalfAMetre)
{
    drop(1);
    steps(10);
    ASSERT_EQ(units.created.size(), 2u);
    for (const auto& c : units.created) {
        EXPECT_EQ(c.x, 65536);
        EXPECT_EQ(c.y, 131072);
        EXPECT_EQ(c.vx, 327680);
        EXPECT_EQ(c.vy, 655360);
        EXPECT_EQ(c.unitType, 1);
        EXPECT_EQ(c.level, 3);
    }
    units.created.clear();
    drop(3);
    steps(10);
    ASSERT_EQ(units.created.size(), 3u);
    // A RandomPos of 2 draws no random height: follow-ups alternate by 32768, half a metre,
    // starting with the raised one.
    EXPECT_EQ(units.created[0].y, 131072 + 32768);
    EXPECT_EQ(units.created[1].y, 131072 - 32768);
    EXPECT_EQ(units.created[2].y, 131072 + 32768);
}

TEST_F(Squads, RandomTurnsAndHeightsDrawFromTheMatchGeneratorDirectionFirst)
{
    // The copy has to be taken before the drop, so that it replays the same draws the queue is
    // about to make.
    kv::BattleRandom copy = match.random;
    drop(5);
    steps(20);
    ASSERT_EQ(units.created.size(), 2u);
    for (const auto& c : units.created) {
        int32_t vx = 327680;
        int32_t vy = 655360;
        // Subtracting half the range centres the turn on the launch direction: 13107 raw is 0.2
        // radians, so about 0.1 to either side. This draw must come before the height draw, or
        // both values would be swapped against the queue's.
        kv::rotateVelocity(vx, vy, static_cast<int32_t>(copy.rand(13107)) - 13107 / 2);
        const int32_t y = 131072 + static_cast<int32_t>(copy.rand(65536)) - 32768;
        EXPECT_EQ(c.vx, vx);
        EXPECT_EQ(c.vy, vy);
        EXPECT_EQ(c.y, y);
    }
    // Equal next values show that the queue made no draws beyond the two per unit.
    EXPECT_EQ(match.random.next(), copy.next());
}

TEST(SquadMath, RotateVelocityKeepsTheLengthAndTurnsByTheOffset)
{
    int32_t vx = 655360;
    int32_t vy = 0;
    // Angles are 16.16 radians: pi / 2 * 65536 rounds to 102944. The tolerance of 200 raw is about
    // 0.003.
    kv::rotateVelocity(vx, vy, 102944);  // a quarter turn
    EXPECT_NEAR(vx, 0, 200);
    EXPECT_NEAR(vy, 655360, 200);
    vx = 0;
    vy = 0;
    kv::rotateVelocity(vx, vy, 12345);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
}

TEST(SquadMath, RiseSpeedMatchesTheStepwiseRiseAndZeroGravityFallsBack)
{
    EXPECT_EQ(kv::SquadSpawner::riseSpeed(kGravityY, 0), 0);
    EXPECT_EQ(kv::SquadSpawner::riseSpeed(kGravityY, -65536), 0);
    EXPECT_EQ(kv::SquadSpawner::riseSpeed(0, 65536), 0);
    // 60 |g'| (0.5 + sqrt(0.25 + 2 h / |g'|)) with g' = 177 raw per tick squared.
    const int32_t v = kv::SquadSpawner::riseSpeed(kGravityY, 8 * 65536);
    // For a rise of 8.0 this comes to about 12.55, a little above the continuous sqrt(2 * 9.8 * 8)
    // = 12.52, because the rise is made in whole ticks.
    EXPECT_NEAR(v / 65536.0, 60.0 * 177 / 65536.0 * (0.5 + std::sqrt(0.25 + 2.0 * 8.0 / (177 / 65536.0))), 0.05);

    const kv::SquadLaunch launch{65536, 131072, 327680, 655360};
    // With zero gravity no rise speed can be worked out, so the launch comes back unchanged.
    const kv::SquadLaunch same = kv::SquadSpawner::reaim(0, 0, 0, launch, kv::SquadLanding{400000, 500000});
    EXPECT_EQ(same.x, launch.x);
    EXPECT_EQ(same.y, launch.y);
    EXPECT_EQ(same.vx, launch.vx);
    EXPECT_EQ(same.vy, launch.vy);
}

TEST(SquadMath, ReaimRaisesByTheOffsetMirrorsForSideOneAndClampsTheIndex)
{
    const kv::SquadLaunch launch{-720896, 131072, 327680, 655360};
    const kv::SquadLanding landing{0, 393216};
    const kv::SquadLaunch a = kv::SquadSpawner::reaim(kGravityY, 0, 1, launch, landing);
    EXPECT_EQ(a.x, launch.x);
    EXPECT_EQ(a.y, launch.y + 191676);
    // The rise is measured from the launch height before the offset: 393216 - 131072 is 262144, or
    // 4.0.
    EXPECT_EQ(a.vy, kv::SquadSpawner::riseSpeed(kGravityY, landing.apexY - launch.y));
    EXPECT_EQ(a.vx & 3, 0);
    EXPECT_GT(a.vx, 0);
    const kv::SquadLaunch b = kv::SquadSpawner::reaim(kGravityY, 1, 1, launch, landing);
    EXPECT_LT(b.vx, a.vx);  // side 1 lands on the other side of the first unit
    // Indices past either end still give a fixed offset instead of reading outside the squad's 16
    // places.
    EXPECT_EQ(kv::SquadSpawner::reaim(kGravityY, 0, 40, launch, landing).y, launch.y + 221160);
    EXPECT_EQ(kv::SquadSpawner::reaim(kGravityY, 0, -3, launch, landing).y, launch.y - 182424);
    EXPECT_EQ(kv::SquadSpawner::maxSquadSize(), 16);
}

TEST(SquadMath, LandingPredictionStopsAtTheFloorOrTheTimeLimit)
{
    // Falling from 1.0 onto a floor at 0.9: the first step ends below it.
    const kv::SquadLanding first =
        kv::SquadSpawner::predictLanding(0, 65536, 65536, -655360, 0, kGravityY, 0, 65536, 327680, 58982);
    // 2184 is 65536 / 30 rounded down, one step of a thirtieth of a second, so a speed of 1.0
    // moves x by 2184 raw.
    EXPECT_EQ(first.x, (65536 * 2184) >> 16);
    EXPECT_LT(first.apexY, 65536);
    EXPECT_GT(first.apexY, -655360);
    // No time: the start x and the lowest apex.
    const kv::SquadLanding none = kv::SquadSpawner::predictLanding(12345, 0, 65536, 0, 0, kGravityY, 0, 65536, 0, 0);
    EXPECT_EQ(none.x, 12345);
    EXPECT_EQ(none.apexY, -655360);
    // A damping that cancels the step's divisor is taken as none.
    const kv::SquadLanding odd =
        kv::SquadSpawner::predictLanding(0, 0, 65536, 65536, 0, 0, -1966560, 65536, 65536, -100 * 65536);
    // -1966560 * 2184 / 65536 is just above -65536 and rounds down to it, which would make the
    // divisor 1.0 - 1.0 = 0. One second then runs as 30 undamped steps, with the floor at -100 out
    // of reach.
    EXPECT_EQ(odd.x, 30 * ((65536 * 2184) >> 16));
}

TEST_F(Squads, SnapshotRestoresTwoSquadsWordForWordAndTheSameSpawns)
{
    drop(2);
    drop(6, 1);
    // Neither squad spawns in this first step, as their intervals are 10 and 1. A squad with
    // interval 0 would leave an entry in the straight run that the replay lacks.
    match.groupSpawns.processQueue(match);
    uint8_t buffer[256];
    b2StateStream out(buffer, sizeof(buffer));
    match.groupSpawns.writeState(out);
    // A four-byte count followed by 44 bytes for each record.
    ASSERT_EQ(out.GetPosition(), 4 + 2 * 44);
    const std::vector<kv::SquadSpawn> before = match.groupSpawns.queue();
    steps(40);
    const std::vector<battletest::RecordingUnitSystem::Created> straight = units.created;

    match.groupSpawns.stop(match);
    units.created.clear();
    b2StateStream in(static_cast<const uint8_t*>(buffer), out.GetPosition());
    ASSERT_TRUE(match.groupSpawns.readState(in));
    ASSERT_EQ(match.groupSpawns.queue().size(), 2u);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(std::memcmp(&match.groupSpawns.queue()[i], &before[i], sizeof(kv::SquadSpawn)), 0);
    }
    // The match generator is not rewound between the two runs, so only squads that draw nothing
    // from it can be compared this way; type 5 would not fit here.
    steps(40);
    ASSERT_EQ(units.created.size(), straight.size());
    for (size_t i = 0; i < straight.size(); ++i) {
        EXPECT_EQ(units.created[i].x, straight[i].x);
        EXPECT_EQ(units.created[i].vx, straight[i].vx);
        EXPECT_EQ(units.created[i].y, straight[i].y);
    }

    // A count that promises more records than the bytes hold reads nothing.
    match.groupSpawns.stop(match);
    // The first four bytes, high byte first, read as a count of 3, which needs 132 bytes while
    // only four are left.
    uint8_t shortRecord[8] = {0, 0, 0, 3, 0, 0, 0, 0};
    b2StateStream bad(static_cast<const uint8_t*>(shortRecord), sizeof(shortRecord));
    EXPECT_FALSE(match.groupSpawns.readState(bad));
    EXPECT_TRUE(match.groupSpawns.queue().empty());
}

TEST_F(Squads, SquadQueueDigest)
{
    // Drops of every kind on both sides, stepped through the match tick.
    const int types[] = {1, 2, 3, 5, 6, 8, 4};
    Fnv1a64 h;
    for (int t = 0; t < 200; ++t) {
        // Drops come 9 ticks apart while a type 2 squad needs 22 steps, so several squads share
        // the queue. Multiples of 9 alternate between even and odd, which makes t & 1 switch
        // sides.
        if (t % 9 == 0) {
            match.groupSpawns.enqueue(t & 1, types[(t / 9) % 7], 2 + t % 5, 65536 * (t % 13) - 400000, 100000 + t * 97,
                                      300000 - t * 1000, 600000 + t * 311, kv::SquadLanding{t * 4000, 200000 + t});
        }
        match.groupSpawns.processQueue(match);
    }
    for (const auto& c : units.created) {
        for (int32_t w : {c.side, c.unitType, c.level, c.x, c.y, c.vx, c.vy}) {
            h.addInt32(w);
        }
    }
    // One round of the seven types gives 2 + 2 + 3 + 2 + 3 + 2 + 1 = 15 follow-ups, so three
    // rounds give 45. The type 1 drop at tick 189 adds 2, and the type 2 drop at 198 is still
    // waiting when the loop ends.
    EXPECT_EQ(units.created.size(), 47u);
    EXPECT_EQ(h.value(), 18355734710597498492u);
}

} // namespace
