/*
 * Checks the text labels that Analytics derives from numbers and from game state. The first test
 * runs a table of bucket functions over values at and around their range edges. The second reads
 * labels through the recording query, switching parts of the game state off to reach the fallback
 * texts "-1" and "Unknown". The labels are compared as exact strings, so spacing and shared range
 * ends count.
 */
#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using kv::Analytics;

struct BucketCase {
    int32_t value;
    const char* label;
};

// One row per function. The plain function pointer works because the bucket functions are static
// members.
struct BucketTable {
    const char* function;
    std::string (*bucket)(int32_t);
    std::initializer_list<BucketCase> cases;
};

TEST(AnalyticsBuckets, EveryFunctionLabelsItsRanges)
{
    // The backing arrays of the case lists live as long as this array, so the loops below may read
    // them. Edges worth knowing: hundreds gives exactly 100 its own label, and duration ranges
    // share their ends, so 2 belongs to "2-4". Minutes divides seconds by 60 towards zero, so -59
    // becomes 0 and lands in "0-2" while -60 becomes -1. Data size counts bytes against 1024
    // steps: 10240 is still "0-10", 10241 is "11-50". The INT32_MAX rows need label ends beyond 32
    // bits.
    const BucketTable tables[] = {
        {"hundreds",
         &Analytics::bucketHundreds,
         {{-5, "-1"},
          {0, "0-99"},
          {99, "0-99"},
          {100, "100"},
          {101, "101-199"},
          {150, "101-199"},
          {199, "101-199"},
          {200, "200-299"},
          {1234, "1200-1299"},
          {INT32_MAX, "2147483600-2147483699"}}},
        {"duration",
         &Analytics::bucketDuration,
         {{-1, "-1"},
          {0, "0-2"},
          {1, "0-2"},
          {2, "2-4"},
          {9, "8-10"},
          {10, "10-15"},
          {14, "10-15"},
          {15, "15-20"},
          {59, "55-60"},
          {60, "60-70"},
          {125, "120-130"},
          {INT32_MAX, "2147483640-2147483650"}}},
        {"minutes",
         &Analytics::bucketDurationMinutes,
         {{-60, "-1"}, {-59, "0-2"}, {119, "0-2"}, {120, "2-4"}, {3600, "60-70"}}},
        {"milliseconds",
         &Analytics::bucketMilliseconds,
         {{-1, "-1"},
          {0, "0-99"},
          {99, "0-99"},
          {100, "100-199"},
          {999, "900-999"},
          {1000, "1000-1499"},
          {1499, "1000-1499"},
          {1500, "1500-1999"},
          {1999, "1500-1999"},
          {2000, "2000-2999"},
          {2500, "2000-2999"}}},
        {"thousands",
         &Analytics::bucketThousands,
         {{INT32_MIN, "0-5999"}, {-1, "0-5999"}, {5999, "0-5999"}, {6000, "6000-6999"}, {38500, "38000-38999"}}},
        {"thirties",
         &Analytics::bucketThirties,
         {{0, "0 - 29"},
          {29, "0 - 29"},
          {30, "30 - 59"},
          {45, "30 - 59"},
          {-10, "0 - 29"},
          {-45, "-30 - -59"},
          {-60, "-60 - -89"}}},
        {"tens",
         &Analytics::bucketTens,
         {{0, "0 - 10"},
          {9, "0 - 10"},
          {10, "10 - 20"},
          {47, "40 - 50"},
          {50, "50 - 60"},
          {-9, "0 - 10"},
          {-15, "-10 - -20"},
          {INT32_MIN, "-2147483640 - -2147483650"}}},
        {"data size",
         &Analytics::dataSizeBucket,
         {{-1, "-1"},
          {0, "0-10"},
          {10240, "0-10"},
          {10241, "11-50"},
          {10752, "11-50"},
          {51200, "11-50"},
          {51201, "51-100"},
          {614400, "501-600"},
          {614401, "601-"},
          {INT32_MAX, "601-"}}},
    };
    for (const BucketTable& table : tables) {
        for (const BucketCase& c : table.cases) {
            EXPECT_EQ(table.bucket(c.value), c.label) << table.function << " of " << c.value;
        }
    }
}

class AnalyticsGameLabels : public kvtest::AnalyticsRecordingTest {};

TEST_F(AnalyticsGameLabels, ReadTheHomeAvatarAndMatch)
{
    // No home: every label still comes back.
    EXPECT_EQ(Analytics::getTotalTrophiesBucket(), "-1");
    EXPECT_EQ(Analytics::getDeckTrophiesBucket(), "-1");
    EXPECT_EQ(Analytics::getPlayerLevelText(), "-1");
    EXPECT_EQ(Analytics::getOpponentName(), "Unknown");

    // The arguments are total trophies, level and deck trophies: 1234 gives "1200-1299" and 350
    // gives "300-399".
    giveHome(1234, 12, 350);
    EXPECT_EQ(Analytics::getTotalTrophiesBucket(), "1200-1299");
    EXPECT_EQ(Analytics::getDeckTrophiesBucket(), "300-399");
    EXPECT_EQ(Analytics::getPlayerLevelText(), "12");
    query.deck = false;
    EXPECT_EQ(Analytics::getDeckTrophiesBucket(), "-1");
    // The missing avatar takes away both the total trophies and the level.
    query.avatar = false;
    EXPECT_EQ(Analytics::getTotalTrophiesBucket(), "-1");
    EXPECT_EQ(Analytics::getPlayerLevelText(), "-1");

    query.playerNames = {"Ada", "Bo", "Cy", "Di"};
    // The opponent is the other one of the first two players. Local index 0 gives name 1 and the
    // reverse; any other index has to be refused, as a bare 1 - (-1) would pick "Cy".
    const std::pair<int32_t, const char*> opponents[] = {
        {0, "Bo"}, {1, "Ada"}, {2, "Unknown"}, {3, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [local, name] : opponents) {
        query.localIndex = local;
        EXPECT_EQ(Analytics::getOpponentName(), name) << local;
    }
}

} // namespace
