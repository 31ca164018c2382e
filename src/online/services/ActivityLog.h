#pragma once

#include <cstdint>
#include <vector>

// The replays screen's two lists: the player's own recent battles (list 0)
// and the replay TV (list 1), merged and ordered as the server's records
// arrive. Main thread only.
namespace th::ActivityLog {

struct ReplayHeaderRecord {
    int32_t entryHigh = -1, entryLow = 0;
    int32_t value1 = 0, value2 = 0, value3 = 0;
    int32_t kind = 0;
    const char* senderName = nullptr;
    int32_t senderNameSize = 0;
    int32_t senderHigh = -1, senderLow = -1;
    int32_t senderValue = 0;
    int32_t ageSeconds = 0;
    uint8_t newFlag = 0, secondFlag = 0;
};

struct ReplayDataRecord {
    int32_t replayHigh = -1, replayLow = -1;
    int32_t replayKey = 0;
    int32_t channel = -1, valueJ = -1, valueF = -1, valueG = -1;
    const char* battleLog = nullptr; // JSON
    int32_t battleLogSize = 0;
};

struct BattleReplay {
    int32_t entryHigh = -1, entryLow = 0;
    int32_t value1 = 0, value2 = 0, value3 = 0;
    int32_t ageSeconds = 0;
    int32_t timeStamp = 0;
    int32_t replayHigh = -1, replayLow = -1;
    int32_t replayKey = -1;
    uint8_t tournament = 0;
    int32_t channel = -1, valueJ = -1, valueF = -1, valueG = -1;
    int32_t content = 0, contentAlt = 0;
    int32_t playerCount = 0; // the log's "pcount", at most 4
};

class Listener {
public:
    virtual ~Listener();
    virtual void battleReplayReceived(int32_t listKind, const BattleReplay& record) = 0;
    virtual void battleReplayUpdated(int32_t listKind, const BattleReplay& record) = 0;
    virtual void replayCountReceived(int32_t code, int32_t count, int32_t extra) = 0;
    virtual void replayListDone(int32_t listKind) = 0;
};

constexpr int32_t MAX_PLAYERS = 4;

// Borrowed; one per list.
void setListener(int32_t listKind, Listener* listener);
const std::vector<BattleReplay>& list(int32_t listKind);
bool isDone(int32_t listKind);
// The clock the time stamps are taken from (Unix seconds); null: the system clock.
void setClock(int32_t (*nowSeconds)());

// The replay-list receivers: data kind 0 own list, 1 TV; direct code 1 and 2
// start a refresh of list 0 and 1 with the expected count.
void onReplayListData(int32_t kind, const ReplayHeaderRecord* header, const ReplayDataRecord* data);
void onReplayListDirect(int32_t code, int32_t count, int32_t extra);
// Empties both lists (unregistering the receivers).
void clearLists();

} // namespace th::ActivityLog
