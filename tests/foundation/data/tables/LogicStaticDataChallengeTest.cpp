/*
 * Checks how a challenge draws its event and its two decks from a seeded generator. The fixture
 * writes a small challenge as JSON, loads it into the global LogicStaticData tables and hands back
 * the loaded challenge, on which the tests call drawDeck or drawEvent with a TestHome that gives
 * the owned cards and the arena. Event and decks use one generator in turn, so many tests compare
 * its state as well as the cards: one extra use would shift every later draw. Two digest tests
 * cover long runs of draws, and the last test reads the special challenge rows.
 */
#include "support/StaticDataFixture.h"

#include "foundation/data/tables/LogicSpecialChallengeData.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace statictest;

namespace {

// The tables are global, so each test unloads them at its end and the next one starts without
// rules left over from it.
class StaticDataChallenges : public ::testing::Test {
protected:
    void TearDown() override { LogicStaticData::unload(); }

    // Loads one challenge with the given decks and events; items 0..3 are
    // available at levels -1, 0, 5 and 10.
    const LogicChallengeData& loadChallenge(const Json::Value& deck, const Json::Value& enemy, const Json::Value& events)
    {
        Json::Value liveops = minimalLiveops();
        Json::Value item = parse(R"({"Id": 1, "DefId": 1, "World": 0, "Type": 0, "AI": 0, "Name": "n", "Desc": "d",
                                     "Icon": "i", "Prob": 1})");
        item["Deck"] = deck;
        item["DeckEnemy"] = enemy;
        item["Events"] = events;
        // Defs and Predef are set to empty arrays, which leaves the appended item as the challenge
        // under test.
        liveops["Challenges"]["SP"]["Defs"] = Json::Value(Json::arrayValue);
        liveops["Challenges"]["SP"]["Predef"] = Json::Value(Json::arrayValue);
        liveops["Challenges"]["SP"]["Items"].append(item);
        Json::Value settings = minimalSettings();
        settings["Items"]["Data"] =
            parse(R"([{"AvailableAtLevel": -1}, {"AvailableAtLevel": 0}, {"AvailableAtLevel": 5}, {"AvailableAtLevel": 10}])");
        // ASSERT_TRUE cannot stand here because it returns without a value and this method returns
        // a reference. The load error is printed, as it names the file and key at fault.
        EXPECT_TRUE(loadJson(liveops, minimalStory(), settings)) << LogicStaticData::getLoadError();
        // The result is a reference into the loaded tables, not a copy, so a test must be done
        // with it before it loads another challenge.
        return *LogicStaticData::getChallengeSet(0)->getChallenge(0);
    }

    // Builds the JSON of one card pool. Each row of units is card id, weight and, if given, group,
    // so a row needs at least two numbers: {3, 10, 2} is card 3 with weight 10 in group 2.
    static Json::Value deck(int minCards, int maxCards, int chance, const std::vector<std::vector<int>>& units)
    {
        Json::Value value;
        value["CardsMin"] = minCards;
        value["CardsMax"] = maxCards;
        value["CardsProb"] = chance;
        // Set before the loop so that an empty list of units still writes an array; a pool with
        // cards but no Units array refuses the load.
        value["Units"] = Json::Value(Json::arrayValue);
        for (const std::vector<int>& u : units) {
            Json::Value entry;
            entry["Id"] = u[0];
            entry["Prob"] = u[1];
            // A row of two numbers leaves the Group key out altogether, which the loader accepts.
            if (u.size() > 2) {
                entry["Group"] = u[2];
            }
            value["Units"].append(entry);
        }
        return value;
    }

    // A CardsMin of -1 means that this side has no pool. The load then asks for no other key of
    // the deck, and drawDeck returns null for that side.
    static Json::Value noDeck() { return parse(R"({"CardsMin": -1})"); }
    static Json::Value noEvents() { return Json::Value(Json::arrayValue); }
};

// Lists the card ids in the order the pool holds them, so tests that don't care about draw order
// sort the result first.
std::vector<int32_t> unitsOf(const LogicCardPool& pool)
{
    std::vector<int32_t> units;
    for (int32_t i = 0; i < pool.getEntryCount(); ++i) {
        units.push_back(pool.getUnitAt(i));
    }
    return units;
}

// The state of a generator seeded with seed after draws uses.
int32_t stateAfter(int32_t seed, int draws)
{
    LogicRandom random(seed);
    for (int i = 0; i < draws; ++i) {
        // Only the step of the generator matters, not the number. The tests compare this state
        // with draws made under other bounds, so they rely on each use moving the state by the
        // same step whatever its positive bound.
        random.rand(1);
    }
    return random.getIteratedRandomSeed();
}

} // namespace

TEST_F(StaticDataChallenges, FixedSizeDeckRollsOnceThenDraws)
{
    const LogicChallengeData& challenge =
        loadChallenge(deck(3, 3, 50, {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}}), noDeck(), noEvents());
    LogicRandom random(1234);
    // The caller owns the drawn pool, hence the unique_ptr. Side 0 is the player's deck and side 1
    // the enemy's.
    std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(TestHome({1, 2, 3, 4, 5}, 0), random, 0, nullptr));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->getEntryCount(), 3);
    EXPECT_EQ(drawn->getMinCards(), 3);
    EXPECT_EQ(drawn->getMaxCards(), 3);
    EXPECT_EQ(drawn->getExtraChance(), 50);
    // A drawn entry comes back with weight 0 instead of its 10. The pool in the tables still has
    // 10 further down, so a draw works on copies and can be repeated on the same challenge.
    EXPECT_EQ(drawn->getEntry(0)->m_weight, 0);
    // One roll of the count, then one draw per card.
    EXPECT_EQ(random.getIteratedRandomSeed(), stateAfter(1234, 4));
    // No card twice.
    std::vector<int32_t> units = unitsOf(*drawn);
    std::sort(units.begin(), units.end());
    EXPECT_EQ(std::adjacent_find(units.begin(), units.end()), units.end());
    // The challenge's own pool is untouched.
    EXPECT_EQ(challenge.getPool(0)->getEntry(0)->m_weight, 10);
    // Side 1 was loaded without a deck, so there is nothing to draw and the result is null, not an
    // empty pool.
    EXPECT_EQ(challenge.drawDeck(TestHome({}, 0), random, 1, nullptr), nullptr);
}

TEST_F(StaticDataChallenges, ZeroChanceKeepsTheMinimum)
{
    const LogicChallengeData& challenge =
        loadChallenge(deck(2, 4, 0, {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}}), noDeck(), noEvents());
    LogicRandom random(99);
    std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(TestHome({1, 2, 3, 4, 5}, 0), random, 0, nullptr));
    EXPECT_EQ(drawn->getEntryCount(), 2);
    // The count is rolled even though a chance of 0 can't raise it: one roll plus two cards makes
    // three uses.
    EXPECT_EQ(random.getIteratedRandomSeed(), stateAfter(99, 3));
}

// With no owned card in the pool the player gets its first entry alone, here 7. The minimum falls
// from 4 to 1 to match, and the generator isn't used at all, so its state is still the seed.
TEST_F(StaticDataChallenges, PlayerOwningNothingGetsTheFirstEntry)
{
    const LogicChallengeData& challenge = loadChallenge(deck(4, 6, 50, {{7, 10}, {8, 10}, {9, 10}}), noDeck(), noEvents());
    LogicRandom random(5);
    std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(TestHome({}, 0), random, 0, nullptr));
    EXPECT_EQ(unitsOf(*drawn), std::vector<int32_t>{7});
    EXPECT_EQ(drawn->getMinCards(), 1);
    EXPECT_EQ(random.getIteratedRandomSeed(), 5);
}

// The enemy is filled up to the minimum where the player is not. It owns 10, 12 and 13 of the
// pool, one short of 4, so a further pool entry joins without a draw and the seed stays 5.
TEST_F(StaticDataChallenges, EnemyShortOfCardsTakesPoolEntriesPastTheOwnedOnes)
{
    const LogicChallengeData& challenge =
        loadChallenge(noDeck(), deck(4, 6, 50, {{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}}), noEvents());
    LogicRandom random(5);
    std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(TestHome({10, 12, 13}, 0), random, 1, nullptr));
    // The fill adds 14, not the unowned 11 that stands earlier in the pool, and 13 does not come
    // twice.
    EXPECT_EQ(unitsOf(*drawn), (std::vector<int32_t>{10, 12, 13, 14}));
    EXPECT_EQ(drawn->getMinCards(), 4);
    EXPECT_EQ(random.getIteratedRandomSeed(), 5);
    EXPECT_EQ(challenge.drawDeck(TestHome({}, 0), random, 0, nullptr), nullptr);

    // Running out of pool entries stops the fill.
    std::unique_ptr<LogicCardPool> few(challenge.drawDeck(TestHome({14}, 0), random, 1, nullptr));
    // One owned card puts the start of the fill at position 1 of the pool, so 10 at position 0 is
    // passed over and 11, 12 and 13 bring the deck to four.
    EXPECT_EQ(unitsOf(*few), (std::vector<int32_t>{14, 11, 12, 13}));
}

TEST_F(StaticDataChallenges, EveryGroupChangeDrawsOneCard)
{
    const LogicChallengeData& challenge =
        loadChallenge(deck(2, 2, 0, {{1, 10, 1}, {2, 10, 1}, {3, 10, 2}, {4, 10, 3}}), noDeck(), noEvents());
    LogicRandom random(77);
    std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(TestHome({1, 2, 3, 4}, 0), random, 0, nullptr));
    // The groups run 1, 1, 2, 3, so three groups give three cards although the deck asks for two.
    // The stored maximum stays at 2, so the entry count may exceed it.
    ASSERT_EQ(drawn->getEntryCount(), 3);
    EXPECT_EQ(drawn->getMaxCards(), 2);
    EXPECT_TRUE(drawn->getUnitAt(0) == 1 || drawn->getUnitAt(0) == 2);
    EXPECT_EQ(drawn->getUnitAt(1), 3);
    EXPECT_EQ(drawn->getUnitAt(2), 4);
    // One roll of the count and three draws; no second phase.
    EXPECT_EQ(random.getIteratedRandomSeed(), stateAfter(77, 4));
}

TEST_F(StaticDataChallenges, DrawsEndWhenTheWeightsRunOut)
{
    // Only two cards carry weight; the third draw has nothing left.
    const LogicChallengeData& challenge =
        loadChallenge(deck(3, 3, 0, {{1, 0}, {2, 5}, {3, 0}, {4, 5}}), noDeck(), noEvents());
    LogicRandom random(8);
    std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(TestHome({1, 2, 3, 4}, 0), random, 0, nullptr));
    std::vector<int32_t> units = unitsOf(*drawn);
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<int32_t>{2, 4}));

    // Negative weights cannot make a draw spin.
    const LogicChallengeData& negative =
        loadChallenge(deck(3, 3, 0, {{1, 5}, {2, -10}, {3, -1}}), noDeck(), noEvents());
    std::unique_ptr<LogicCardPool> odd(negative.drawDeck(TestHome({1, 2, 3}, 0), random, 0, nullptr));
    EXPECT_LE(odd->getEntryCount(), 3);
}

TEST_F(StaticDataChallenges, BonusWeightsSteerTheDraw)
{
    const LogicChallengeData& challenge = loadChallenge(deck(1, 1, 0, {{1, 1}, {2, 1}}), noDeck(), noEvents());
    LogicIntArray bonuses;
    // A bonus packs the card id into the upper 16 bits and its weight into the lower 16, so this
    // one gives card 2 a bonus of 60000.
    bonuses.add((2 << 16) | 60000);
    int twos = 0;
    for (int32_t seed = 1; seed <= 200; ++seed) {
        LogicRandom random(seed);
        std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(TestHome({1, 2}, 0), random, 0, &bonuses));
        ASSERT_EQ(drawn->getEntryCount(), 1);
        twos += drawn->getUnitAt(0) == 2 ? 1 : 0;
    }
    // Both cards have a base weight of 1, so without the bonus card 2 would win about half of the
    // 200 draws. The bound leaves room for five draws of card 1.
    EXPECT_GE(twos, 195);
}

TEST_F(StaticDataChallenges, EventsFollowTheArena)
{
    Json::Value events = parse(R"([{"Id": 2, "Prob": 50}, {"Id": 3, "Prob": 50, "Variation": 4}])");
    const LogicChallengeData& challenge = loadChallenge(noDeck(), noDeck(), events);
    LogicRandom random(31);
    // An event id is an index into the items. Items 2 and 3 open at levels 5 and 10, so at arena 4
    // nothing is eligible and a default event comes back instead of null.
    std::unique_ptr<LogicChallengeEventData> none(challenge.drawEvent(TestHome({}, 4), random));
    EXPECT_EQ(none->m_id, -1);
    EXPECT_EQ(none->m_probability, 100);
    EXPECT_EQ(none->m_variation, 0);
    EXPECT_EQ(random.getIteratedRandomSeed(), 31); // rand(0) leaves the generator

    // Arena 9 has passed level 5 but not level 10, which leaves event 2 as the only choice. At
    // arena 10 both can come, as the level itself counts as reached.
    std::unique_ptr<LogicChallengeEventData> only(challenge.drawEvent(TestHome({}, 9), random));
    EXPECT_EQ(only->m_id, 2);
    std::unique_ptr<LogicChallengeEventData> any(challenge.drawEvent(TestHome({}, 10), random));
    EXPECT_TRUE(any->m_id == 2 || (any->m_id == 3 && any->m_variation == 4));

    // Negative ids and always-available items are eligible; ids past the items are not.
    Json::Value mixed = parse(R"([{"Id": 50, "Prob": 1000}, {"Id": -3, "Prob": 1}, {"Id": 0, "Prob": 0}])");
    const LogicChallengeData& other = loadChallenge(noDeck(), noDeck(), mixed);
    std::unique_ptr<LogicChallengeEventData> picked(other.drawEvent(TestHome({}, 0), random));
    // Id 50 lies past the four items, so its weight of 1000 is left out, and id 0 is eligible but
    // weighs 0. The total is therefore 1, and -3 must be picked.
    EXPECT_EQ(picked->m_id, -3);
}

// Pinned against an independent model of the draws: every use of the
// generator, every pick and the drawn pools' values.
TEST_F(StaticDataChallenges, DrawDigest)
{
    // Groups 0, 1 and 2 come back after other groups, so the digest also covers pools whose groups
    // are not in one run.
    const int groups[12] = {0, 0, 1, 1, 1, 2, 0, 3, 3, 1, 2, 2};
    std::vector<std::vector<int>> first;
    for (int u = 0; u < 12; ++u) {
        first.push_back({u, 10 + 7 * u, groups[u]});
    }
    std::vector<std::vector<int>> enemy;
    for (int k = 0; k < 8; ++k) {
        enemy.push_back({20 + k, 5 + 3 * k, 0});
    }
    std::vector<std::vector<int>> second;
    for (int u = 0; u < 15; ++u) {
        second.push_back({u, 1 + (u * 13) % 17, 0});
    }
    Json::Value events1 = parse(R"([{"Id": -1, "Prob": 30}, {"Id": 0, "Prob": 20, "Variation": 1}, {"Id": 1, "Prob": 25},
                                    {"Id": 2, "Prob": 40, "Variation": 2}, {"Id": 3, "Prob": 10}])");
    Json::Value events2 = parse(R"([{"Id": 2, "Prob": 100}, {"Id": 3, "Prob": 100}])");

    LogicIntArray bonuses;
    // Card 3 is in both player decks, card 12 only in the second and card 21 only among the
    // enemy's 20 to 27. The 65535 fills the lower 16 bits completely.
    bonuses.add((3 << 16) | 500);
    bonuses.add((12 << 16) | 50);
    bonuses.add((21 << 16) | 65535);
    Digest digest;
    for (int round = 0; round < 2; ++round) {
        const LogicChallengeData& challenge = round == 0 ? loadChallenge(deck(3, 6, 60, first), deck(4, 5, 30, enemy), events1)
                                                         : loadChallenge(deck(8, 8, 0, second), noDeck(), events2);
        for (int32_t seed = -40; seed < 160; ++seed) {
            std::set<int32_t> owned;
            for (int32_t u = 0; u < 30; ++u) {
                // Leaves out every third card, ten of the thirty, and the seed shifts which ones.
                // A negative remainder does no harm because only zero is tested.
                if ((u * 7 + seed) % 3 != 0) {
                    owned.insert(u);
                }
            }
            // The remainder of a negative seed is negative in C++, so 22 is added before the
            // second one: -40 gives -18, then 4. The arena thus stays within 0..21.
            const TestHome home(owned, ((seed % 22) + 22) % 22);
            LogicRandom random(seed * 7919);
            std::unique_ptr<LogicChallengeEventData> event(challenge.drawEvent(home, random));
            digest.add(event->m_id);
            digest.add(event->m_variation);
            for (int32_t side = 0; side < 2; ++side) {
                // In the second round side 1 has no deck, so the digest is also given a null pool.
                std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(home, random, side, &bonuses));
                digest.add(drawn.get());
            }
            // The final state catches a change in the number of generator uses even where the
            // picks happen to agree.
            digest.add(random.getIteratedRandomSeed());
        }
    }
    EXPECT_EQ(digest.value(), 0x2c69ca8au);
}

// The same seed and home give the same event and decks on the sample rules.
TEST_F(StaticDataChallenges, SampleDrawsRepeat)
{
    std::set<int32_t> owned;
    for (int32_t u = 0; u < 64; u += 3) {
        owned.insert(u);
    }
    Digest digests[2];
    for (Digest& digest : digests) {
        // Loading again for each pass gives the second one fresh tables, and both passes must then
        // end in the same digest.
        ASSERT_TRUE(loadSample());
        const LogicChallengeTable& set = *LogicStaticData::getChallengeSet(0);
        for (int32_t c = 0; c < set.getChallengeCount(); ++c) {
            const LogicChallengeData& challenge = *set.getChallenge(c);
            for (int32_t seed = 0; seed < 200; ++seed) {
                const TestHome home(owned, seed % 22);
                LogicRandom random(seed * 104729 + 1);
                std::unique_ptr<LogicChallengeEventData> event(challenge.drawEvent(home, random));
                digest.add(event->m_id);
                for (int32_t side = 0; side < 2; ++side) {
                    std::unique_ptr<LogicCardPool> drawn(challenge.drawDeck(home, random, side, nullptr));
                    digest.add(drawn.get());
                }
            }
        }
    }
    EXPECT_EQ(digests[0].value(), digests[1].value());
}

TEST(StaticDataSpecialChallenges, RowsZeroToTwo)
{
    ASSERT_TRUE(loadSample());
    const LogicSpecialChallengeData* row = LogicStaticData::getSpecialChallenge(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::vector<int32_t>(row->m_deck, row->m_deck + 4), (std::vector<int32_t>{10, 11, 12, 13}));
    EXPECT_EQ(row->m_event, 2);
    // The table has rows 0 to 2, and an index on either side of them gives null.
    EXPECT_EQ(LogicStaticData::getSpecialChallenge(-1), nullptr);
    EXPECT_EQ(LogicStaticData::getSpecialChallenge(3), nullptr);

    // Without the rows every challenge plays no card; more rows or cards are refused.
    ASSERT_TRUE(loadJson(minimalLiveops(), minimalStory(), minimalSettings()));
    EXPECT_EQ(LogicStaticData::getSpecialChallenge(0)->m_deck[0], -1);
    Json::Value liveops = minimalLiveops();
    liveops["Challenges"]["Special"] = parse(R"([{"Deck": [1, 2, 3, 4, 5], "Event": 1}])");
    EXPECT_FALSE(loadJson(liveops, minimalStory(), minimalSettings()));
    liveops["Challenges"]["Special"] = parse(R"([{"Deck": [], "Event": 1}, {"Deck": [], "Event": 1},
                                                  {"Deck": [], "Event": 1}, {"Deck": [], "Event": 1}])");
    EXPECT_FALSE(loadJson(liveops, minimalStory(), minimalSettings()));
    // This test has no fixture to unload for it, so it clears the global tables itself.
    LogicStaticData::unload();
}
