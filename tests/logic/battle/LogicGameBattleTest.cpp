/*
 * Drives a battle through its set-up, state writing, commands, ticks and score exchange, and
 * checks what comes out. Most tests encode a BattleSetUp into bytes, let a battle read them, and
 * then look at the recording native logic, which keeps each write as a channel and a list of ints.
 * The set-up has to be read first, because the decks, avatars and log that later calls use come
 * from it. State tests go the other way and compare the bytes a battle writes with those it read.
 * The score exchange is also tested alone, through its packed result.
 */
#include "support/StaticDataFixture.h"
#include "support/logic/BattleStateFixture.h"

#include "foundation/data/tables/LogicSpecialChallengeData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/battle/LogicBattleLog.h"
#include "logic/battle/LogicBattleLogPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using battletest::BattleSetUp;
using battletest::OwnedBattle;
using battletest::PlayerSetUp;

// Gives each test loaded sample tables and a recording native logic. A failed load is a fatal
// failure in SetUp, so googletest skips the test body instead of running it without tables.
class LogicGameBattleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }

    // As a fixture member this exists before SetUp runs and outlives every battle local to a test
    // body, so recorder() can be used on a battle for as long as that battle lives.
    battletest::RecordingNativeScope m_native;
};

// Reduces the recorded writes to their channels in the order sent, so one comparison catches a
// missing, extra or misplaced write.
std::vector<int32_t> channelsOf(const RecordingNativeLogic& native)
{
    std::vector<int32_t> channels;
    for (const RecordingNativeLogic::Write& write : native.writes) {
        channels.push_back(write.channel);
    }
    return channels;
}

// Writes the battle's state as the given avatar may see it; with null, the tests expect the same
// bytes the battle was read from. The bytes are copied up to the write offset, since the stream
// and its buffer end with this function.
std::vector<uint8_t> writeBytes(LogicGameBattle& battle, LogicClientAvatar* avatar)
{
    ByteStream stream(256);
    EXPECT_EQ(battle.writeState(stream, avatar), 0);
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
}

TEST_F(LogicGameBattleTest, PacksPresentCardsFirstAndEmptySlotsFromTheEnd)
{
    PlayerSetUp setUp;
    // Each -1 is an empty slot. The gaps sit between cards on purpose: packing must close them
    // while keeping the order 5, 6, 7, 8, 9, which leaves three -1 words at the end of the row.
    const int32_t cards[8] = {5, 6, -1, 7, 8, -1, 9, -1};
    std::copy(cards, cards + 8, setUp.cards);
    setUp.cardLevel = 3;
    std::unique_ptr<LogicSpellDeck> deck(battletest::makeDeck(setUp));
    LogicSpellDeck* decks[4] = {deck.get(), nullptr, nullptr, nullptr};
    int32_t out[LogicGameBattle::PACKED_DECK_WORDS];
    for (bool equalised : {false, true}) {
        LogicGameBattle::packBattleDecks(2, decks, out, equalised);
        // A packed word holds the card id in the low 16 bits and the level above them. Card 5 at
        // level 3 is 3 * 65536 + 5 = 196613; equalising replaces the level with 127 and leaves the
        // id alone.
        const int32_t level = equalised ? 127 : 3;
        const std::vector<int32_t> row(out, out + 8);
        EXPECT_EQ(row, (std::vector<int32_t>{5 | level << 16, 6 | level << 16, 7 | level << 16, 8 | level << 16,
                                             9 | level << 16, -1, -1, -1}));
        // A player without a deck, and the players past the count, get zeros.
        EXPECT_EQ(std::vector<int32_t>(out + 8, out + 32), std::vector<int32_t>(24, 0));
    }
    deck->clear();
}

// Pins the order of the set-up writes: options on 107, decks on 104, player data on 106, and the
// start on 100 last, when the simulation has everything it needs.
TEST_F(LogicGameBattleTest, LiveSetUpFeedsOptionsDecksPlayerDataThenStart)
{
    BattleSetUp setUp;
    setUp.players[0].account = 7;
    // Marker 1 names the reader's own side, which is why getLocalPlayer() is expected to be 0
    // below.
    setUp.players[0].marker = 1;
    setUp.players[1].account = 8;
    setUp.players[1].expLevel = 9;
    setUp.players[1].score = 1500;
    setUp.players[1].deckScore = 410;
    setUp.recording = {1, 2, 3};
    bool ok = false;
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(setUp), true, 2, &ok);
    ASSERT_TRUE(ok);
    const RecordingNativeLogic& native = battletest::recorder(*battle);
    EXPECT_EQ(channelsOf(native), (std::vector<int32_t>{107, 104, 106, 100}));
    EXPECT_EQ(native.writes[0].ints, (std::vector<int32_t>{4242, 0, 0, 2, -1, 0}));
    // The deck write has a fixed size of 4 players times 8 slots, even in a battle of two.
    EXPECT_EQ(native.writes[1].ints.size(), 32u);
    // The first slot holds card id 0 at level 2. Id 0 is a real card, so emptiness has to be shown
    // by -1 and not by a zero id.
    EXPECT_EQ(native.writes[1].ints[0], 0 | 2 << 16);
    // Three ints per player: experience level, score and deck score. Player 1 gives 9, 1500, 410,
    // and the two unused players read 1, 0, 0.
    EXPECT_EQ(native.writes[2].ints,
              (std::vector<int32_t>{5, 1000, 300, 9, 1500, 410, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(native.writes[3].ints, std::vector<int32_t>{1});
    EXPECT_EQ(native.recording, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(native.recordingStartTick, 0);
    EXPECT_FALSE(native.recordingReplay);
    EXPECT_EQ(battle->getLocalPlayer(), 0);
    // The log holds copies of the decks.
    ASSERT_NE(battle->getBattleLog()->getPlayer(1)->getSpells(), nullptr);
    // The pointers must differ: a log that shared the battle's deck would change along with it.
    EXPECT_NE(battle->getBattleLog()->getPlayer(1)->getSpells(), battle->getDeck(1));

    // A replayed set-up never starts the battle and hands the bytes over as a replay.
    OwnedBattle replay = battletest::readSetUp(battletest::encodeSetUp(setUp), false, 2, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(channelsOf(battletest::recorder(*replay)), (std::vector<int32_t>{107, 104, 106}));
    EXPECT_TRUE(battletest::recorder(*replay).recordingReplay);
}

TEST_F(LogicGameBattleTest, TournamentEqualisesCardsAndPlayerLevels)
{
    BattleSetUp setUp;
    setUp.tournament = true;
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(setUp), true, 2);
    const RecordingNativeLogic& native = battletest::recorder(*battle);
    // writesTo() picks out one channel, so this test does not depend on the order of the set-up
    // writes.
    const std::vector<int32_t>& decks = native.writesTo(104).at(0)->ints;
    // Both default decks are full, so all 16 words carry a level. An empty slot would fail here,
    // as -1 shifted right by 16 is still -1 and not 127.
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(decks[i] >> 16, 127) << i;
    }
    const std::vector<int32_t>& data = native.writesTo(106).at(0)->ints;
    // Ints 0 and 3 are the experience levels of players 0 and 1; a tournament sends 1 for both.
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[3], 1);
    EXPECT_EQ(native.writesTo(107).at(0)->ints[1], 1);
}

// A special challenge replaces the decks of both players with the one in its table row, at level
// 127, and adds the row's index and event to the options as ints 4 and 5.
TEST_F(LogicGameBattleTest, SpecialChallengeTakesItsDeckAndEvent)
{
    const LogicSpecialChallengeData* row = LogicStaticTables::getSpecialChallenge(1);
    ASSERT_NE(row, nullptr);
    BattleSetUp setUp;
    setUp.specialChallenge = 1;
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(setUp), true, 2);
    const RecordingNativeLogic& native = battletest::recorder(*battle);
    EXPECT_EQ(native.writesTo(107).at(0)->ints[4], 1);
    EXPECT_EQ(native.writesTo(107).at(0)->ints[5], row->m_event);
    const std::vector<int32_t>& decks = native.writesTo(104).at(0)->ints;
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(decks[8 * p + slot], row->m_deck[slot] | 127 << 16);
        }
        // The checked row fills four slots, so the other four must be empty and not keep cards
        // from the set-up's own decks.
        for (int32_t slot = 4; slot < 8; ++slot) {
            EXPECT_EQ(decks[8 * p + slot], -1);
        }
    }
}

TEST_F(LogicGameBattleTest, SetUpReadThenWrittenGivesEqualBytes)
{
    BattleSetUp setUp;
    setUp.players.resize(4);
    for (int32_t i = 0; i < 4; ++i) {
        setUp.players[static_cast<size_t>(i)].account = 20 + i;
        setUp.players[static_cast<size_t>(i)].cardScore = 5 + i;
        // Eight cards of equal score: player 0 has 8 * 5 = 40. The value must match the cards,
        // because the battle writes the sum it gets from the deck and the bytes would differ
        // otherwise.
        setUp.players[static_cast<size_t>(i)].deckScore = 8 * (5 + i);
    }
    // The deck scores written are the decks' own.
    setUp.players[2].cards[3] = -1;
    // With one card removed, seven cards of score 7 remain, so the deck score is 49 and not 56.
    setUp.players[2].deckScore = 7 * 7;
    setUp.reserved = true;
    setUp.scoresApplied = true;
    const std::vector<uint8_t> bytes = battletest::encodeSetUp(setUp);
    OwnedBattle battle = battletest::readSetUp(bytes, true, 4);
    EXPECT_EQ(writeBytes(*battle, nullptr), bytes);
}

// A server whose readers simulate every card writes every deck and names
// the reader's own: the reader takes that side, and what it writes back
// names it again (a restored state gives the record's own bytes).
TEST_F(LogicGameBattleTest, AStateForOneReaderNamesItsSideAndWritesBackTheSame)
{
    BattleSetUp setUp;
    setUp.players.resize(2);
    for (int32_t i = 0; i < 2; ++i) {
        setUp.players[static_cast<size_t>(i)].account = 30 + i;
    }
    const std::vector<uint8_t> plain = battletest::encodeSetUp(setUp);
    // Read as not live, so this battle holds the state without starting the simulation.
    OwnedBattle server = battletest::readSetUp(plain, false, 2);
    for (int32_t reader : {0, 1}) {
        ByteStream stream(256);
        ASSERT_EQ(server->writeStateForPlayer(stream, reader), 0);
        const std::vector<uint8_t> record(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
        OwnedBattle client = battletest::readSetUp(record, true, 2);
        EXPECT_EQ(client->getLocalPlayer(), reader);
        // Passing no avatar must not lose the side: the client writes the markers it has read, so
        // the record comes back byte for byte.
        EXPECT_EQ(writeBytes(*client, nullptr), record) << "reader " << reader;
    }
}

TEST_F(LogicGameBattleTest, WritingForATeamZeroPlayerHidesTheOtherTeamsDecks)
{
    BattleSetUp setUp;
    setUp.players.resize(4);
    for (int32_t i = 0; i < 4; ++i) {
        setUp.players[static_cast<size_t>(i)].account = 30 + i;
    }
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(setUp), true, 4);
    // Player 2 is player 0's teammate.
    struct Case {
        int32_t viewer;
        int32_t markers[4];
    };
    // A 1 marks the viewer, a 2 the teammate and a 0 a hidden deck. Teammates are two slots apart,
    // so viewer 3 sees decks 1 and 3. The loop below tests only for zero or not zero.
    const Case cases[] = {{0, {1, 0, 2, 0}}, {2, {2, 0, 1, 0}}, {3, {0, 2, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        const std::vector<uint8_t> bytes = writeBytes(*battle, battle->getPlayerAvatar(c.viewer));
        // Built by hand instead of through readSetUp() so that the stream stays at hand and its
        // error state can be checked after the read.
        OwnedBattle reader(new LogicGameBattle(4, false));
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        reader->readState(stream, true);
        ASSERT_FALSE(stream.hasReadError());
        EXPECT_EQ(reader->getLocalPlayer(), c.viewer);
        const std::vector<int32_t>& decks = battletest::recorder(*reader).writesTo(104).at(0)->ints;
        for (int32_t p = 0; p < 4; ++p) {
            // A hidden deck reads back empty.
            EXPECT_EQ(decks[static_cast<size_t>(8 * p)] == -1, c.markers[p] == 0) << p;
        }
    }
    // An avatar that plays in no slot sees no deck at all.
    std::unique_ptr<LogicClientAvatar> stranger(battletest::makeAvatar(PlayerSetUp{}));
    const std::vector<uint8_t> bytes = writeBytes(*battle, stranger.get());
    OwnedBattle reader = battletest::readSetUp(bytes, true, 4);
    const std::vector<int32_t>& decks = battletest::recorder(*reader).writesTo(104).at(0)->ints;
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(decks[static_cast<size_t>(8 * p)], -1);
    }
}

// A set-up is accepted whole or not at all. Each case breaks one value or cuts bytes off the end,
// and no write may have reached the simulation by the time the fault is found.
TEST_F(LogicGameBattleTest, RefusedSetUpsSendNothing)
{
    struct Case {
        const char* name;
        // -100 is used by the cases that test something else than the player count.
        int32_t count;
        int32_t specialChallenge;
        int32_t marker;
        size_t cut;
    };
    const Case cases[] = {
        {"count -1", -1, -1, 2, 0},  {"count 5", 5, -1, 2, 0},     {"special -2", -100, -2, 2, 0},
        {"special 3", -100, 3, 2, 0}, {"marker 3", -100, -1, 3, 0}, {"cut short", -100, -1, 2, 12},
        // The recorded battle at the end is cut: still nothing reaches the simulation.
        {"recording cut", -100, -1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleSetUp setUp;
        setUp.countOverride = c.count;
        setUp.specialChallenge = c.specialChallenge;
        setUp.players[1].marker = c.marker;
        setUp.recording = {4, 5, 6};
        std::vector<uint8_t> bytes = battletest::encodeSetUp(setUp);
        if (c.cut > 0) {
            bytes.resize(bytes.size() - c.cut);
        }
        // Starts as true, so the check below passes only if the read itself reports the failure.
        bool ok = true;
        OwnedBattle battle = battletest::readSetUp(bytes, true, 2, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(battletest::recorder(*battle).writes.empty());
        // A refused count must not stay behind in the battle, where it could exceed the player
        // arrays.
        EXPECT_LE(battle->getPlayerCount(), LogicGameBattle::MAX_PLAYERS);
    }
}

// With the same account in both slots, commands go to the last match, index 1, while findPlayer()
// returns the first, index 0. The player index is the first int of each command write.
TEST_F(LogicGameBattleTest, SpellsAndEventsReachTheLastPlayerWithTheAccount)
{
    BattleSetUp setUp;
    setUp.players[0].account = 5;
    setUp.players[1].account = 5;
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(setUp), true, 2);
    RecordingNativeLogic& native = battletest::recorder(*battle);
    // Drops the set-up writes, so the indexes and counts below cover the commands alone.
    native.writes.clear();
    const int32_t values[6] = {12, -1, 150, -30, 0, 120};
    EXPECT_EQ(battle->doSpell(LogicLong(0, 5), values), 0);
    EXPECT_EQ(battle->doEvent(LogicLong(0, 5), 4, 0), 0);
    EXPECT_EQ(battle->findPlayer(LogicLong(0, 5)), 0);
    ASSERT_EQ(native.writes.size(), 2u);
    EXPECT_EQ(native.writes[0].channel, 101);
    EXPECT_EQ(native.writes[0].ints, (std::vector<int32_t>{1, 12, -1, 150, -30, 0, 120}));
    EXPECT_EQ(native.writes[1].channel, 105);
    EXPECT_EQ(native.writes[1].ints, (std::vector<int32_t>{1, 4, 0}));
    EXPECT_EQ(battle->doSpell(LogicLong(0, 6), values), LogicGameBattle::RESULT_NO_PLAYER);
    // Only the high half of the id differs from account 5, so both halves have to be compared.
    EXPECT_EQ(battle->doEvent(LogicLong(1, 5), 4, 0), LogicGameBattle::RESULT_NO_PLAYER);
    // The two refused commands must not have written anything.
    EXPECT_EQ(native.writes.size(), 2u);
}

TEST_F(LogicGameBattleTest, TicksAndChecksumComeFromTheNativeLogic)
{
    OwnedBattle battle(new LogicGameBattle(2, false));
    RecordingNativeLogic& native = battletest::recorder(*battle);
    native.stepResult = 5;
    const int32_t before = battle->getChecksum();
    battle->tick();
    EXPECT_EQ(battle->getStepResult(), 5);
    EXPECT_EQ(native.getCurrentTick(), 1);
    EXPECT_NE(battle->getChecksum(), before);
    EXPECT_EQ(battle->getLogicType(), 2);
    EXPECT_EQ(battle->getSeed(), 56789);
    // After destruct() there is no native logic to ask, so the seed falls back to 1234 and the
    // checksum to 0 instead of going through a null pointer.
    battle->destruct();
    EXPECT_EQ(battle->getNativeLogic(), nullptr);
    EXPECT_EQ(battle->getSeed(), 1234);
    EXPECT_EQ(battle->getChecksum(), 0);
}

struct ScoreCase {
    int32_t deckA;
    int32_t scoreA;
    int32_t deckB;
    int32_t scoreB;
    int32_t gainA; // -1000: no exchange
    int32_t changeB;
};

// The result packs both changes, each offset by 100 to fit a byte: A's in bits 24 to 31, B's in
// bits 16 to 23. In the first case A's 30 is stored as 130 and B's -24 as 76, from -30 * 3000 /
// 3700 = -24.3.
TEST_F(LogicGameBattleTest, ScoreExchange)
{
    const ScoreCase cases[] = {
        // Even players: B's -30 scales by its deck score below 3700.
        {3000, 1000, 3000, 1000, 30, -24},
        // A loser below 100 trophies is lifted to 100.
        {500, 50, 500, 50, 30, 50},
        // Between 100 and 300 trophies nothing is lost.
        {500, 200, 500, 200, 30, 0},
        // Both above the limit: the whole change.
        {6000, 4000, 6000, 4000, 30, -30},
        // Far stronger B would gain nothing by winning: no exchange.
        {0, 0, 9000, 0, -1000, 0},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deckA << "/" << c.scoreA << " vs " << c.deckB << "/" << c.scoreB);
        const int32_t result = LogicGameBattle::computeScoreExchange(c.deckA, c.scoreA, c.deckB, c.scoreB, 0);
        // No exchange is the plain value -1, so it must be tested before unpacking; its bytes
        // would otherwise read as changes of 155.
        if (c.gainA == -1000) {
            EXPECT_EQ(result, -1);
            continue;
        }
        // The mask is needed because a stored byte of 128 or more, such as 130, makes the whole
        // int negative and the shift brings in sign bits.
        EXPECT_EQ(((result >> 24) & 0xFF) - 100, c.gainA);
        EXPECT_EQ(((result >> 16) & 0xFF) - 100, c.changeB);
    }
    // Flag bit 0 turns the protection off: B's loss stays whole.
    const int32_t raw = LogicGameBattle::computeScoreExchange(3000, 1000, 3000, 1000, 1);
    EXPECT_EQ(((raw >> 16) & 0xFF) - 100, -30);
    EXPECT_EQ(raw & 0xFF, 100);
}

TEST_F(LogicGameBattleTest, AppliedScoreExchangeWritesAvatarsAndLog)
{
    BattleSetUp setUp;
    setUp.players[0].account = 11;
    setUp.players[1].account = 12;
    for (PlayerSetUp& player : setUp.players) {
        player.cardScore = 375; // deck score 3000
    }
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(setUp), true, 2);
    LogicClientAvatar* a = battle->getPlayerAvatar(0);
    LogicClientAvatar* b = battle->getPlayerAvatar(1);
    battle->applyScoreExchange(a, b, battle->getDeck(0), battle->getDeck(1));
    EXPECT_TRUE(battle->areScoresApplied());
    // Both avatars start from 1000, so the changes of 30 and -24 give 1030 and 976.
    EXPECT_EQ(a->getScore(), 1030);
    EXPECT_EQ(b->getScore(), 976);
    const LogicBattleLogPlayer* logA = battle->getBattleLog()->getPlayer(0);
    const LogicBattleLogPlayer* logB = battle->getBattleLog()->getPlayer(1);
    EXPECT_EQ(logA->getScoreP(), 3000);
    EXPECT_EQ(logA->getScoreT(), 1000);
    // The log adds the change to the deck score, 3000 + 30 and 3000 - 24, while getScoreT() keeps
    // the 1000 held before the exchange.
    EXPECT_EQ(logA->getScore(), 3030);
    EXPECT_EQ(logB->getScore(), 2976);
    // An avatar without an arena stops the exchange.
    b->setArena(-1);
    battle->applyScoreExchange(a, b, battle->getDeck(0), battle->getDeck(1));
    // The flag was true after the first exchange, so the stopped one has to clear it, and A's
    // score must stay as it was.
    EXPECT_FALSE(battle->areScoresApplied());
    EXPECT_EQ(a->getScore(), 1030);
}

} // namespace

namespace {

// The loser's protection ends at exactly 300 trophies: 299 loses nothing,
// 300 loses (B's change is bits 16..23, offset by 100).
TEST_F(LogicGameBattleTest, ScoreProtectionEndsAtExactlyThreeHundred)
{
    // The second number gives only the kind of result expected: 0 for no loss, -1 for a loss of
    // some size.
    const int32_t cases[][2] = {{299, 0}, {300, -1}, {301, -1}};
    for (const auto& c : cases) {
        const int32_t result = LogicGameBattle::computeScoreExchange(500, c[0], 500, c[0], 0);
        ASSERT_NE(result, -1) << c[0];
        const int32_t changeB = ((result >> 16) & 0xFF) - 100;
        if (c[1] == 0) {
            EXPECT_EQ(changeB, 0) << c[0];
        } else {
            EXPECT_LT(changeB, 0) << c[0];
        }
    }
}

} // namespace
