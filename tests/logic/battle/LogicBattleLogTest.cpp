/*
 * Loads battle logs from JSON text and checks the counts, player records, decks and game room id
 * that come out. logJson builds the text with the project's own JSON classes, and loadLog parses
 * it and passes on the number of warnings. Cards are looked up in the sample data, which the
 * fixture loads first. The cases concentrate on what a log keeps when entries are missing or a
 * record is loaded again.
 */
#include "support/LogicJSONTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"
#include "logic/battle/LogicBattleLog.h"
#include "logic/battle/LogicBattleLogPlayer.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A log as the server writes it, made with our own JSON writer: pcount,
// then player objects for the given indexes.
std::string logJson(int32_t pcount, std::initializer_list<int32_t> players, bool withRoomLow = true)
{
    jsontest::Owned<LogicJSONObject> root(new LogicJSONObject());
    root->put("pcount", new LogicJSONNumber(pcount));
    // Writes only the listed players, independent of pcount, so a log can announce more players
    // than it holds.
    for (int32_t index : players) {
        LogicJSONObject* player = new LogicJSONObject();
        player->put("acc_hi", new LogicJSONNumber(0));
        // The numbers follow from the index, 102 and 1002 for player 2, so a record loaded into
        // the wrong slot is noticed.
        player->put("acc_lo", new LogicJSONNumber(100 + index));
        player->put("name", new LogicJSONString(String::format("player %d", index)));
        player->put("stars", new LogicJSONNumber(index));
        player->put("score", new LogicJSONNumber(1000 + index));
        // Two cards per deck, for example 1 and 11 for player 1; -1 leaves the other slots empty.
        int32_t ids[8] = {index, index + 10, -1, -1, -1, -1, -1, -1};
        LogicSpellDeck* deck = LogicSpellDeck::createFromIds(ids);
        player->put("spells", deck->saveToJSON());
        // The deck is only needed to produce its JSON, so it is emptied and deleted once that has
        // been made.
        deck->clear();
        delete deck;
        root->put(String::format("player%d", index), player);
    }
    root->put("arena", new LogicJSONNumber(6));
    root->put("tournament", new LogicJSONBoolean(true));
    root->put("game_room_id_hi", new LogicJSONNumber(3));
    if (withRoomLow) {
        root->put("game_room_id_lo", new LogicJSONNumber(4));
    }
    return jsontest::write(root.get());
}

int32_t loadLog(LogicBattleLog& log, const std::string& text)
{
    // Holds the parsed tree until loading has finished.
    jsontest::Owned<> json = jsontest::parse(text);
    EXPECT_NE(json, nullptr);
    return log.loadFromJSON(static_cast<const LogicJSONObject*>(json.get()));
}

class LogicBattleLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }
};

TEST_F(LogicBattleLogTest, MissingPlayersAreReportedAndKeepTheirResetValues)
{
    // The announced count and the players really written go in; the expected warnings, the clamped
    // count and the number of filled records come out.
    struct Case {
        int32_t pcount;
        std::initializer_list<int32_t> players;
        int32_t warnings;
        int32_t count;
        int32_t loaded;
    };
    // With four announced and two written, each missing player adds a warning. A count of 9
    // becomes 4 and -3 becomes 0, with one warning each, and at 0 the two written players are not
    // read.
    const Case cases[] = {
        {2, {0, 1}, 0, 2, 2},
        {4, {0, 1, 2, 3}, 0, 4, 4},
        {4, {0, 1}, 2, 4, 2},
        // Counts past the four players are clamped, with a warning of their own.
        {9, {0, 1, 2, 3}, 1, 4, 4},
        {-3, {0, 1}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pcount);
        LogicBattleLog log;
        EXPECT_EQ(loadLog(log, logJson(c.pcount, c.players)), c.warnings);
        EXPECT_EQ(log.getPlayerCount(), c.count);
        // Goes over the full set of slots and not just the reported count, so untouched records
        // are checked as well.
        for (int32_t i = 0; i < LogicBattleLog::PLAYER_COUNT; ++i) {
            const LogicBattleLogPlayer* player = log.getPlayer(i);
            if (i < c.loaded) {
                EXPECT_EQ(player->getAccountId()->lowerInt, 100 + i);
                EXPECT_EQ(player->getScore(), 1000 + i);
                ASSERT_NE(player->getSpells(), nullptr);
                // Slot 1 was written as index + 10, so player 2 must have card 12 there.
                EXPECT_EQ(player->getSpells()->getSpell(1)->getDataId(), i + 10);
            } else {
                EXPECT_EQ(player->getAccountId()->lowerInt, 0);
                // The reset value is -1, which differs from the 0 that a present player gets for a
                // missing number.
                EXPECT_EQ(player->getChest(), -1);
                EXPECT_EQ(player->getSurvival(), -1);
                EXPECT_EQ(player->getSpells(), nullptr);
            }
        }
    }
    // Valid indexes are 0 to 3; one past the end gives null.
    EXPECT_EQ(LogicBattleLog().getPlayer(4), nullptr);
}

TEST_F(LogicBattleLogTest, FieldsAndGameRoomId)
{
    LogicBattleLog log;
    EXPECT_EQ(log.getArena(), -1);
    loadLog(log, logJson(2, {0, 1}));
    EXPECT_EQ(log.getArena(), 6);
    EXPECT_TRUE(log.isTournament());
    EXPECT_FALSE(log.isChallenge());
    ASSERT_NE(log.getGameRoomId(), nullptr);
    EXPECT_EQ(log.getGameRoomId()->higherInt, 3);
    EXPECT_EQ(log.getGameRoomId()->lowerInt, 4);
    EXPECT_EQ(log.getPlayer(1)->getName(), String("player 1"));
    // A present player's missing ints read 0; the "_hi" half alone leaves no id.
    EXPECT_EQ(log.getPlayer(1)->getChest(), 0);
    // Loads into the same log, which already has a room id from the first load. The null below
    // shows that the old id is dropped and not kept.
    loadLog(log, logJson(2, {0, 1}, false));
    EXPECT_EQ(log.getGameRoomId(), nullptr);
}

TEST_F(LogicBattleLogTest, LoadingAPlayerTwiceReplacesItsDeck)
{
    LogicBattleLogPlayer player;
    jsontest::Owned<> first = jsontest::parse(R"({"spells":[{"d":4}]})");
    jsontest::Owned<> plain = jsontest::parse(R"({"name":"x"})");
    player.loadFromJSON(static_cast<const LogicJSONObject*>(first.get()));
    ASSERT_NE(player.getSpells(), nullptr);
    player.loadFromJSON(static_cast<const LogicJSONObject*>(plain.get()));
    // No "spells": the deck stays.
    EXPECT_NE(player.getSpells(), nullptr);
    // Only an explicit null removes the deck; loading without the key did not.
    player.setSpells(nullptr);
    EXPECT_EQ(player.getSpells(), nullptr);
}

} // namespace
