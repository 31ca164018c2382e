/*
 * Sends ranking list requests, passes the received lists on to the game and runs a countdown for
 * the list refresh. An arriving list reaches handleListCount or handleEntry, which find the
 * message type in a table and call the registered callback with that row's kind. The kv functions
 * are those callbacks once registerLeaderBoardCallbacks has run, and they forward to the one
 * current listener. Callbacks and listener are set separately, and data is logged and dropped when
 * either is absent. The countdown has its own state and is not started by the handlers here.
 */
#include "online/services/LeaderBoard.h"

#include <memory>
#include <optional>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "online/services/ClientServices.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarRankingListMessage.h"
#include "protocol/wire/ranking/AskForCountryRankingListMessage.h"
#include "protocol/wire/ranking/AvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"
#include "protocol/wire/social/AskForLastAvatarTournamentResultsMessage.h"

namespace th::LeaderBoard {
namespace {

struct LeaderBoardSlots {
    DataCallback data;
    DirectCallback direct;
};

LeaderBoardSlots& leaderBoardSlots()
{
    static LeaderBoardSlots slots;
    return slots;
}

// Per list message: the data kind (= the direct code of its count), whether
// it carries the refresh timer, and the missing-callback texts.
struct RankingListRow {
    int32_t messageType;
    // Doubles as the data code for entries and the direct code for the count, so a receiver can
    // match the two. Direct code 6 is used for the timer and must not become a kind.
    int32_t kind;
    // When set, handleListCount reports the timer seconds as well; for other rows that argument is
    // ignored.
    bool timed;
    const char* noDirect;
    const char* noData;
};

// Returns null for a type that is not a ranking list, which both handlers treat as nothing to do.
// The rows are static, so the returned pointer stays valid after the call.
const RankingListRow* findRankingRow(int32_t messageType)
{
    static const RankingListRow rows[] = {
        {AvatarRankingListMessage::MESSAGE_TYPE, 0, true, ">> NO CB FUNC FOR LEADERBOARD DIRECT PLAYER GLOBAL",
         ">> NO CB FUNC FOR LEADERBOARD RECEIVED PLAYER GLOBAL"},
        {AvatarLocalRankingListMessage::MESSAGE_TYPE, 1, false, ">> NO CB FUNC FOR LEADERBOARD DIRECT PLAYER LOCAL",
         ">> NO CB FUNC FOR LEADERBOARD RECEIVED PLAYER LOCAL"},
        {AvatarArenaRankingListMessage::MESSAGE_TYPE, 2, false, ">> NO CB FUNC FOR LEADERBOARD DIRECT PLAYER ARENA",
         ">> NO CB FUNC FOR LEADERBOARD RECEIVED PLAYER ARENA"},
        {AllianceRankingListMessage::MESSAGE_TYPE, 3, false, ">> NO CB FUNC FOR LEADERBOARD DIRECT CLAN GLOBAL",
         ">> NO CB FUNC FOR LEADERBOARD RECEIVED CLAN GLOBAL"},
        {AllianceLocalRankingListMessage::MESSAGE_TYPE, 4, false,
         ">> NO CB FUNC FOR LEADERBOARD DIRECT CLAN LOCAL", ">> NO CB FUNC FOR LEADERBOARD RECEIVED CLAN LOCAL"},
        {CountryRankingListMessage::MESSAGE_TYPE, 5, true, ">> NO CB FUNC FOR LEADERBOARD DIRECT COUNTRY",
         ">> NO CB FUNC FOR LEADERBOARD RECEIVED COUNTRY"},
    };
    for (const RankingListRow& row : rows) {
        if (row.messageType == messageType)
            return &row;
    }
    return nullptr;
}

} // namespace

void setCallbacks(DataCallback data, DirectCallback direct)
{
    leaderBoardSlots().data = std::move(data);
    leaderBoardSlots().direct = std::move(direct);
}

void clearCallbacks() { setCallbacks(nullptr, nullptr); }

// Maps one flat request kind onto a message class and that message's own list kind. Each range is
// shifted so that its list kinds start at 1: kind 4 falls in 3 to 5 and is sent as list kind 2,
// and kind 11 also becomes 2, but in a country request. These request kinds are not the data kinds
// of the answers. A kind outside 0 to 12 sends nothing and logs nothing.
void request(int32_t kind, int64_t clanId, int32_t arenaValue, const char* filterText)
{
    if (!isRunning("ERROR: Zenthar not running, leaderboard request failed."))
        return;
    if (kind >= 0 && kind <= 2) {
        auto message = std::make_unique<AskForAvatarRankingListMessage>();
        message->setListKind(kind + 1);
        sendMessage(std::move(message));
    } else if (kind >= 3 && kind <= 5) {
        auto message = std::make_unique<AskForAvatarLocalRankingListMessage>();
        message->setListKind(kind - 2);
        // The filter applies to kind 3 alone; a null or empty text leaves the field unset instead
        // of sending an empty string.
        if (kind == 3 && filterText != nullptr && filterText[0] != '\0')
            message->setFilterText(std::make_unique<String>(filterText));
        sendMessage(std::move(message));
    } else if (kind == 6 || kind == 7) {
        auto message = std::make_unique<AskForAvatarArenaRankingListMessage>();
        message->setListKind(kind - 5);
        // Passed on unchecked for both arena kinds; the other kinds ignore arenaValue.
        message->setArenaValue(arenaValue);
        sendMessage(std::move(message));
    } else if (kind == 8 || kind == 9) {
        auto message = std::make_unique<AskForAllianceRankingListMessage>();
        message->setLocal(kind == 9);
        // Id 0 means no clan, so the request then goes out without an alliance id. Kind 8 ignores
        // clanId altogether.
        if (kind == 9 && clanId != 0)
            message->setAllianceId(LogicLong(highWord(clanId), lowWord(clanId)));
        sendMessage(std::move(message));
    } else if (kind == 10 || kind == 11) {
        auto message = std::make_unique<AskForCountryRankingListMessage>();
        message->setListKind(kind - 9);
        sendMessage(std::move(message));
    } else if (kind == 12) {
        sendMessage(std::make_unique<AskForLastAvatarTournamentResultsMessage>());
    }
}

void handleListCount(int32_t messageType, int32_t count, int32_t timerSeconds)
{
    const RankingListRow* row = findRankingRow(messageType);
    if (row == nullptr)
        return;
    const DirectCallback& direct = leaderBoardSlots().direct;
    if (!direct) {
        log(row->noDirect);
        return;
    }
    // The timer goes out before the count, so a receiver already knows the refresh time when the
    // list is announced. A global player list with 200 entries and 3600 seconds gives direct(6,
    // 3600, 0), then direct(0, 200, 0).
    if (row->timed)
        direct(6, timerSeconds, 0);
    direct(row->kind, count, 0);
}

void handleEntry(int32_t messageType, const RankingEntry& entry)
{
    const RankingListRow* row = findRankingRow(messageType);
    if (row == nullptr)
        return;
    const DataCallback& data = leaderBoardSlots().data;
    if (!data) {
        log(row->noData);
        return;
    }
    // The entry is lent for the duration of the call; a receiver that wants to keep it must copy
    // it.
    data(row->kind, &entry, nullptr);
}

Listener::~Listener() = default;
// The slot only borrows the pointer, so a listener must be replaced or set to null before it is
// destroyed. Setting a second listener silently displaces the first.
void setListener(Listener* listener) { listenerSlot<Listener>() = listener; }
Listener* getListener() { return listenerSlot<Listener>(); }

} // namespace th::LeaderBoard

namespace kv {

void onLeaderBoardData(int32_t kind, const RankingEntry* entry, void* extra)
{
    if (th::LeaderBoard::Listener* listener = th::LeaderBoard::getListener())
        listener->leaderBoardDataReceived(kind, entry, extra);
    else
        th::log("LeaderBoardDataReceived, BUT NOT HANDLED!!!");
}

void onLeaderBoardDirect(int32_t code, int32_t a, int32_t b)
{
    if (th::LeaderBoard::Listener* listener = th::LeaderBoard::getListener())
        listener->leaderBoardDirectCallback(code, a, b);
    else
        th::log("LeaderBoardDirectCallback, BUT NOT HANDLED!!!");
}

void registerLeaderBoardCallbacks() { th::LeaderBoard::setCallbacks(onLeaderBoardData, onLeaderBoardDirect); }
void unregisterLeaderBoardCallbacks() { th::LeaderBoard::clearCallbacks(); }

} // namespace kv

namespace kv::LeaderBoardTimer {
namespace {

// One countdown shared by all callers; starting it again overwrites whatever was running.
struct LeaderBoardCountdown {
    int32_t remainingTicks = 0;
    int32_t endValue = -1;
    bool running = false;
};

LeaderBoardCountdown& countdown()
{
    static LeaderBoardCountdown timer;
    return timer;
}

} // namespace

void start(int32_t seconds, int32_t timerBase)
{
    LeaderBoardCountdown& timer = countdown();
    // Multiplied in 64 bits so that a large number of seconds cannot overflow before the clamp
    // below. Results above INT32_MAX are capped there, and negative ones become 0.
    const int64_t ticks = static_cast<int64_t>(seconds) * TICKS_PER_SECOND;
    timer.remainingTicks = ticks > INT32_MAX ? INT32_MAX : (ticks < 0 ? 0 : static_cast<int32_t>(ticks));
    timer.endValue = seconds + timerBase;
    // With zero or negative seconds the countdown never runs, so tick() will not report an expiry
    // for it.
    timer.running = timer.remainingTicks > 0;
}

// Counts one tick per call and returns true exactly once, on the call that reaches zero. With 3
// ticks remaining, the first two calls return false and the third true; later calls return false
// until the next start.
bool tick()
{
    LeaderBoardCountdown& timer = countdown();
    if (!timer.running)
        return false;
    if (--timer.remainingTicks > 0)
        return false;
    timer.running = false;
    return true;
}

// Puts back the defaults: no ticks, end value -1, not running. A plain expiry, by contrast, leaves
// the end value in place.
void reset() { countdown() = LeaderBoardCountdown(); }
int32_t getRemainingTicks() { return countdown().remainingTicks; }
int32_t getEndValue() { return countdown().endValue; }

} // namespace kv::LeaderBoardTimer
