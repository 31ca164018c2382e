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

struct SessionCallbacks {
    RawMessageCallback rawMessage;
    SessionEventCallback sessionEvent;
    LoginDataCallback loginData;
    DirectCallback playersOnline;
    DirectCallback matchmakingDirect;
    MessageDataCallback matchmakingData;
    DirectCallback clanDirect;
};

void setRawMessageCallback(RawMessageCallback callback);
void setSessionEventCallback(SessionEventCallback callback);
void setLoginDataCallback(LoginDataCallback callback);
void setPlayersOnlineCallback(DirectCallback callback);
void setMatchmakingDirectCallback(DirectCallback callback);
void setMatchmakingDataCallback(MessageDataCallback callback);
void setClanDirectCallback(DirectCallback callback);
const SessionCallbacks& getCallbacks();
// Empties every slot (the debug sink included).
void clearCallbacks();

void reportSessionEvent(int32_t kind, int32_t a, int32_t b);

} // namespace Zenthar
