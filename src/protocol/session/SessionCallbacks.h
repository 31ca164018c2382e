#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QuillonMessage;
class RawMessage;
struct ZentharLoginData;
struct ZentharLoginRefusal;

namespace Zenthar {

// The game's receivers that the session calls. An empty slot is skipped.
using RawMessageCallback = std::function<void(std::unique_ptr<RawMessage> message)>;
// kind 0 round trip, 1 out of sync, 2 connection code, 3 login values,
// 4 shutdown notice, 5 another device logged in.
using SessionEventCallback = std::function<void(int32_t kind, int32_t a, int32_t b)>;
// kind 0: data set; kind 1: refusal set.
using LoginDataCallback =
    std::function<void(int32_t kind, const ZentharLoginData* data, const ZentharLoginRefusal* refusal)>;
using DirectCallback = std::function<void(int32_t code, int32_t a, int32_t b)>;
// The message stays owned by the dispatch and is valid during the call.
using MessageDataCallback = std::function<void(int32_t code, QuillonMessage* message, void* extra)>;

// A command whose type the logic's factory does not make, for the game to
// execute (valid during the call).
struct ServerCommandRecord {
    int32_t type = 0;
    const uint8_t* payload = nullptr;
    int32_t length = 0;
    int32_t issueTick = -1;
    int32_t executeTick = -1;
};
// Returns the command's fail code (0 executed).
using ServerCommandCallback = std::function<int32_t(const ServerCommandRecord& command, int32_t flags)>;
// One tick of the current logic.
using LogicTickCallback = std::function<void()>;
using ChecksumCallback = std::function<int32_t()>;
// Restores the current logic from the bytes; returns how many it read.
using RestoreStateCallback = std::function<int32_t(const uint8_t* bytes, int32_t count, int32_t flags)>;

// Avatar data records (valid during the call). Kind 1: name; kind 2: clan joined.
struct AvatarNameRecord {
    const char* name = nullptr;
    bool nameSet = false;
    int32_t changeCount = 0;
};
struct AvatarAllianceRecord {
    int32_t idHigh = -1;
    int32_t idLow = -1;
    const char* name = nullptr;
    int32_t badge = -1;
    int32_t role = 0;
};
using AvatarDataCallback = std::function<void(int32_t kind, const void* record, const void* second)>;

struct SessionCallbacks {
    RawMessageCallback rawMessage;
    SessionEventCallback sessionEvent;
    LoginDataCallback loginData;
    DirectCallback playersOnline;
    DirectCallback matchmakingDirect;
    MessageDataCallback matchmakingData;
    DirectCallback clanDirect;
    ServerCommandCallback serverCommand;
    LogicTickCallback logicTick;
    ChecksumCallback checksum;
    RestoreStateCallback restoreState;
    AvatarDataCallback avatarData;
    DirectCallback avatarDirect;
};

void setRawMessageCallback(RawMessageCallback callback);
void setSessionEventCallback(SessionEventCallback callback);
void setLoginDataCallback(LoginDataCallback callback);
void setPlayersOnlineCallback(DirectCallback callback);
void setMatchmakingDirectCallback(DirectCallback callback);
void setMatchmakingDataCallback(MessageDataCallback callback);
void setClanDirectCallback(DirectCallback callback);
void setServerCommandCallback(ServerCommandCallback callback);
void setLogicTickCallback(LogicTickCallback callback);
void setChecksumCallback(ChecksumCallback callback);
void setRestoreStateCallback(RestoreStateCallback callback);
void setAvatarDataCallback(AvatarDataCallback callback);
void setAvatarDirectCallback(DirectCallback callback);
const SessionCallbacks& getCallbacks();
// Empties every slot (the debug sink included).
void clearCallbacks();

void reportSessionEvent(int32_t kind, int32_t a, int32_t b);

} // namespace Zenthar
