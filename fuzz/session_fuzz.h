#pragma once

// The session's receive path for fuzz targets: one session whose connection
// never reaches a server (nothing updates it, and its port would refuse),
// taken back to "login sent" for every input without a round trip, and fed
// messages as the transport hands them over.
//
// Input form of the targets that use forEachMessage: up to eight messages,
// each a type selector byte (an index into the target's type table), a
// version byte, a 16-bit big-endian length and that many payload bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

#include "protocol/session/MemoryKeyStore.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/MonotonicClock.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/ZentharInitData.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"

namespace sessionfuzz {

inline void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

class QuietSessionLog : public Zenthar::SessionLog {
public:
    void write(Zenthar::SessionLogLevel, const String&) override {}
};

inline int32_t connectionState()
{
    Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
    return connection != nullptr ? connection->getConnectionState() : -1;
}

// A loopback port that refuses every connection: bound, never listening,
// and kept so to the process's end.
inline int refusingPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

// Starts the session once (handlers: the feature messages' receivers, null
// for the session's default). False when it cannot run.
inline bool start(Zenthar::ServiceHandlers* handlers = nullptr)
{
    static Zenthar::MemoryKeyStore& store = *new Zenthar::MemoryKeyStore;
    static Zenthar::SteadyMonotonicClock& clock = *new Zenthar::SteadyMonotonicClock;
    static QuietSessionLog& log = *new QuietSessionLog;
    const int port = refusingPort();
    if (port <= 0)
        return false;
    Zenthar::SessionServices services;
    services.keyStore = &store;
    services.clock = &clock;
    services.log = &log;
    services.serviceHandlers = handlers;
    Zenthar::setServices(services);
    ZentharInitData data;
    data.environment = Zenthar::ENVIRONMENT_PROD;
    data.host = "game.invalid";
    data.overrideHost = "127.0.0.1";
    data.overridePorts.push_back(String(std::to_string(port).c_str()));
    // A failed attempt (a refusal, a redirect) gives up at once and closes:
    // no socket or thread is made for any input, and every input meets the
    // same back-off.
    data.reconnect.maxAttempts = 0;
    Zenthar::init(data);
    return Zenthar::getServerConnection() != nullptr;
}

// The same start for every input: no stored account, the login sent.
inline void awaitLogin()
{
    Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
    connection->clearAccount(connection->getAccountSlotIndex());
    connection->awaitLoginReply();
}

// The end of an input: what a login or a redirect kept (account, country,
// host) goes again, so that an input frees what it allocated (libFuzzer
// scans the whole heap for leaks after every input that does not).
inline void endInput()
{
    Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
    connection->clearAccount(connection->getAccountSlotIndex());
    connection->setLoginCountry(String());
    connection->awaitLoginReply();
}

// A message handed over as the transport would (the payload is copied).
inline void feed(int32_t type, int32_t version, const uint8_t* bytes, size_t length)
{
    uint8_t* payload = nullptr;
    if (length > 0) {
        payload = new uint8_t[length];
        std::memcpy(payload, bytes, length);
    }
    Zenthar::handleRawMessage(new RawMessage(type, version, payload, static_cast<int32_t>(length)));
}

// awaitLogin, then an accepted login of account 0-1: feature messages are
// dispatched from here on.
inline void logIn()
{
    awaitLogin();
    LoginOkMessage ok;
    ok.setAccountId(LogicLong(0, 1));
    ok.setSecondId(LogicLong(0, 1));
    if (RawMessage* raw = Zenthar::makeRawMessage(ok)) {
        const uint8_t* bytes = raw->getPayload();
        feed(raw->getType(), raw->getVersion(), bytes, static_cast<size_t>(raw->getLength()));
        delete raw;
    }
    ok.destruct();
    check(Zenthar::getServerConnection()->isLoggedIn());
}

// Splits the input into messages of types (see the input form above) and
// feeds each; after (each) is called after every one.
template <class After>
void forEachMessage(const uint8_t* data, size_t size, std::span<const int32_t> types, After after)
{
    size_t at = 0;
    for (int messages = 0; messages < 8 && at + 4 <= size; ++messages) {
        const int32_t type = types[data[at] % types.size()];
        const int32_t version = data[at + 1];
        size_t length = (static_cast<size_t>(data[at + 2]) << 8) | data[at + 3];
        at += 4;
        length = std::min(length, size - at);
        feed(type, version, data + at, length);
        at += length;
        after();
    }
}

} // namespace sessionfuzz
