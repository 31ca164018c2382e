#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AvatarStreamEntry;
class QuillonMessage;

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
    // Per player 8 cards: spell data id in the low 16 bits, level in the
    // high 16 (127 in tournaments); empty slots -1 at the end, 8 zeros for a
    // player without deck.
    int32_t decks[4][8] = {};
    struct Player {
        std::string name;
        std::string clanName;
        int64_t homeId = 0;
        int32_t clanBadge = 0;
        int32_t stars = 0;
        int32_t expLevel = 0;
        int32_t scoreT = 0;
        int32_t scoreP = 0;
        int32_t scoreBefore = 0; // the score minus "score_p"
    };
    Player players[4];
    int32_t trailing = 0;
};

// Reads a battle log (JSON) into the record: tournament flag, content
// values, player count (at most 4), decks and players. False when the log
// does not parse (the record stays as it was) or its count was cut.
bool readBattleLog(BattleReplay& record, const char* json);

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

// List requests (run guard): the TV of a channel (the game asks for 0), and
// the battle reports of an avatar.
void askForTvContent(int32_t channel);
void askForBattleReplayStream(int32_t avatarHigh, int32_t avatarLow);
// Command 524 in the next end turn: a TV replay seen, or no longer pending.
void markTvReplaySeen(int32_t idHigh, int32_t idLow);
void clearTvReplayPending(int32_t idHigh, int32_t idLow);
// The removal by the name the replays tab's reset uses.
inline void unmarkTvReplaySeen(int32_t idHigh, int32_t idLow) { clearTvReplayPending(idHigh, idLow); }

// Where received TV entries and battle reports go: data kind 0 own, 1 TV;
// direct code 1 (count, 0) and 2 (count, channel). Without both nothing is
// passed on. registerReplayListReceivers installs the lists' receivers.
using ReplayListDataCallback = std::function<void(int32_t kind, const ReplayHeaderRecord*, const ReplayDataRecord*)>;
using ReplayListDirectCallback = std::function<void(int32_t code, int32_t count, int32_t extra)>;
void setReplayListCallbacks(ReplayListDataCallback data, ReplayListDirectCallback direct);
void registerReplayListReceivers();
// A battle report of the personal stream (or of a report stream): data kind 0.
void convertBattleReport(const AvatarStreamEntry& entry);
// The personal stream's battle report count starts a refresh of list 0.
void onBattleReportCount(int32_t count);

// Replay fetch. Source kinds: 0 own list, 1 clan stream, 3 TV (entry value J).
void requestBattleReplay(int32_t sourceKind, int32_t replayHigh, int32_t replayLow, int32_t replayKey,
                         int32_t entryValue);

// The inflated recording (valid during the call).
struct ReplayBytesRecord {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    int32_t value = 0;
};
using ReplayDataCallback = std::function<void(int32_t code, const ReplayBytesRecord& record)>;
using ReplayDirectCallback = std::function<void(int32_t code, int32_t a, int32_t b)>;
void setReplayCallbacks(ReplayDataCallback data, ReplayDirectCallback direct);
// Replay data and failure messages; true when handled. Damaged data and
// recordings above the recording limit are failures (direct code 0).
bool handleMessage(QuillonMessage& message);

// The playback's side: the fetched recording, or the loading state's start
// mode 4 when the fetch failed. The sinks, when given, hear the same (the
// application hands the recording to its battle start).
constexpr int32_t START_MODE_REPLAY_FAILED = 4;
using ReplayFetchedSink = std::function<void(const std::vector<uint8_t>& recording)>;
using ReplayFailedSink = std::function<void()>;
void registerReplayPlayback(ReplayFetchedSink fetched = {}, ReplayFailedSink failed = {});
const std::vector<uint8_t>& fetchedReplay();
int32_t replayStartMode();
void resetReplayPlayback();

} // namespace th::ActivityLog

namespace kv {

// Another account whose battle log the replays tab shows (both words -1
// when unset); the device menu's replay entry sets it.
struct ViewedAccount {
    int32_t high = -1, low = -1;
};
ViewedAccount& viewedAccountId();

} // namespace kv
