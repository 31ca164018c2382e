/*
 * Carries the session's turn logic to the game: tick, checksum and restore go through the callback
 * table, while writing state goes to the battle last given to setBattle. The listener accessors
 * forward to the turn synchronisation. Avatar changes leave either as plain numbers or as a
 * record, each led by a code for its kind. When a callback is not set, the call does nothing
 * beyond a possible log line, or answers a default.
 */
#include "protocol/session/RealtimeCb.h"

#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/TurnSync.h"

namespace Zenthar {

namespace {

// Returns the pointer by reference, so that setBattle writes the same slot getBattle reads.
LogicRealtimeListener*& publishedBattle()
{
    static LogicRealtimeListener* battle = nullptr;
    return battle;
}

// Hands the flag back after logging, so a caller can report and branch in one condition.
bool realtimeAvatarCallbackMissing(bool missing)
{
    if (missing)
        logText(SessionLogLevel::Print, String("ERROR, NO AVATAR CB!!"));
    return missing;
}

} // namespace

void setBattle(LogicRealtimeListener* battle) { publishedBattle() = battle; }
LogicRealtimeListener* getBattle() { return publishedBattle(); }

RealtimeCb* getRealtimeCb() { return turnSync().getRealtimeCb(); }
LogicRealtimeListener* getRealtimeListener() { return turnSync().getRealtimeListener(); }

void setRealtimeListener(LogicRealtimeListener* listener)
{
    if (!turnSync().setRealtimeListener(listener))
        logText(SessionLogLevel::Print, String("ERROR: GameMode not inited"));
}

RealtimeCb::RealtimeCb() : m_clientAvatar(nullptr) {}

RealtimeCb::~RealtimeCb() = default;

void RealtimeCb::destruct()
{
    LogicRealtimeListener::destruct();
    LogicAvatarModifier::destruct();
    // Only the pointer is dropped; the avatar itself is not deleted here.
    m_clientAvatar = nullptr;
}

void RealtimeCb::tick()
{
    if (getCallbacks().logicTick)
        getCallbacks().logicTick();
}

int32_t RealtimeCb::getChecksum()
{
    return getCallbacks().checksum ? getCallbacks().checksum() : DEFAULT_CHECKSUM;
}

int32_t RealtimeCb::getLogicType()
{
    return getRealtimeMode();
}

int32_t RealtimeCb::writeState(ChecksumEncoder& encoder, LogicClientAvatar* avatar)
{
    LogicRealtimeListener* battle = getBattle();
    if (battle == nullptr) {
        logText(SessionLogLevel::Print, String("ERROR, NO BATTLE SET"));
        return 0;
    }
    battle->writeState(encoder, avatar);
    return 1;
}

void RealtimeCb::readState(ByteStream& stream, bool live)
{
    const RestoreStateCallback& restore = getCallbacks().restoreState;
    if (!restore) {
        logText(SessionLogLevel::Print, String("ERROR, NO DECODE FUNC SET"));
        return;
    }
    const int32_t offset = stream.getOffset();
    const int32_t left = stream.getLength() - offset;
    // With nothing left to read the game still gets the call, with null bytes and length 0.
    const uint8_t* bytes = left > 0 && stream.getByteArray() != nullptr ? stream.getByteArray() + offset : nullptr;
    const int32_t read = restore(bytes, left > 0 ? left : 0, live ? 1 : 0);
    // With offset 10 and length 50, left is 40: a read of 12 moves the offset to 22, a read of 41
    // moves it to 50 and marks the error, and a negative read leaves it at 10 and marks the error.
    if (read < 0 || read > left) {
        logText(SessionLogLevel::Error,
                String::format("Restore read %d of %d state bytes; state refused", read, left > 0 ? left : 0));
        stream.setOffset(read < 0 ? offset : stream.getLength(), 0);
        stream.setReadError();
        return;
    }
    stream.setOffset(offset + read, 0);
}

void RealtimeCb::setAvatar(LogicClientAvatar* avatar)
{
    m_clientAvatar = avatar;
    LogicAvatarModifier::setAvatar(avatar);
}

void RealtimeCb::onGoldSpent(int32_t value, int32_t gold)
{
    logText(SessionLogLevel::Print, String::format("Spent Gold: %d", gold));
    const DirectCallback& direct = getCallbacks().avatarDirect;
    // The gold goes out before the value, the reverse of this method's own parameter order.
    if (!realtimeAvatarCallbackMissing(!direct))
        direct(1, gold, value);
}

void RealtimeCb::setAlliance(LogicLong* allianceId, const String& name, int32_t badge, int32_t role)
{
    // Takes ownership at once, so the id is freed on the early return below as well.
    std::unique_ptr<LogicLong> id(allianceId);
    logText(SessionLogLevel::Print, String("Alliance Joined"));
    const AvatarDataCallback& data = getCallbacks().avatarData;
    if (realtimeAvatarCallbackMissing(!data))
        return;
    // The record's name points into this copy, so it is valid only while the callback runs.
    const String nameCopy(name);
    AvatarAllianceRecord record;
    record.idHigh = id ? id->higherInt : -1;
    record.idLow = id ? id->lowerInt : -1;
    record.name = nameCopy.c_str();
    record.badge = badge;
    record.role = role;
    data(2, &record, nullptr);
}

void RealtimeCb::leaveAlliance(const LogicLong* allianceId)
{
    logText(SessionLogLevel::Print, String("Alliance Left"));
    const DirectCallback& direct = getCallbacks().avatarDirect;
    if (realtimeAvatarCallbackMissing(!direct))
        return;
    // A null id goes out as -1/-1. Unlike in setAlliance, the id stays with the caller.
    direct(0, allianceId != nullptr ? allianceId->higherInt : -1, allianceId != nullptr ? allianceId->lowerInt : -1);
}

void RealtimeCb::setName(const String& name, int32_t setByUser, int32_t state)
{
    const AvatarDataCallback& data = getCallbacks().avatarData;
    if (realtimeAvatarCallbackMissing(!data))
        return;
    const String nameCopy(name);
    AvatarNameRecord record;
    record.name = nameCopy.c_str();
    record.nameSet = setByUser != 0;
    record.changeCount = state;
    data(1, &record, nullptr);
}

} // namespace Zenthar
