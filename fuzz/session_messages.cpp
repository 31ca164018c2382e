// The session's handling of decoded server messages while its connection
// waits for the login reply: logins accepted and refused (with redirect
// hosts), alliance and avatar streams, ranking lists, in any order and with
// any payload. The connection runs against a silent local server on
// loopback; after every input it is back in a state the session knows, and
// an input that leaves it elsewhere than "login sent" has it reconnect.
//
// Input: up to eight messages, each a type selector byte, a version byte, a
// 16-bit length (big-endian) and that many payload bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "protocol/session/MemoryKeyStore.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/MonotonicClock.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/ZentharInitData.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/localserver/LoginScript.h"
#include "protocol/localserver/TestPeer.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

class QuietSessionLog : public Zenthar::SessionLog {
public:
    void write(Zenthar::SessionLogLevel, const String&) override {}
};

const int32_t kSessionFuzzTypes[] = {
    LoginOkMessage::MESSAGE_TYPE,
    LoginFailedMessage::MESSAGE_TYPE,
    AllianceStreamMessage::MESSAGE_TYPE,
    AllianceRankingListMessage::MESSAGE_TYPE,
    AllianceLocalRankingListMessage::MESSAGE_TYPE,
    AvatarRankingListMessage::MESSAGE_TYPE,
    AvatarLocalRankingListMessage::MESSAGE_TYPE,
    AvatarArenaRankingListMessage::MESSAGE_TYPE,
    CountryRankingListMessage::MESSAGE_TYPE,
    AvatarStreamMessage::MESSAGE_TYPE,
    AvatarStreamEntryMessage::MESSAGE_TYPE,
};

int32_t connectionState()
{
    Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
    return connection != nullptr ? connection->getConnectionState() : -1;
}

// Updates until the login has been sent and is waiting (bounded).
bool waitForLoginSent()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (connectionState() == Zenthar::ServerConnection::STATE_LOGIN_SENT)
            return true;
        const int32_t state = connectionState();
        if (state == Zenthar::ServerConnection::STATE_LOGGED_IN || state == Zenthar::ServerConnection::STATE_CLOSED ||
            state == Zenthar::ServerConnection::STATE_LOGIN_REFUSED)
            Zenthar::getServerConnection()->requestReconnect();
        Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

bool setUpSession()
{
    // Kept to the process's end on purpose: the peer's and the session's
    // threads still run when the exit handlers would destroy statics (the
    // login script went first and a late login read it).
    static TestPeer& peer = *new TestPeer{TransportSettings()};
    static LoginScript& script = *new LoginScript{peer};
    static Zenthar::MemoryKeyStore& store = *new Zenthar::MemoryKeyStore;
    static Zenthar::SteadyMonotonicClock& clock = *new Zenthar::SteadyMonotonicClock;
    static QuietSessionLog& log = *new QuietSessionLog;
    PeerLoginReply silent;
    silent.kind = PeerLoginReply::Kind::Silent;
    script.setDefault(silent);
    script.setKeepLogins(false);
    peer.setRecordFrames(false);
    peer.setKeptCloseRecords(0);
    if (!peer.start("127.0.0.1", 0))
        return false;
    Zenthar::SessionServices services;
    services.keyStore = &store;
    services.clock = &clock;
    services.log = &log;
    Zenthar::setServices(services);
    ZentharInitData data;
    data.environment = Zenthar::ENVIRONMENT_PROD;
    data.host = "game.invalid";
    data.overrideHost = "127.0.0.1";
    data.overridePorts.push_back(String(std::to_string(peer.getPort()).c_str()));
    // Retries go at once and never give up: every input starts from a login sent.
    data.reconnect.firstDelayMilliseconds = 0;
    data.reconnect.jitterPercent = 0;
    data.reconnect.maxAttempts = 1 << 30;
    Zenthar::init(data);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUpSession();
    if (!ready || size > 8192 || !waitForLoginSent())
        return 0;
    size_t at = 0;
    for (int messages = 0; messages < 8 && at + 4 <= size; ++messages) {
        const int32_t type = kSessionFuzzTypes[data[at] % (sizeof(kSessionFuzzTypes) / sizeof(kSessionFuzzTypes[0]))];
        const int32_t version = data[at + 1];
        size_t length = (static_cast<size_t>(data[at + 2]) << 8) | data[at + 3];
        at += 4;
        length = std::min(length, size - at);
        uint8_t* payload = nullptr;
        if (length > 0) {
            payload = new uint8_t[length];
            std::memcpy(payload, data + at, length);
        }
        at += length;
        Zenthar::handleRawMessage(new RawMessage(type, version, payload, static_cast<int32_t>(length)));
        const int32_t state = connectionState();
        check(state == 1 || state == 2 || state == 3 || state == 6 || state == 7 || state == 8);
    }
    Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.0f);
    return 0;
}
