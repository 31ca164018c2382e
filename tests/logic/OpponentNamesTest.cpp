// Computer opponent names, the challenge difficulty tier and the arena's
// reward scaling.
#include "support/StaticDataFixture.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/OpponentNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace statictest;

namespace {

// The byte length is passed explicitly, so the comparison covers the bytes the String reports,
// including a trailing space such as the one in "Chill ".
std::string name(int32_t mood, int32_t index)
{
    const String text = getBotName(mood, index);
    return std::string(text.c_str(), static_cast<size_t>(text.getByteLength()));
}

// The tables sit behind static LogicStaticData calls and would outlive a test, so each test loads
// what it needs and TearDown unloads it.
class OpponentNamesChallenge : public ::testing::Test {
protected:
    void TearDown() override { LogicStaticData::unload(); }

    // Definition 7 has thresholds 5 and 10, definition 8 none; challenge 20
    // belongs to 7, 21 to 8 and 22 to a definition that does not exist.
    static bool loadChallenges()
    {
        Json::Value liveops = minimalLiveops();
        Json::Value& sp = liveops["Challenges"]["SP"];
        // Threshold 10 stands before 5, yet the cases expect tier 0 at 5 wins and tier 1 at 10, so
        // the tier must not depend on the order of the rows.
        sp["Defs"] = parse(R"([
            {"Id": 7, "Name": "d", "Desc": "d", "Levels": [
                {"Value": 10, "WorldSub": 0, "RewardGold": 1, "RewardGems": 0, "RewardExp": 0},
                {"Value": 5, "WorldSub": 0, "RewardGold": 1, "RewardGems": 0, "RewardExp": 0}]},
            {"Id": 8, "Name": "d", "Desc": "d", "Levels": []}])");
        sp["Predef"] = Json::Value(Json::arrayValue);
        // The first pair spells out its type because the list type is deduced from it. Definition
        // 99 is absent from Defs, and the load must still succeed.
        for (const auto& [id, definition] : {std::pair<int, int>{20, 7}, {21, 8}, {22, 99}}) {
            Json::Value item = parse(R"({"World": 0, "Type": 0, "AI": 0, "Name": "n", "Desc": "d", "Icon": "i",
                                         "Prob": 1, "Deck": {"CardsMin": -1}, "DeckEnemy": {"CardsMin": -1},
                                         "Events": []})");
            item["Id"] = id;
            item["DefId"] = definition;
            sp["Items"].append(item);
        }
        return loadLiveops(liveops);
    }
};

} // namespace

TEST(OpponentNames, MoodPrefixThenName)
{
    // Names count from 1, so index 4 gives Butch. Index 0 and INT32_MIN fall back to the first
    // name, an index past 13 gives an empty name, and moods -1, 3 and 5 add no prefix.
    const struct {
        int32_t mood, index;
        const char* expected;
    } cases[] = {
        {1, 4, "Angry Butch"},
        {5, 0, "Max"},
        {0, 20, "Chill "},
        {2, 13, "Badass Neo"},
        {2, 14, "Badass "},
        {-1, 1, "Max"},
        {0, INT32_MIN, "Chill Max"},
        {3, INT32_MAX, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name(c.mood, c.index), c.expected) << c.mood << "/" << c.index;
    }
    const char* const names[] = {"Max", "Jett", "Rory", "Butch", "Rocco", "Viva", "Roxy",
                                 "Zane", "Axel", "Ruby", "Jax", "Cleo", "Neo"};
    for (int32_t index = 1; index <= 13; ++index) {
        EXPECT_EQ(name(-1, index), names[index - 1]) << index;
    }
}

TEST_F(OpponentNamesChallenge, DifficultyCountsReachedThresholdsOfTheGroup)
{
    ASSERT_TRUE(loadChallenges()) << LogicStaticData::getLoadError();
    // The tier is the number of reached thresholds minus one, so 5 wins give 0 and 4 wins give -1.
    // Wins are the low 24 bits: 0x05000004 holds 4 and 0xFF00000A holds 10. The cast is needed
    // because braces reject narrowing an out-of-range constant.
    const int32_t cases[][3] = {
        // challenge, progress word, tier
        {20, 0, -1},
        {20, 4, -1}, // below the first threshold
        {20, 5, 0},
        {20, 9, 0},
        {20, 10, 1},
        {20, 0x00FFFFFF, 1},
        // The claimed tiers in the top byte do not count as wins.
        {20, 0x05000004, -1},
        {20, static_cast<int32_t>(0xFF00000A), 1},
        // A group without thresholds, a missing group, a missing challenge.
        {21, 100, -1},
        {22, 100, -1},
        {23, 100, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogicStaticData::getChallengeDifficulty(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
    }
}

TEST_F(OpponentNamesChallenge, DifficultyWithTheSampleChallenges)
{
    ASSERT_TRUE(loadSample()) << LogicStaticData::getLoadError();
    // Challenge 1 uses definition 1 (1, 2, 3 wins); challenge 4 definition 3 (1 .. 8).
    EXPECT_EQ(LogicStaticData::getChallengeDifficulty(1, 0), -1);
    EXPECT_EQ(LogicStaticData::getChallengeDifficulty(1, 1), 0);
    EXPECT_EQ(LogicStaticData::getChallengeDifficulty(1, 3), 2);
    // 50 wins pass all three thresholds, so the tier stays at 2.
    EXPECT_EQ(LogicStaticData::getChallengeDifficulty(1, 50), 2);
    EXPECT_EQ(LogicStaticData::getChallengeDifficulty(4, 8), 7);
    EXPECT_EQ(LogicStaticData::getChallengeDifficulty(99, 8), -1);
}

TEST_F(OpponentNamesChallenge, RewardScalesByTheArenasChestRewardMul)
{
    ASSERT_TRUE(loadSample()) << LogicStaticData::getLoadError();
    // The multiplier works as a percentage: at arena 1, 100 x 105 / 100 gives 105 and -735 / 100
    // gives -7. INT32_MAX x 105 wraps to 2147483543, which divides to 21474835. Arenas 22 and -1
    // have no multiplier and give 0.
    const int32_t cases[][3] = {
        // value, arena, scaled
        {33, 0, 33},
        {100, 1, 105},
        {-7, 1, -7}, // truncates toward zero
        {19, 21, 38},
        {INT32_MAX, 1, 21474835}, // the product wraps
        {100, 22, 0},
        {100, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogicStaticData::scaleByChestRewardMul(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
    }
}
