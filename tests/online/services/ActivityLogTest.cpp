/*
 * Plays replay announcements and records into the process-wide th::ActivityLog by hand and checks
 * the resulting lists and the listener calls. An announcement names a list by code and says how
 * many entries follow; each record then joins a header (entry id and age) with data (replay id and
 * battle log JSON). Code 1 feeds list 0 and code 2 feeds list 1. A fixed clock turns ages into
 * known time stamps. The log's state is static, so the fixture empties it on both sides of each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "online/services/ActivityLog.h"

namespace {

using th::ActivityLog::BattleReplay;
using th::ActivityLog::ReplayDataRecord;
using th::ActivityLog::ReplayHeaderRecord;

// Fixed "now" of 1000, from which the log subtracts a header's age: 900 seconds old gives stamp
// 100.
int32_t replayTestNow() { return 1000; }

// Turns each callback into one line of text, so a test can compare the whole sequence, order
// included. "count" lines carry the announcement code (1 or 2), while the other lines carry the
// list index (0 or 1).
class RecordingReplayListener : public th::ActivityLog::Listener {
public:
    void battleReplayReceived(int32_t kind, const BattleReplay&) override { calls.push_back("received " + std::to_string(kind)); }
    void battleReplayUpdated(int32_t kind, const BattleReplay&) override { calls.push_back("updated " + std::to_string(kind)); }
    void replayCountReceived(int32_t code, int32_t count, int32_t) override
    {
        calls.push_back("count " + std::to_string(code) + " " + std::to_string(count));
    }
    void replayListDone(int32_t kind) override { calls.push_back("done " + std::to_string(kind)); }
    std::vector<std::string> calls;
};

class ActivityLogTest : public testing::Test {
protected:
    // One listener object serves both lists, so calls from either land in a single journal in the
    // order they happen.
    void SetUp() override
    {
        th::ActivityLog::clearLists();
        th::ActivityLog::setClock(replayTestNow);
        th::ActivityLog::setListener(0, &listener);
        th::ActivityLog::setListener(1, &listener);
    }
    // The listener is a member of the fixture and dies with it, while the log lives on; both
    // registrations must be taken back here or the log would keep dangling pointers.
    void TearDown() override
    {
        th::ActivityLog::setListener(0, nullptr);
        th::ActivityLog::setListener(1, nullptr);
        th::ActivityLog::setClock(nullptr);
        th::ActivityLog::clearLists();
    }
    static ReplayHeaderRecord replayHeader(int32_t entryLow, int32_t age)
    {
        ReplayHeaderRecord header;
        header.entryHigh = 0;
        header.entryLow = entryLow;
        header.ageSeconds = age;
        return header;
    }
    // The log text may be null, and one of the cases below passes it so.
    static ReplayDataRecord replayData(int32_t replayLow, const char* log = "{}")
    {
        ReplayDataRecord data;
        data.replayHigh = 0;
        data.replayLow = replayLow;
        data.replayKey = 3;
        data.battleLog = log;
        return data;
    }

    RecordingReplayListener listener;
};

TEST_F(ActivityLogTest, CompletedRefreshSortsNewestFirst)
{
    // Announces two entries for list 0; the list counts as done when the second one has arrived,
    // not before.
    th::ActivityLog::onReplayListDirect(1, 2, 0);
    const auto older = replayHeader(1, 900); // stamp 100
    const auto newer = replayHeader(2, 800); // stamp 200
    // Both headers share this data with replay id 7 and still give two rows: in list 0 the
    // differing entry ids keep them apart.
    const auto data = replayData(7);
    th::ActivityLog::onReplayListData(0, &older, &data);
    EXPECT_FALSE(th::ActivityLog::isDone(0));
    th::ActivityLog::onReplayListData(0, &newer, &data);
    ASSERT_TRUE(th::ActivityLog::isDone(0));
    const auto& own = th::ActivityLog::list(0);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].timeStamp, 200);
    EXPECT_EQ(own[1].timeStamp, 100);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"count 1 2", "received 0", "received 0", "done 0"}));
}

TEST_F(ActivityLogTest, SameTvReplaysAgainUpdateAndDroppedEntriesNeverComplete)
{
    // Both replays come under the same entry id, -1, so in list 1 it is the replay ids 5 and 6
    // that tell them apart.
    const auto header = replayHeader(-1, 10);
    th::ActivityLog::onReplayListDirect(2, 2, 0);
    for (int32_t replay : {5, 6}) {
        const auto data = replayData(replay);
        th::ActivityLog::onReplayListData(1, &header, &data);
    }
    // Drops the calls of the first round, so the final comparison covers the repeat alone.
    listener.calls.clear();
    th::ActivityLog::onReplayListDirect(2, 3, 0); // three announced, two arrive
    for (int32_t replay : {5, 6}) {
        const auto data = replayData(replay);
        th::ActivityLog::onReplayListData(1, &header, &data);
    }
    EXPECT_EQ(th::ActivityLog::list(1).size(), 2u);
    // Two of the three announced entries came in, so the list stays open and no "done 1" is
    // journalled, although both records were updated.
    EXPECT_FALSE(th::ActivityLog::isDone(1));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"count 2 3", "updated 1", "updated 1"}));
}

TEST_F(ActivityLogTest, BattleLogValuesAreReadAndThePlayerCountBounded)
{
    struct LogCase {
        const char* json;
        int32_t players;
        uint8_t tournament;
    };
    // A count of 9 is cut to 4 and -3 is raised to 0. An array, text that is no JSON and a null
    // log still produce a record, with zeros in these fields.
    const LogCase cases[] = {
        {"{\"pcount\": 2, \"tournament\": true, \"content\": 4}", 2, 1},
        {"{\"pcount\": 9}", 4, 0},
        {"{\"pcount\": -3}", 0, 0},
        {"[1, 2]", 0, 0},
        {"not json", 0, 0},
        {nullptr, 0, 0},
    };
    // Counts up so that each case has an entry id of its own and appends a new record, which
    // back() then finds. A reused id could update an earlier row instead.
    int32_t entry = 0;
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.json != nullptr ? c.json : "null");
        const auto header = replayHeader(++entry, 0);
        const auto data = replayData(entry, c.json);
        th::ActivityLog::onReplayListData(0, &header, &data);
        const BattleReplay& record = th::ActivityLog::list(0).back();
        EXPECT_EQ(record.playerCount, c.players);
        EXPECT_EQ(record.tournament, c.tournament);
    }
    EXPECT_EQ(th::ActivityLog::list(0).front().content, 4);
}

// Each player's deck row packs card and level, keeps the empty slots at the
// end and holds zeros for a player without deck; tournaments show level 127.
TEST_F(ActivityLogTest, DeckTableAndPlayersComeFromTheBattleLog)
{
    // The null between the two cards is skipped and does not leave a gap: card 7 moves up to the
    // second place of the row.
    const std::string players =
        "\"player0\": {\"name\": \"Ana\", \"alliance\": \"Reds\", \"home_hi\": 0, \"home_lo\": 77, \"badge\": 3, "
        "\"stars\": 2, \"lvl\": 9, \"score\": 1500, \"score_p\": 30, \"score_t\": 12, "
        "\"spells\": [{\"d\": 3, \"l\": 5}, null, {\"d\": 7, \"l\": 2}]}, "
        "\"player1\": {\"name\": \"Bo\"}";
    struct DeckCase {
        bool tournament;
        int32_t firstLevel;
        int32_t secondLevel;
    };
    const DeckCase cases[] = {{false, 5, 2}, {true, 127, 127}};
    int32_t entry = 0;
    for (const DeckCase& c : cases) {
        SCOPED_TRACE(c.tournament);
        const std::string json = std::string("{\"pcount\": 2, \"tournament\": ") +
                                 (c.tournament ? "true" : "false") + ", " + players + "}";
        const auto header = replayHeader(++entry, 0);
        const auto data = replayData(entry, json.c_str());
        th::ActivityLog::onReplayListData(0, &header, &data);
        const BattleReplay& record = th::ActivityLog::list(0).back();
        // Level in the upper 16 bits, card in the lower: level 5 and card 3 give 327683, and the
        // tournament level 127 with the same card gives 8323075. The six places left over hold -1.
        const int32_t expectedRow[8] = {(c.firstLevel << 16) | 3, (c.secondLevel << 16) | 7, -1, -1, -1, -1, -1, -1};
        EXPECT_TRUE(std::equal(std::begin(expectedRow), std::end(expectedRow), std::begin(record.decks[0])));
        EXPECT_TRUE(std::all_of(std::begin(record.decks[1]), std::end(record.decks[1]), [](int32_t v) { return v == 0; }))
            << "no deck: eight zeros";
        EXPECT_EQ(record.players[0].name, "Ana");
        EXPECT_EQ(record.players[0].clanName, "Reds");
        EXPECT_EQ(record.players[0].homeId, 77);
        EXPECT_EQ(record.players[0].clanBadge, 3);
        EXPECT_EQ(record.players[0].stars, 2);
        EXPECT_EQ(record.players[0].expLevel, 9);
        EXPECT_EQ(record.players[0].scoreT, 12);
        EXPECT_EQ(record.players[0].scoreP, 30);
        // The score before the battle is derived: score 1500 less score_p 30.
        EXPECT_EQ(record.players[0].scoreBefore, 1470);
        EXPECT_EQ(record.players[1].name, "Bo");
        EXPECT_EQ(record.trailing, 0);
    }
}

} // namespace
