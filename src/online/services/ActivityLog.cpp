/*
 * Turns the server's replay messages into two merged lists and one fetched recording. Received TV
 * entries and battle reports are flattened into a header and a data record and passed to the list
 * callbacks; once registerReplayListReceivers has run, those are onReplayListData and
 * onReplayListDirect, which build the lists and tell each list's listener. A refresh has to start
 * with the direct call that gives the expected count, because the data calls count up to it.
 * Recordings take a second path, from requestBattleReplay through handleMessage to the replay
 * callbacks, which registerReplayPlayback points at a stored copy. Both paths share one
 * function-local static object.
 */
#include "online/services/ActivityLog.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "foundation/util/ZlibBuffer.h"
#include "logic/battle/LogicBattleLog.h"
#include "logic/battle/LogicBattleLogPlayer.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/home/LogicTvReplaySeenCommand.h"
#include "online/services/ClientServices.h"
#include "protocol/wire/avatarstream/BattleReportStreamEntry.h"
#include "protocol/wire/replay/AskForBattleReplayStreamMessage.h"
#include "protocol/wire/replay/AskForTVContentMessage.h"
#include "protocol/wire/replay/BattleReportStreamMessage.h"
#include "protocol/wire/replay/HomeBattleReplayDataMessage.h"
#include "protocol/wire/replay/HomeBattleReplayFailedMessage.h"
#include "protocol/wire/replay/HomeBattleReplayMessage.h"
#include "protocol/wire/replay/QuorlTVContentMessage.h"
#include "protocol/wire/replay/QuorlTVEntry.h"

namespace th::ActivityLog {
namespace {

// One list and the progress of its refresh. Records outlive a refresh, so entries sent again are
// merged into them; received counts the records since the last announced count, repeats included,
// and done turns true when it equals expected.
struct ReplayList {
    std::vector<BattleReplay> records;
    Listener* listener = nullptr;
    int32_t expected = 0;
    int32_t received = 0;
    bool done = false;
};

// The state shared by the list side and the playback side: lists is indexed by list kind, while
// fetched and startMode hold what the callbacks of registerReplayPlayback stored.
struct ActivityLogGlobals {
    ReplayList lists[2];
    int32_t (*clock)() = nullptr;
    ReplayListDataCallback listData;
    ReplayListDirectCallback listDirect;
    ReplayDataCallback replayData;
    ReplayDirectCallback replayDirect;
    std::vector<uint8_t> fetched;
    int32_t startMode = 0;
};

ActivityLogGlobals& activityGlobals()
{
    static ActivityLogGlobals globals;
    return globals;
}

bool isReplayListKind(int32_t kind) { return kind == 0 || kind == 1; }

int32_t replayNow()
{
    auto* clock = activityGlobals().clock;
    return clock != nullptr ? clock() : static_cast<int32_t>(std::time(nullptr));
}

int32_t replayLogInt(const LogicJSONObject& log, const char* key)
{
    const LogicJSONNumber* number = log.getJSONNumber(String(key));
    return number != nullptr ? number->getIntValue() : 0;
}

// The deck row packs each card; the empty slots go to the end of the row.
void readReplayDeck(int32_t (&row)[LogicSpellDeck::SIZE], const LogicSpellDeck* deck, bool tournament)
{
    // The zeros from this fill remain only when there is no deck; with a deck, every place is
    // overwritten by a card or by -1.
    std::fill(std::begin(row), std::end(row), 0);
    if (deck == nullptr)
        return;
    int32_t filled = 0;
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        const LogicSpell* spell = deck->getSpell(slot);
        if (spell == nullptr || spell->getDataId() < 0)
            continue;
        // Level 9 and data id 26 give 9 * 65536 + 26 = 589850; in a tournament the level is
        // replaced by 127, whatever the card holds. Cards are written at filled, not at slot, so
        // gaps in the deck close up.
        const int32_t level = tournament ? 127 : spell->getLevel();
        row[filled++] = static_cast<int32_t>((static_cast<uint32_t>(level) << 16) |
                                             (static_cast<uint32_t>(spell->getDataId()) & 0xffffu));
    }
    std::fill(std::begin(row) + filled, std::end(row), -1);
}

// Copies one player of the parsed log into the record's slot at index, which must be below 4.
// record.tournament has to be set before the call, since it decides the level packed into the deck
// row.
void readReplayPlayer(BattleReplay& record, int32_t index, const LogicBattleLogPlayer& player)
{
    readReplayDeck(record.decks[index], player.getSpells(), record.tournament != 0);
    BattleReplay::Player& entry = record.players[index];
    entry.name = player.getName().c_str();
    entry.clanName = player.getAllianceName().c_str();
    entry.homeId = joinWords(player.getHomeId()->higherInt, player.getHomeId()->lowerInt);
    entry.clanBadge = player.getAllianceBadge();
    entry.stars = player.getStars();
    entry.expLevel = player.getExpLevel();
    entry.scoreT = player.getScoreT();
    entry.scoreP = player.getScoreP();
    entry.scoreBefore = player.getScore() - player.getScoreP();
}

} // namespace

// The top-level values are read directly from the JSON object, the players through LogicBattleLog.
// A false result doesn't always mean an untouched record, because a cut count is reported only
// after the record has been filled.
bool readBattleLog(BattleReplay& record, const char* json)
{
    if (json == nullptr)
        return false;
    std::unique_ptr<LogicJSONObject> log(LogicJSONParser::parseObject(String(json)));
    if (!log)
        return false;
    const LogicJSONBoolean* tournament = log->getJSONBoolean(String("tournament"));
    record.tournament = tournament != nullptr && tournament->getValue() ? 1 : 0;
    record.content = replayLogInt(*log, "content");
    record.contentAlt = replayLogInt(*log, "content_alt");
    // The per-player tables hold four players: a larger count from outside is cut.
    const int32_t count = replayLogInt(*log, "pcount");
    // A count of 6 is stored as 4 and the function returns false; a count of -1 is stored as 0,
    // also with false.
    record.playerCount = std::clamp(count, 0, MAX_PLAYERS);
    LogicBattleLog battleLog;
    battleLog.loadFromJSON(log.get());
    for (int32_t index = 0; index < record.playerCount; ++index)
        readReplayPlayer(record, index, *battleLog.getPlayer(index));
    return count == record.playerCount;
}

namespace {

// Joins the two flat records into one list record that owns its data. The result of readBattleLog
// is ignored: a log that doesn't parse leaves the record with no players, and the entry still goes
// into the list.
BattleReplay makeBattleReplay(const ReplayHeaderRecord& header, const ReplayDataRecord& data)
{
    BattleReplay record;
    record.entryHigh = header.entryHigh;
    record.entryLow = header.entryLow;
    record.value1 = header.value1;
    record.value2 = header.value2;
    record.value3 = header.value3;
    record.ageSeconds = header.ageSeconds;
    // The server sends an age, not a time: with the clock at 1000 and an age of 60 the battle is
    // stamped 940.
    record.timeStamp = replayNow() - header.ageSeconds;
    record.replayHigh = data.replayHigh;
    record.replayLow = data.replayLow;
    record.replayKey = data.replayKey;
    record.channel = data.channel;
    record.valueJ = data.valueJ;
    record.valueF = data.valueF;
    record.valueG = data.valueG;
    readBattleLog(record, data.battleLog);
    return record;
}

// Decides whether a record is a repeat. Own battles are matched by entry id; TV entries all get
// the entry id -1, 0 in handleTvContent, so they are matched by replay id and key.
bool sameReplayKey(int32_t kind, const BattleReplay& a, const BattleReplay& b)
{
    if (kind == 0)
        return a.entryHigh == b.entryHigh && a.entryLow == b.entryLow;
    return a.replayHigh == b.replayHigh && a.replayLow == b.replayLow && a.replayKey == b.replayKey;
}

// Announces the entry count with code 2, then passes on the usable entries with kind 1. Both
// callbacks are needed, since data without the count before it would be added to an earlier
// refresh.
void handleTvContent(QuorlTVContentMessage& message)
{
    ActivityLogGlobals& globals = activityGlobals();
    if (!globals.listData || !globals.listDirect)
        return;
    const WireList<QuorlTVEntry>& entries = message.getEntries();
    globals.listDirect(2, entries.size(), message.getChannel());
    for (int32_t i = 0; i < entries.size(); ++i) {
        const QuorlTVEntry* entry = entries.get(i);
        if (entry == nullptr) {
            log("QuorlTVEntry was NULL, replay was discarded");
            continue;
        }
        if (entry->getBattleLogJson() == nullptr) {
            log("QuorlTVEntry's BattleLogJSON was NULL, replay was discarded");
            continue;
        }
        if (!entry->hasReplay()) {
            log("QuorlTVEntry's ReplayId was NULL, replay was discarded");
            continue;
        }
        ReplayHeaderRecord header;
        header.entryHigh = -1;
        header.entryLow = 0;
        header.value1 = entry->getValueC();
        header.value2 = entry->getValueD();
        header.value3 = entry->getValueE();
        header.kind = entry->getValueH();
        header.senderHigh = 0;
        header.senderLow = 0;
        header.ageSeconds = entry->getValueI();
        ReplayDataRecord data;
        data.replayHigh = entry->getReplayId().higherInt;
        data.replayLow = entry->getReplayId().lowerInt;
        data.replayKey = entry->getReplayValue();
        data.channel = message.getChannel();
        data.valueJ = entry->getValueJ();
        data.valueF = entry->getValueF();
        data.valueG = entry->getValueG();
        // data.battleLog points into this local copy, so the receiver may use it during the call
        // only and has to copy what it keeps.
        const std::string json = entry->getBattleLogJson()->c_str();
        data.battleLog = json.c_str();
        data.battleLogSize = static_cast<int32_t>(json.size()) + 1;
        globals.listData(1, &header, &data);
    }
}

// Command 524: one of its two values carries the replay id.
void sendTvReplaySeen(bool seen, int32_t idHigh, int32_t idLow)
{
    if (!isRunning())
        return;
    LogicTvReplaySeenCommand command;
    if (seen)
        command.setAdd(idHigh, idLow);
    else
        command.setRemove(idHigh, idLow);
    sendCommand(command, seen ? "markTvReplaySeen" : "clearTvReplayPending");
}

void handleBattleReportStream(BattleReportStreamMessage& message)
{
    ActivityLogGlobals& globals = activityGlobals();
    if (!globals.listDirect)
        return;
    const WireList<BattleReportStreamEntry>& entries = message.getEntries();
    globals.listDirect(1, entries.size(), 0);
    for (int32_t i = 0; i < entries.size(); ++i) {
        const BattleReportStreamEntry* entry = entries.get(i);
        if (entry == nullptr) {
            log("BattleReportStreamEntry was NULL in the BattleStream, replay was discarded");
            continue;
        }
        convertBattleReport(*entry);
    }
}

} // namespace

Listener::~Listener() = default;

void askForTvContent(int32_t channel)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<AskForTVContentMessage>();
    message->setChannel(channel);
    sendMessage(std::move(message));
}

void askForBattleReplayStream(int32_t avatarHigh, int32_t avatarLow)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<AskForBattleReplayStreamMessage>();
    message->setAvatarId(LogicLong(avatarHigh, avatarLow));
    sendMessage(std::move(message));
}

void markTvReplaySeen(int32_t idHigh, int32_t idLow) { sendTvReplaySeen(true, idHigh, idLow); }
void clearTvReplayPending(int32_t idHigh, int32_t idLow) { sendTvReplaySeen(false, idHigh, idLow); }

void setReplayListCallbacks(ReplayListDataCallback data, ReplayListDirectCallback direct)
{
    activityGlobals().listData = std::move(data);
    activityGlobals().listDirect = std::move(direct);
}

void registerReplayListReceivers()
{
    setReplayListCallbacks(onReplayListData, onReplayListDirect);
}

void onBattleReportCount(int32_t count)
{
    if (activityGlobals().listDirect)
        activityGlobals().listDirect(1, count, 0);
}

void convertBattleReport(const AvatarStreamEntry& entry)
{
    ActivityLogGlobals& globals = activityGlobals();
    if (!globals.listData)
        return;
    const int32_t type = entry.getAvatarStreamEntryType();
    // The cast below is valid only for report entries, and this type check is what ensures it.
    if (type != 1 && type != 2)
        return;
    const auto& report = static_cast<const BattleReportStreamEntry&>(entry);
    if (report.getBattleLog() == nullptr) {
        log("BattleReportStreamEntry BattleLogJSON was NULL, replay was discarded");
        return;
    }
    ReplayHeaderRecord header;
    header.entryHigh = report.getEntryId().higherInt;
    header.entryLow = report.getEntryId().lowerInt;
    header.value1 = report.getValueK();
    header.value2 = report.getValueL();
    header.value3 = report.getValueM();
    header.kind = type;
    const std::string sender = report.getSenderName() != nullptr ? report.getSenderName()->c_str() : "";
    header.senderName = report.getSenderName() != nullptr ? sender.c_str() : nullptr;
    header.senderNameSize = report.getSenderName() != nullptr ? static_cast<int32_t>(sender.size()) + 1 : 0;
    if (report.getSenderAvatarId().has_value()) {
        header.senderHigh = report.getSenderAvatarId()->higherInt;
        header.senderLow = report.getSenderAvatarId()->lowerInt;
    }
    header.senderValue = report.getSenderValue();
    header.ageSeconds = report.getAgeSeconds();
    header.newFlag = report.getNewFlag() ? 1 : 0;
    header.secondFlag = report.getSecondFlag() ? 1 : 0;
    ReplayDataRecord data;
    // Without a replay the ids keep their default of -1, which onReplayListData takes as the sign
    // that there is none.
    if (report.hasReplay()) {
        data.replayHigh = report.getReplayId().higherInt;
        data.replayLow = report.getReplayId().lowerInt;
    }
    data.replayKey = report.getReplayValue();
    const std::string json = report.getBattleLog()->c_str();
    data.battleLog = json.c_str();
    data.battleLogSize = static_cast<int32_t>(json.size()) + 1;
    globals.listData(0, &header, &data);
}

// An unknown kind is ignored. The pointer isn't owned, so it has to be set to null before the
// listener is destroyed.
void setListener(int32_t listKind, Listener* listener)
{
    if (isReplayListKind(listKind))
        activityGlobals().lists[listKind].listener = listener;
}

const std::vector<BattleReplay>& list(int32_t listKind)
{
    static const std::vector<BattleReplay> none;
    return isReplayListKind(listKind) ? activityGlobals().lists[listKind].records : none;
}

bool isDone(int32_t listKind) { return isReplayListKind(listKind) && activityGlobals().lists[listKind].done; }
void setClock(int32_t (*nowSeconds)()) { activityGlobals().clock = nowSeconds; }

// Merges one record into its list, tells the listener, and counts it towards the refresh started
// by onReplayListDirect. New and repeated records count alike. When the count is reached the whole
// list, older records included, is sorted and reported as done.
void onReplayListData(int32_t kind, const ReplayHeaderRecord* header, const ReplayDataRecord* data)
{
    if (!isReplayListKind(kind) || header == nullptr || data == nullptr)
        return;
    ReplayList& target = activityGlobals().lists[kind];
    const BattleReplay record = makeBattleReplay(*header, *data);
    const bool noReplay = record.replayHigh < 0 || record.replayLow < 0;
    auto found = std::find_if(target.records.begin(), target.records.end(),
                              [&](const BattleReplay& existing) { return sameReplayKey(kind, existing, record); });
    if (found == target.records.end()) {
        target.records.push_back(record);
        if (target.listener != nullptr)
            target.listener->battleReplayReceived(kind, record);
    } else {
        // For an own battle a repeat refreshes the three values and the replay id but keeps the
        // stored age, time stamp and battle log.
        if (kind == 0) {
            found->value1 = record.value1;
            found->value2 = record.value2;
            found->value3 = record.value3;
            found->replayHigh = noReplay ? -1 : record.replayHigh;
            found->replayLow = noReplay ? -1 : record.replayLow;
            found->replayKey = noReplay ? -1 : record.replayKey;
        } else {
            // A TV repeat takes the new age and time stamp, which can move the entry in the sort
            // below; its replay id already matches by the search.
            found->ageSeconds = record.ageSeconds;
            found->timeStamp = record.timeStamp;
            found->valueJ = record.valueJ;
            found->valueF = record.valueF;
            found->valueG = record.valueG;
            if (noReplay) {
                found->replayHigh = -1;
                found->replayLow = -1;
                found->replayKey = -1;
            }
        }
        if (target.listener != nullptr)
            target.listener->battleReplayUpdated(kind, *found);
    }
    ++target.received;
    if (target.received == target.expected) {
        target.done = true;
        // Newest first: stamps 940, 970, 955 end up as 970, 955, 940. Equal stamps keep their
        // order, and the unsigned comparison sorts stamps past 2^31 - 1 as later instead of
        // negative.
        std::stable_sort(target.records.begin(), target.records.end(), [](const BattleReplay& a, const BattleReplay& b) {
            return static_cast<uint32_t>(a.timeStamp) > static_cast<uint32_t>(b.timeStamp);
        });
        if (target.listener != nullptr)
            target.listener->replayListDone(kind);
    }
}

// Code 1 refers to list 0 and code 2 to list 1. The progress is reset but the records stay, so
// they can still be read through list while the refresh runs.
void onReplayListDirect(int32_t code, int32_t count, int32_t extra)
{
    if (code != 1 && code != 2)
        return;
    ReplayList& target = activityGlobals().lists[code - 1];
    target.done = false;
    target.expected = count;
    target.received = 0;
    if (target.listener != nullptr)
        target.listener->replayCountReceived(code, count, extra);
}

void clearLists()
{
    for (ReplayList& target : activityGlobals().lists) {
        target.records.clear();
        target.expected = 0;
        target.received = 0;
        target.done = false;
    }
}

void requestBattleReplay(int32_t sourceKind, int32_t replayHigh, int32_t replayLow, int32_t replayKey,
                         int32_t entryValue)
{
    if (!isRunning())
        return;
    // Indexed by sourceKind: kind 1 gives code 1, kind 3 gives code 2, and 0, 2 and 4 give 3. The
    // range check below has to stay ahead of the lookup.
    static const int32_t kSourceCodes[] = {3, 1, 3, 2, 3};
    if (sourceKind < 0 || sourceKind > 4)
        return;
    auto message = std::make_unique<HomeBattleReplayMessage>();
    message->setReplayId(LogicLong(replayHigh, replayLow));
    message->setReplayValue(replayKey);
    message->setEntryValue(entryValue);
    message->setValue(-1);
    message->setSourceCode(kSourceCodes[sourceKind]);
    message->setSourceFlag0(sourceKind == 0);
    message->setSourceFlag1(sourceKind == 1);
    message->setSourceFlag2(sourceKind == 2);
    message->setSourceFlag3(sourceKind == 3);
    message->setSourceFlag4(sourceKind == 4);
    message->setTrailingValue(0);
    sendMessage(std::move(message));
}

void setReplayCallbacks(ReplayDataCallback data, ReplayDirectCallback direct)
{
    activityGlobals().replayData = std::move(data);
    activityGlobals().replayDirect = std::move(direct);
}

// Dispatches by message type, which is also what makes the static casts valid. A known type
// returns true even when no callback is set or the data was bad; false means only that the type
// isn't handled here.
bool handleMessage(QuillonMessage& message)
{
    ActivityLogGlobals& globals = activityGlobals();
    switch (message.getMessageType()) {
    case QuorlTVContentMessage::MESSAGE_TYPE:
        handleTvContent(static_cast<QuorlTVContentMessage&>(message));
        return true;
    case BattleReportStreamMessage::MESSAGE_TYPE:
        handleBattleReportStream(static_cast<BattleReportStreamMessage&>(message));
        return true;
    case HomeBattleReplayDataMessage::MESSAGE_TYPE: {
        if (!globals.replayData || !globals.replayDirect) {
            log("NO REPLAY CB FUNC");
            return true;
        }
        auto& replay = static_cast<HomeBattleReplayDataMessage&>(message);
        const auto& packed = replay.getReplayData();
        uint8_t* inflated = nullptr;
        // The length stays -1 when the message has no data or more than an int32_t can count, and
        // so ends in the failure branch below.
        int32_t length = -1;
        if (packed.has_value() && packed->size() <= static_cast<size_t>(INT32_MAX))
            length = decompressInMySQLFormat(packed->data(), static_cast<int32_t>(packed->size()), &inflated, 1);
        // Takes over the inflated buffer so that it is freed on every way out; a null pointer is
        // fine here.
        std::unique_ptr<uint8_t[]> owned(inflated);
        if (length < 0 || length > LogicGameBattle::MAX_RECORDING_BYTES) {
            globals.replayDirect(0, 0, 0);
            return true;
        }
        ReplayBytesRecord record{owned.get(), length, replay.getValue()};
        globals.replayData(0, record);
        return true;
    }
    case HomeBattleReplayFailedMessage::MESSAGE_TYPE:
        if (!globals.replayDirect)
            log("NO REPLAY CB FUNC");
        else
            globals.replayDirect(0, static_cast<HomeBattleReplayFailedMessage&>(message).getErrorCode(), 0);
        return true;
    default:
        return false;
    }
}

// Installs replay callbacks that keep the outcome here and then tell the sinks. Both react to code
// 0 only.
void registerReplayPlayback(ReplayFetchedSink fetched, ReplayFailedSink failed)
{
    setReplayCallbacks(
        [fetched](int32_t code, const ReplayBytesRecord& record) {
            if (code != 0)
                return;
            // The recording is copied, because record.bytes is freed after this callback; the sink
            // then gets the stored copy.
            activityGlobals().fetched.assign(record.bytes, record.bytes + record.length);
            if (fetched)
                fetched(activityGlobals().fetched);
        },
        [failed](int32_t code, int32_t, int32_t) {
            if (code != 0)
                return;
            activityGlobals().fetched.clear();
            activityGlobals().startMode = START_MODE_REPLAY_FAILED;
            if (failed)
                failed();
        });
}

const std::vector<uint8_t>& fetchedReplay() { return activityGlobals().fetched; }
int32_t replayStartMode() { return activityGlobals().startMode; }

void resetReplayPlayback()
{
    activityGlobals().fetched.clear();
    activityGlobals().startMode = 0;
}

} // namespace th::ActivityLog

namespace kv {

// Returns one shared object by reference, so a value written through it is seen by every later
// caller.
ViewedAccount& viewedAccountId()
{
    static ViewedAccount account;
    return account;
}

} // namespace kv
