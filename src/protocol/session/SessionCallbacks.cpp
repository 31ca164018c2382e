/*
 * Keeps the game's callbacks in one static record: the setters fill its slots, getCallbacks() lets
 * the rest of the session read them, and clearCallbacks() empties them together. Setting a slot
 * again replaces the earlier callback, so there is one listener per kind.
 */
#include "protocol/session/SessionCallbacks.h"

#include <utility>

#include "protocol/session/DebugChannel.h"

namespace Zenthar {

namespace {

SessionCallbacks& sessionCallbackSlots()
{
    static SessionCallbacks slots;
    return slots;
}

} // namespace

void setRawMessageCallback(RawMessageCallback callback) { sessionCallbackSlots().rawMessage = std::move(callback); }
void setSessionEventCallback(SessionEventCallback callback) { sessionCallbackSlots().sessionEvent = std::move(callback); }
void setLoginDataCallback(LoginDataCallback callback) { sessionCallbackSlots().loginData = std::move(callback); }
void setPlayersOnlineCallback(DirectCallback callback) { sessionCallbackSlots().playersOnline = std::move(callback); }
void setMatchmakingDirectCallback(DirectCallback callback) { sessionCallbackSlots().matchmakingDirect = std::move(callback); }
void setMatchmakingDataCallback(MessageDataCallback callback) { sessionCallbackSlots().matchmakingData = std::move(callback); }
void setClanDirectCallback(DirectCallback callback) { sessionCallbackSlots().clanDirect = std::move(callback); }
void setServerCommandCallback(ServerCommandCallback callback) { sessionCallbackSlots().serverCommand = std::move(callback); }
void setLogicTickCallback(LogicTickCallback callback) { sessionCallbackSlots().logicTick = std::move(callback); }
void setChecksumCallback(ChecksumCallback callback) { sessionCallbackSlots().checksum = std::move(callback); }
void setRestoreStateCallback(RestoreStateCallback callback) { sessionCallbackSlots().restoreState = std::move(callback); }
void setAvatarDataCallback(AvatarDataCallback callback) { sessionCallbackSlots().avatarData = std::move(callback); }
void setAvatarDirectCallback(DirectCallback callback) { sessionCallbackSlots().avatarDirect = std::move(callback); }

// Refers to the live record, not a copy: later setter calls and clearCallbacks() show through it.
const SessionCallbacks& getCallbacks()
{
    return sessionCallbackSlots();
}

void clearCallbacks()
{
    // Assigning a fresh record empties every slot at once, including any added to the struct
    // later. The debug callback has its own setter in the debug channel, so it is reset
    // separately.
    sessionCallbackSlots() = SessionCallbacks();
    setDebugMessageCallback(nullptr);
    clearDebugMessages();
}

// With no callback set the event is dropped, not kept for one that is set later.
void reportSessionEvent(int32_t kind, int32_t a, int32_t b)
{
    if (sessionCallbackSlots().sessionEvent)
        sessionCallbackSlots().sessionEvent(kind, a, b);
}

} // namespace Zenthar
