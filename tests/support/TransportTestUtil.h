#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "protocol/transport/RawMessage.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace transport_test {

// Waits until the condition holds, for at most the given time: a bounded
// wait on state that other threads change, not a fixed sleep.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The encoded payload of a message.
inline std::vector<uint8_t> payloadOf(QuillonMessage& message)
{
    message.encode();
    const uint8_t* bytes = message.getByteStream().getByteArray();
    std::vector<uint8_t> payload(bytes, bytes + message.getEncodingLength());
    message.destruct();
    return payload;
}

// A RawMessage of the given type carrying a copy of the bytes.
inline RawMessage* rawOf(int32_t type, int32_t version, const std::vector<uint8_t>& payload)
{
    uint8_t* bytes = nullptr;
    if (!payload.empty()) {
        bytes = new uint8_t[payload.size()];
        std::copy(payload.begin(), payload.end(), bytes);
    }
    return new RawMessage(type, version, bytes, static_cast<int32_t>(payload.size()));
}

inline std::vector<uint8_t> bytesOf(const RawMessage& message)
{
    const uint8_t* p = message.getPayload();
    return p == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(p, p + message.getLength());
}

// A listening socket on a free loopback port: the descriptor (-1 when it
// could not be made) and the port as text.
inline int listenLoopback(int backlog, std::string* port)
{
    int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(descriptor, backlog) != 0 ||
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        return -1;
    }
    *port = std::to_string(ntohs(address.sin_port));
    return descriptor;
}

// A loopback port with nothing listening on it (bound once, then released).
inline std::string refusedPort()
{
    std::string port;
    int descriptor = listenLoopback(1, &port);
    if (descriptor >= 0)
        ::close(descriptor);
    return port;
}

} // namespace transport_test
