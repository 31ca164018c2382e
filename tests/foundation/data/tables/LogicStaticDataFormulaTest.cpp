// The formulas over the static tables: resource costs, arenas by score,
// chest thresholds and speed-ups, season resets, clan chest levels and
// achievement tiers.
#include "support/StaticDataFixture.h"

#include "foundation/data/tables/LogicAchievementData.h"
#include "foundation/data/tables/LogicStaticData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace statictest;

namespace {

// Holds the full sample for formulas whose expected numbers follow from the sample's own points
// and thresholds.
class LogicStaticDataFormulas : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no formula is judged on
    // tables that did not load, and the load error is printed as the reason.
    void SetUp() override { ASSERT_TRUE(loadSample()) << LogicStaticData::getLoadError(); }
    // The tables sit behind static functions and outlive the test object. Without this a later
    // test could pass on rules left over from an earlier one.
    void TearDown() override { LogicStaticData::unload(); }
};

// Loads nothing by itself: a test brings its own cost points or arenas through the helpers below
// and has to check their result before it asks a formula.
class LogicStaticDataFormulaFixture : public ::testing::Test {
protected:
    void TearDown() override { LogicStaticData::unload(); }

    // Resource cost points for 1, 10, ... 1000000; the last span wraps when
    // multiplied, as 32-bit arithmetic does.
    static bool loadCosts(const int32_t (&costs)[7])
    {
        // Runs parallel to costs: position i names the price of 10 to the power i, so the order
        // must stay. The parameter is a reference to an array of exactly 7, so a list of another
        // length does not compile.
        static const char* const keys[7] = {"ResourceDiamondCost1",     "ResourceDiamondCost10",
                                            "ResourceDiamondCost100",   "ResourceDiamondCost1000",
                                            "ResourceDiamondCost10000", "ResourceDiamondCost100000",
                                            "ResourceDiamondCost1000000"};
        Json::Value settings = minimalSettings();
        for (int i = 0; i < 7; ++i) {
            settings["Globals"]["Resources"][keys[i]] = costs[i];
        }
        // DigestOfTheFormulas reads this 5 back, which shows that the settings built here are the
        // ones in force.
        settings["Globals"]["Resources"]["ResourceMaxPurchaseSize"] = 5;
        return loadSettings(settings);
    }

    // 22 arenas with the given points (the sample's first arena as template).
    static bool loadArenaPoints(const int32_t (&points)[22])
    {
        Json::Value settings = minimalSettings();
        // Taken by value, because the parsed document is a temporary that is gone after this
        // statement.
        const Json::Value arena = parse(sample().settings)["Meta"]["ArenaLevels"][0];
        for (int i = 0; i < 22; ++i) {
            // Each arena starts from a fresh copy, so they differ in their points alone, and the
            // order of appending gives the arena its index.
            Json::Value element = arena;
            element["NeededPoints"] = points[i];
            settings["Meta"]["ArenaLevels"].append(element);
        }
        return loadSettings(settings);
    }
};

// Builds the record by hand, without any table. The gold is twice the value, so a lookup test can
// tell that both fields come from the same tier.
LogicAchievementData achievement(std::initializer_list<int32_t> values)
{
    LogicAchievementData data;
    for (int32_t value : values) {
        LogicAchievementTierData tier;
        tier.m_value = value;
        tier.m_rewardGold = value * 2;
        data.m_tiers.push_back(tier);
    }
    return data;
}

} // namespace

// Amounts 1 to 9 all cost the first point; from 10 on the price is interpolated and rounded to the
// nearest whole. Between 10 and 100 it rises by 7 over 90: 16 gives 3 + 7 * 6 / 90 = 3.47, so 3,
// and 17 gives 3.54, so 4. In the same way 1010 gives 60 + 440 * 10 / 9000 = 60.49, so 60, while
// 1011 gives 61.
TEST_F(LogicStaticDataFormulas, ResourceDiamondCostInterpolatesBetweenPoints)
{
    // Sample points: 1, 3, 10, 60, 500, 4500, 40000.
    const int32_t cases[][2] = {
        {INT32_MIN, 0}, {-5, 0}, {0, 0},      {1, 1},        {5, 1},       {9, 1},       {10, 3},
        {16, 3},        {17, 4}, {99, 10},    {100, 10},     {999, 60},    {1000, 60},   {1010, 60},
        {1011, 61},     {9999, 500}, {10000, 500}, {99999, 4500}, {100000, 4500}, {1000000, 40000},
        // The top span times the step leaves 32 bits: worked in 64 bits.
        {INT32_MAX, 84706853},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogicStaticData::getResourceDiamondCost(c[0]), c[1]) << c[0];
    }
    // Below 10 there is no interpolation, which would have made 5 cost 2 after rounding.
    EXPECT_EQ(LogicStaticData::getResourceDiamondCost(5), LogicStaticData::getResourceDiamondCost(1));
    // An amount that lies on a point returns the table's field unchanged.
    EXPECT_EQ(LogicStaticData::getResourceDiamondCost(10), LogicStaticData::getGlobals()->m_resourceDiamondCost10);
}

// The inverse of getResourceDiamondCost: it answers the largest amount with exactly that price, or
// 0 if there is none. Cost 2 has no amount, since 9 costs 1 and 10 already costs 3. In the top
// span the price moves in steps of 100 amounts, so 4500 lasts up to 100099 and 100100 jumps to
// 4504.
TEST_F(LogicStaticDataFormulas, ResourceAmountForDiamondsTakesTheTopOfTheFirstFittingBlock)
{
    const int32_t cases[][2] = {
        {1, 9},
        {3, 16},
        // Block 0 ends at a cost of 60, so 60 is looked up in block 1000.
        {60, 1010},
        {61, 1030},
        {100, 1828},
        {4500, 100099},
        {40000, 1000099},
        // No amount costs 2 or 100000: every block is searched in vain.
        {2, 0},
        {100000, 0},
        {0, 0},
        {-1, 0},
        {100001, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogicStaticData::getResourceAmountForDiamonds(c[0]), c[1]) << c[0];
    }
    // Both sides of the edge are priced: the answer costs exactly the diamonds asked for, and one
    // more unit costs something else. For 3 these are 16 and 17.
    for (int32_t diamonds : {1, 3, 60, 61, 100, 4500, 40000}) {
        const int32_t amount = LogicStaticData::getResourceAmountForDiamonds(diamonds);
        EXPECT_EQ(LogicStaticData::getResourceDiamondCost(amount), diamonds);
        EXPECT_NE(LogicStaticData::getResourceDiamondCost(amount + 1), diamonds);
    }
}

TEST_F(LogicStaticDataFormulas, ResourceAmountForDiamondsAnswersEveryCountAsTheBlockSearch)
{
    // Every amount priced once: the last amount of each price, the answer of
    // the block search while prices never fall.
    constexpr int32_t kEnd = 10000000;
    // Indexed by price, hence one slot more than the highest price of 100000. A slot left at 0
    // means that no amount has this price, which is also the answer expected for it.
    std::vector<int32_t> last(100001, 0);
    for (int32_t amount = 1; amount < kEnd; ++amount) {
        const int32_t price = LogicStaticData::getResourceDiamondCost(amount);
        // Leaves the loop before the index can pass the end of the vector. With the sample points
        // this happens near an amount of 2.5 million, well before kEnd.
        if (price > 100000) {
            break;
        }
        // Amounts come in rising order, so a later one with the same price overwrites the earlier
        // and the largest stays.
        last[price] = amount;
    }
    // ASSERT rather than EXPECT, so a broken formula stops at the first wrong price instead of
    // printing up to 100000 failures.
    for (int32_t diamonds = 1; diamonds <= 100000; ++diamonds) {
        ASSERT_EQ(LogicStaticData::getResourceAmountForDiamonds(diamonds), last[diamonds]) << diamonds;
    }
    // The search itself on counts that stop early and on ones no amount costs.
    for (int32_t diamonds : {1, 3, 60, 61, 4500, 4501, 40000, 2, 100000}) {
        EXPECT_EQ(LogicStaticData::getResourceAmountForDiamonds(diamonds),
                  LogicStaticData::scanResourceAmountForDiamonds(diamonds))
            << diamonds;
    }
}

// getResourceAmountForDiamonds has to agree with scanResourceAmountForDiamonds for rising, flat
// and falling prices alike. The scan is the reference here, so no expected amounts are written
// down.
TEST_F(LogicStaticDataFormulaFixture, ResourceAmountForDiamondsFollowsTheSearchForAnyCostPoints)
{
    const int32_t rules[][7] = {
        {1, 3, 10, 60, 500, 4500, 40000}, // ascending
        {5, 5, 5, 5, 5, 5, 5},            // flat: every block is passed over
        {1, 2, 3, 4, 5, 6, 7},            // the top price stays under every count
        {9, 3, 10, 60, 500, 4500, 40000}, // falling once: the search itself
        {900, 800, 70, 60, 50, 4, 3},
    };
    for (const auto& costs : rules) {
        // Each pass loads over the tables of the pass before, so the answers must follow the new
        // points and not anything kept from the old ones.
        ASSERT_TRUE(loadCosts(costs));
        for (int32_t diamonds : {1, 3, 4, 5, 7, 9, 60, 70, 800, 900, 4500, 40000}) {
            EXPECT_EQ(LogicStaticData::getResourceAmountForDiamonds(diamonds),
                      LogicStaticData::scanResourceAmountForDiamonds(diamonds))
                << costs[0] << " " << costs[1] << " d " << diamonds;
        }
    }
}

// Arena 0 is the floor, so even INT32_MIN gives 0. A score equal to the needed points counts as
// reached: 359 stays in arena 0 and 360 is in arena 1. With ascending points getArenaBelowScore is
// one lower, and -1 stands for no arena below.
TEST_F(LogicStaticDataFormulas, ArenaForScoreCountsReachedArenas)
{
    // Sample points: 0, 360, 640, ... 9760.
    const int32_t cases[][3] = {
        {INT32_MIN, 0, -1}, {-1, 0, -1}, {0, 0, -1},    {359, 0, -1},      {360, 1, 0},
        {639, 1, 0},        {640, 2, 1}, {9759, 20, 19}, {9760, 21, 20}, {INT32_MAX, 21, 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogicStaticData::getArenaForScore(c[0]), c[1]) << c[0];
        EXPECT_EQ(LogicStaticData::getArenaBelowScore(c[0]), c[2]) << c[0];
    }
}

// Arena 1 needs 100 points but arenas 2 and 3 only 50 and 60, so the two lookups part ways. At 70
// getArenaForScore stops at the unreached arena 1 and stays at 0, while getArenaBelowScore already
// answers 1. At 100 the first passes arenas 1, 2 and 3 at once and gives 3, and the second still
// gives 1.
TEST_F(LogicStaticDataFormulaFixture, ArenaBelowScoreFollowsItsRuleForUnorderedPoints)
{
    const int32_t points[22] = {0,    100,  50,   60,    4000,  5000,  6000,  7000,  8000,  9000,  10000,
                                11000, 12000, 13000, 14000, 15000, 16000, 17000, 18000, 19000, 20000, 21000};
    ASSERT_TRUE(loadArenaPoints(points)) << LogicStaticData::getLoadError();
    const int32_t cases[][3] = {
        {49, 0, -1}, {50, 0, 1},  {70, 0, 1},    {99, 0, 1},     {100, 3, 1},
        {999, 3, 1}, {5000, 5, 4}, {21000, 21, 20}, {99999, 21, 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogicStaticData::getArenaForScore(c[0]), c[1]) << c[0];
        EXPECT_EQ(LogicStaticData::getArenaBelowScore(c[0]), c[2]) << c[0];
    }
}

// Uses no fixture and loads no tables, so the thresholds and costs asked for here must not depend
// on a loaded sample.
TEST(LogicStaticDataChests, NextScoreThresholdAndSpeedUp)
{
    struct Case {
        int32_t kind, type, score, next, speedUp;
    };
    // A next threshold of 0 means there is none left. A score on a threshold has already passed
    // it: for kind 1, type 3, a score of 99 gives 100, but 100 gives 300. The cost depends on the
    // score as well: type 4 costs 20 at 0, 90 at 1499 and 180 at 1500. Kinds 0 and -1 give 0 for
    // both.
    const Case cases[] = {
        {1, 3, 0, 100, 0},      {1, 3, 99, 100, 0},     {1, 3, 100, 300, 0},    {1, 3, 300, 700, 0},
        {1, 3, 700, 1500, 0},   {1, 3, 1500, 3100, 0},  {1, 3, 3100, 0, 0},     {1, 0, 50, 0, 0},
        {1, 4, 0, 100, 20},     {1, 4, 1499, 1500, 90}, {1, 4, 1500, 0, 180},   {1, 5, 650, 700, 90},
        {1, 6, 700, 0, 240},    {1, 7, 299, 300, 60},   {1, 7, 300, 0, 360},    {1, 1, 0, 0, 30},
        {1, 8, 0, 0, 30},       {2, 3, 0, 0, 10},       {3, 7, 0, 0, 60},       {0, 3, 0, 0, 0},
        {-1, 3, 0, 0, 0},       {1, 4, INT32_MIN, 100, 20},
    };
    for (const Case& c : cases) {
        // Puts kind, type and score into the message of either check below, as many rows share the
        // same expected numbers.
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.type << "/" << c.score);
        EXPECT_EQ(LogicStaticData::getChestNextScoreThreshold(c.kind, c.type, c.score), c.next);
        EXPECT_EQ(LogicStaticData::getChestSpeedUpCost(c.kind, c.type, c.score), c.speedUp);
    }
    // Free means a cost of 0 for a known kind: type 3 is free in kind 1 but costs 10 in kind 2.
    EXPECT_TRUE(LogicStaticData::isChestSpeedUpFree(1, 0));
    EXPECT_TRUE(LogicStaticData::isChestSpeedUpFree(1, 3));
    EXPECT_FALSE(LogicStaticData::isChestSpeedUpFree(1, 4));
    EXPECT_FALSE(LogicStaticData::isChestSpeedUpFree(2, 3));
    // The unlock times themselves come from the tables' own reader.
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 3, 299), 10800);
    // The time steps up at 300, which is also one of the score thresholds of type 3: 3 hours
    // before it, 6 hours from it on.
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 3, 300), 21600);
}

TEST(LogicStaticDataSeason, ResetScoreLeagueAndRankBoost)
{
    // Scores up to 3700 stay as they are, and above that about half of the excess is kept: 6000
    // gives 3700 + 2300 / 2 = 4850. The rows at 6100 and 7000 both give 4900. Close to the start
    // it is not a plain halving, as 3702 still gives 3700.
    const int32_t resets[][2] = {
        {-5, -5},     {3700, 3700}, {3701, 3700}, {3702, 3700}, {3799, 3750}, {3800, 3750},
        {3801, 3751}, {6000, 4850}, {6100, 4900}, {7000, 4900}, {INT32_MAX, 3700}, {INT32_MIN, INT32_MIN},
    };
    for (const auto& c : resets) {
        EXPECT_EQ(LogicStaticData::getSeasonResetScore(c[0]), c[1]) << c[0];
    }
    // One league per 200 points, up to index 9. The division cuts toward zero, so -1 still gives 0
    // and only -200 gives -1.
    const int32_t leagues[][2] = {{-200, -1}, {-1, 0}, {0, 0}, {199, 0}, {200, 1}, {1799, 8}, {1800, 9}, {INT32_MAX, 9}};
    for (const auto& c : leagues) {
        EXPECT_EQ(LogicStaticData::getLeagueIndex(c[0]), c[1]) << c[0];
    }
    // Indexed by the rank itself, with the zeros at 0 and 11 for the ranks just outside 1 to 10.
    const int32_t boosts[] = {0, 100, 50, 25, 20, 18, 16, 14, 12, 11, 10, 0};
    for (int32_t rank = 0; rank <= 11; ++rank) {
        EXPECT_EQ(LogicStaticData::getSeasonRankBoost(rank), boosts[rank]) << rank;
    }
    EXPECT_EQ(LogicStaticData::getSeasonRankBoost(-1), 0);
}

// The leaderboard's boost label: ranks 1-10 only, and rank 3 shows 25 %.
TEST_F(LogicStaticDataFormulas, TopRankBoostPercents)
{
    // Ranks 1 to 10 carry the same numbers as getSeasonRankBoost in the test above, so a change to
    // one list needs a look at the other.
    const int32_t cases[][2] = {{INT32_MIN, 0}, {-1, 0}, {0, 0},  {1, 100}, {2, 50},  {3, 25},  {4, 20},
                                {5, 18},        {6, 16}, {7, 14}, {8, 12},  {9, 11},  {10, 10}, {11, 0},
                                {200, 0},       {INT32_MAX, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(LogicStaticData::getTopRankBoostPercent(c[0]), c[1]) << c[0];
    }
}

TEST_F(LogicStaticDataFormulas, ClanChestLevels)
{
    // Sample thresholds: 70, 105, 150, ... 2230, 2445.
    const int32_t levels[][2] = {{INT32_MIN, -1}, {69, -1}, {70, 0}, {104, 0}, {105, 1}, {2444, 18}, {2445, 19}, {INT32_MAX, 19}};
    for (const auto& c : levels) {
        EXPECT_EQ(LogicStaticData::getClanChestLevel(c[0]), c[1]) << c[0];
    }

    const int32_t ranges[][4] = {
        // points, previous, next (also returned)
        {0, 0, 70},
        {69, 0, 70},
        {70, 70, 105},
        {200, 150, 205},
        {2444, 2230, 2445},
        // Past the last level both stay on the last two.
        {2445, 2230, 2445},
        {100000, 2230, 2445},
    };
    for (const auto& c : ranges) {
        // Starts at a value that no row expects, so a call that leaves an output unwritten fails.
        int32_t previous = -9;
        int32_t next = -9;
        EXPECT_EQ(LogicStaticData::getClanChestLevelRange(c[0], &previous, &next), c[2]) << c[0];
        EXPECT_EQ(previous, c[1]) << c[0];
        EXPECT_EQ(next, c[2]) << c[0];
    }

    // Both outputs are required: if either is null the answer is 0 and the other one is not
    // written.
    int32_t untouched = -9;
    EXPECT_EQ(LogicStaticData::getClanChestLevelRange(200, &untouched, nullptr), 0);
    EXPECT_EQ(LogicStaticData::getClanChestLevelRange(200, nullptr, &untouched), 0);
    EXPECT_EQ(untouched, -9);
}

// Works on records built by hand, so the two lookups are tested without any table loaded.
TEST(LogicStaticDataAchievements, TierForValueAndTierLookup)
{
    const LogicAchievementData data = achievement({10, 50, 100});
    const int32_t tiers[][2] = {{INT32_MIN, -1}, {9, -1}, {10, 0}, {49, 0}, {50, 1}, {99, 1}, {100, 2}, {INT32_MAX, 2}};
    for (const auto& c : tiers) {
        EXPECT_EQ(LogicStaticData::getAchievementTierForValue(data, c[0]), c[1]) << c[0];
    }
    // Without tiers nothing can be reached, and the answer is -1 as for a value below the first
    // tier.
    EXPECT_EQ(LogicStaticData::getAchievementTierForValue(achievement({}), 5), -1);
    // Unordered tiers: every reached value counts.
    EXPECT_EQ(LogicStaticData::getAchievementTierForValue(achievement({50, 10}), 20), 0);

    // The tier at min(index, reached + 1); none past the last tier.
    const int32_t lookups[][3] = {
        // reached, index, tier value (-1 for none)
        {-1, 0, 10}, {-1, 5, 10}, {0, 0, 10}, {0, 2, 50}, {1, 5, 100},
        {2, 5, -1},  {2, 1, 50},  {-2, 3, -1}, {1, -1, -1},
    };
    for (const auto& c : lookups) {
        // With reached 0 and index 2 the position is min(2, 1) = 1, the tier of 50. With reached 2
        // and index 5 it is 3, past the end, so the pointer is null. A negative position gives
        // null too.
        const LogicAchievementTierData* tier = LogicStaticData::getAchievementTier(data, c[0], c[1]);
        EXPECT_EQ(tier != nullptr ? tier->m_value : -1, c[2]) << c[0] << "/" << c[1];
        if (tier != nullptr) {
            EXPECT_EQ(tier->m_rewardGold, c[2] * 2);
        }
    }
}

// Guards the formulas over wide ranges by one number instead of single rows. The constant belongs
// to exactly these costs, ranges and steps, so changing any of them calls for a new one.
TEST_F(LogicStaticDataFormulaFixture, DigestOfTheFormulas)
{
    // Non-monotone points with a top span that wraps when multiplied.
    const int32_t costs[7] = {2, 7, 31, 211, 1999, 17011, 2000000000};
    ASSERT_TRUE(loadCosts(costs)) << LogicStaticData::getLoadError();
    EXPECT_EQ(LogicStaticData::getResourceMaxPurchaseSize(), 5);

    Digest d;
    for (int32_t amount = -3; amount < 120000; ++amount) {
        d.add(LogicStaticData::getResourceDiamondCost(amount));
    }
    // Above 120000 only a sample is priced, as pricing each amount up to the 32-bit limit would
    // take too long. The step of 9973 is no round number, so the amounts do not keep landing on
    // the same place within a hundred.
    for (int64_t amount = 120000; amount < INT32_MAX - 9973; amount += 9973) {
        d.add(LogicStaticData::getResourceDiamondCost(static_cast<int32_t>(amount)));
    }
    // Added by hand, because the stepped loop ends before it gets there.
    d.add(LogicStaticData::getResourceDiamondCost(INT32_MAX));
    for (int32_t score = -50; score <= 12000; ++score) {
        d.add(LogicStaticData::getSeasonResetScore(score));
    }
    d.add(LogicStaticData::getSeasonResetScore(INT32_MIN));
    d.add(LogicStaticData::getSeasonResetScore(INT32_MAX));
    // Kinds and types start at -1, so the answers for unknown ones are part of the digest as well.
    for (int32_t kind = -1; kind <= 4; ++kind) {
        for (int32_t type = -1; type <= 8; ++type) {
            for (int32_t score : {-1, 0, 99, 100, 299, 300, 699, 700, 1499, 1500, 3099, 3100, 5000}) {
                d.add(LogicStaticData::getChestNextScoreThreshold(kind, type, score));
                d.add(LogicStaticData::getChestSpeedUpCost(kind, type, score));
                d.add(LogicStaticData::isChestSpeedUpFree(kind, type));
            }
        }
    }
    for (int32_t points = -500; points <= 2500; ++points) {
        d.add(LogicStaticData::getLeagueIndex(points));
    }
    for (int32_t rank = -2; rank <= 12; ++rank) {
        d.add(LogicStaticData::getSeasonRankBoost(rank));
    }
    EXPECT_EQ(d.value(), 0x7b7a7ec6u);
}
