#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/services/ActivityLog.h"

namespace {

using th::ActivityLog::BattleReplay;
using th::ActivityLog::ReplayDataRecord;
using th::ActivityLog::ReplayHeaderRecord;

int32_t replayTestNow() { return 1000; }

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
    void SetUp() override
    {
        th::ActivityLog::clearLists();
        th::ActivityLog::setClock(replayTestNow);
        th::ActivityLog::setListener(0, &listener);
        th::ActivityLog::setListener(1, &listener);
    }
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
    th::ActivityLog::onReplayListDirect(1, 2, 0);
    const auto older = replayHeader(1, 900); // stamp 100
    const auto newer = replayHeader(2, 800); // stamp 200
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
    const auto header = replayHeader(-1, 10);
    th::ActivityLog::onReplayListDirect(2, 2, 0);
    for (int32_t replay : {5, 6}) {
        const auto data = replayData(replay);
        th::ActivityLog::onReplayListData(1, &header, &data);
    }
    listener.calls.clear();
    th::ActivityLog::onReplayListDirect(2, 3, 0); // three announced, two arrive
    for (int32_t replay : {5, 6}) {
        const auto data = replayData(replay);
        th::ActivityLog::onReplayListData(1, &header, &data);
    }
    EXPECT_EQ(th::ActivityLog::list(1).size(), 2u);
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
    const LogCase cases[] = {
        {"{\"pcount\": 2, \"tournament\": true, \"content\": 4}", 2, 1},
        {"{\"pcount\": 9}", 4, 0},
        {"{\"pcount\": -3}", 0, 0},
        {"[1, 2]", 0, 0},
        {"not json", 0, 0},
        {nullptr, 0, 0},
    };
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

} // namespace
