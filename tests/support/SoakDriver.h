#pragma once

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "protocol/transport/Messaging.h"
#include "protocol/transport/RC4Encrypter.h"
#include "protocol/transport/TransportSettings.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/HomeLogicStoppedMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "server/PeerBattleHost.h"
#include "server/PeerMatch.h"

// Clients for a soak of the local server: plain blocking sockets speaking
// the framing and the RC4 streams, one thread driving many of them. Every
// wait is bounded.
namespace soak_test {

using SoakClock = std::chrono::steady_clock;

inline int soakConnect(int32_t port)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (descriptor >= 0 && ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return descriptor;
    if (descriptor >= 0)
        ::close(descriptor);
    return -1;
}

inline int32_t soakLocalPort(int descriptor)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

// Reads exactly length bytes before the deadline.
inline bool soakReadFully(int descriptor, uint8_t* buffer, size_t length, SoakClock::time_point deadline)
{
    size_t got = 0;
    while (got < length) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SoakClock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd = {descriptor, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 200))) <= 0)
            continue;
        const ssize_t result = ::recv(descriptor, buffer + got, length - got, 0);
        if (result <= 0)
            return false;
        got += static_cast<size_t>(result);
    }
    return true;
}

// One honest client: its own two cipher streams.
class SoakClient {
public:
    explicit SoakClient(const TransportSettings& settings)
        : m_send(settings.getNetworkKey(), settings.getConnectionNonce())
        , m_receive(settings.getNetworkKey(), settings.getConnectionNonce())
    {
    }
    ~SoakClient() { close(); }
    SoakClient(const SoakClient&) = delete;
    SoakClient& operator=(const SoakClient&) = delete;

    bool connect(int32_t port)
    {
        m_descriptor = soakConnect(port);
        return m_descriptor >= 0;
    }
    void close()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

    bool send(QuillonMessage& message)
    {
        message.encode();
        const int32_t length = message.getEncodingLength();
        std::vector<uint8_t> frame(static_cast<size_t>(Messaging::HEADER_SIZE + length));
        if (length > 0)
            m_send.encrypt(message.getByteStream().getByteArray(), frame.data() + Messaging::HEADER_SIZE, length);
        Messaging::writeHeader(message.getMessageType(), message.getMessageVersion(), frame.data(), length);
        message.destruct();
        return ::send(m_descriptor, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
    }
    bool sendEmpty(int32_t type)
    {
        uint8_t header[Messaging::HEADER_SIZE];
        Messaging::writeHeader(type, 0, header, 0);
        return ::send(m_descriptor, header, sizeof(header), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(header));
    }

    // The next frame whatever its type, deciphered.
    bool readAnyFrame(int32_t* type, std::vector<uint8_t>* payload, std::chrono::milliseconds timeout)
    {
        return readFrame(type, payload, SoakClock::now() + timeout);
    }

    // The next frame of this type (others are skipped), deciphered.
    bool readFrameOfType(int32_t type, std::vector<uint8_t>* payload, std::chrono::milliseconds timeout)
    {
        const auto deadline = SoakClock::now() + timeout;
        int32_t got = 0;
        for (int frames = 0; frames < 10000; ++frames) {
            if (!readFrame(&got, payload, deadline))
                return false;
            if (got == type)
                return true;
        }
        return false;
    }

private:
    // Only a frame's first byte waits on the caller's deadline: a frame
    // begun is read to its end, since one cut short would leave the framing
    // and the receive cipher out of step for every later read. A frame that
    // stalls past its own limit breaks the connection, which is closed.
    bool readFrame(int32_t* type, std::vector<uint8_t>* payload, SoakClock::time_point deadline)
    {
        uint8_t header[Messaging::HEADER_SIZE];
        if (!soakReadFully(m_descriptor, header, 1, deadline))
            return false;
        const auto frameDeadline = SoakClock::now() + std::chrono::seconds(10);
        int32_t length = 0;
        int32_t version = 0;
        if (!soakReadFully(m_descriptor, header + 1, sizeof(header) - 1, frameDeadline)) {
            close();
            return false;
        }
        Messaging::readHeader(header, type, &length, &version);
        payload->assign(static_cast<size_t>(length), 0);
        if (length > 0 && !soakReadFully(m_descriptor, payload->data(), payload->size(), frameDeadline)) {
            close();
            return false;
        }
        if (length > 0)
            m_receive.decrypt(payload->data(), payload->data(), length);
        return true;
    }

    int m_descriptor = -1;
    RC4Encrypter m_send;
    RC4Encrypter m_receive;
};

struct SoakTally {
    std::atomic<int32_t> loggedIn{0};
    std::atomic<int32_t> turns{0};
    std::atomic<int32_t> battles{0};
    std::atomic<int32_t> agreeingHeartbeats{0};
    std::atomic<int32_t> disagreeingHeartbeats{0};
    std::atomic<int32_t> failures{0};
};

// A server frame's payload decoded as the message (version 0).
template <class Message>
bool decodeSoakPayload(Message& message, const std::vector<uint8_t>& payload)
{
    auto* bytes = new uint8_t[payload.size() + 1];
    std::copy(payload.begin(), payload.end(), bytes);
    return message.decodePayload(0, bytes, static_cast<int32_t>(payload.size())) == MessageDecodeResult::Ok;
}

constexpr int32_t kSoakLoginOk = 20104;
constexpr int32_t kSoakKeepAlive = 10108;
constexpr int32_t kSoakKeepAliveReply = 20108;

// Logs in, plays turns home turns (each answered keep-alive in between)
// and, when battleTicks > 0, one battle against the built-in AI checked
// heartbeat by heartbeat against a battle of its own from the state the
// server sent.
inline void playHonestClient(SoakClient& client, int32_t turns, int32_t battleTicks, SoakTally& tally)
{
    const std::chrono::seconds wait(30);
    std::vector<uint8_t> payload;
    LoginMessage login;
    if (!client.send(login) || !client.readFrameOfType(kSoakLoginOk, &payload, wait)) {
        ++tally.failures;
        return;
    }
    ++tally.loggedIn;
    for (int32_t turn = 1; turn <= turns; ++turn) {
        EndClientTurnMessage end;
        end.setTick(turn * 60);
        end.setChecksum(turn);
        if (!client.send(end) || !client.sendEmpty(kSoakKeepAlive) ||
            !client.readFrameOfType(kSoakKeepAliveReply, &payload, wait)) {
            ++tally.failures;
            return;
        }
        ++tally.turns;
    }
    if (battleTicks <= 0)
        return;
    HomeLogicStoppedMessage stopped;
    if (!client.send(stopped) || !client.readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, wait) ||
        payload.empty() || payload[0] != 0) {
        ++tally.failures;
        return;
    }
    PeerMatch mine;
    if (mine.restore(payload.data() + 1, static_cast<int32_t>(payload.size() - 1)) < 0) {
        ++tally.failures;
        return;
    }
    mine.letComputerPlay();
    int32_t tick = 0;
    for (int32_t beat = 1; beat <= battleTicks / PeerBattleHost::HEARTBEAT_INTERVAL; ++beat) {
        if (!client.readFrameOfType(SectorHeartbeatMessage::MESSAGE_TYPE, &payload, wait)) {
            ++tally.failures;
            return;
        }
        SectorHeartbeatMessage heartbeat;
        uint8_t* bytes = new uint8_t[payload.size()];
        std::copy(payload.begin(), payload.end(), bytes);
        const bool decoded = heartbeat.decodePayload(0, bytes,
                                                     static_cast<int32_t>(payload.size())) == MessageDecodeResult::Ok;
        const int32_t turn = heartbeat.getTurn();
        const int32_t checksum = heartbeat.getChecksum();
        heartbeat.destruct();
        if (!decoded || turn != beat) {
            ++tally.failures;
            return;
        }
        for (; tick < turn * PeerBattleHost::HEARTBEAT_INTERVAL; ++tick)
            mine.tick();
        if (mine.getChecksum() == checksum)
            ++tally.agreeingHeartbeats;
        else
            ++tally.disagreeingHeartbeats;
    }
    ++tally.battles;
}

// A hostile client's one connection: garbage, a stall or a cut login.
// Returns its local port (the server's log names it), -1 when no connection.
inline int32_t playHostileConnection(int32_t port, int32_t kind, std::mt19937& random,
                                     std::chrono::milliseconds holdAtMost)
{
    const int descriptor = soakConnect(port);
    if (descriptor < 0)
        return -1;
    const int32_t local = soakLocalPort(descriptor);
    std::vector<uint8_t> bytes;
    switch (kind % 3) {
    case 0: // garbage until closed
        bytes.resize(7 + (random() % 64));
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        bytes[2] = static_cast<uint8_t>(0x10 | bytes[2]); // announces well over the ceiling
        break;
    case 1: // a frame begun and never finished
        bytes.resize(7 + 5, 0x33);
        Messaging::writeHeader(10101, 3, bytes.data(), 500);
        break;
    default: // a login that does not decode
        bytes.resize(7 + 3, 0x44);
        Messaging::writeHeader(10101, 3, bytes.data(), 3);
        break;
    }
    (void)::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Held until the server ends it (bounded).
    uint8_t sink[256];
    const auto deadline = SoakClock::now() + holdAtMost;
    while (SoakClock::now() < deadline) {
        pollfd fd = {descriptor, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && ::recv(descriptor, sink, sizeof(sink), 0) <= 0)
            break;
    }
    ::close(descriptor);
    return local;
}

// An end turn at the tick carrying one command of the type (no payload).
inline bool sendTurnWithCommand(SoakClient& client, int32_t tick, int32_t type)
{
    EndClientTurnMessage turn;
    turn.setTick(tick);
    WireCommandList commands;
    auto command = std::make_unique<LogicEncodedCommand>();
    command->setType(type);
    commands.add(std::move(command));
    turn.setCommands(std::move(commands));
    return client.send(turn);
}

// Asks the server for a match: the matchmake command (525).
inline bool askForAMatch(SoakClient& client, int32_t tick) { return sendTurnWithCommand(client, tick, 525); }

} // namespace soak_test
