#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace hostile_test {

// A raw loopback client for misbehaving against the local server: it writes
// bytes exactly as given and reads whatever comes back.
class HostileClient {
public:
    HostileClient() = default;
    ~HostileClient()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    HostileClient(const HostileClient&) = delete;
    HostileClient& operator=(const HostileClient&) = delete;

    bool connect(int32_t port)
    {
        m_descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return m_descriptor >= 0 &&
               ::connect(m_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }

    bool send(const std::vector<uint8_t>& bytes)
    {
        return ::send(m_descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until the server ends the connection (true) or the time runs
    // out (false); what came is kept in received.
    bool waitForClose(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        uint8_t buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd = {m_descriptor, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0)
                continue;
            const ssize_t got = ::recv(m_descriptor, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return true;
            received.insert(received.end(), buffer, buffer + got);
        }
        return false;
    }

    std::vector<uint8_t> received;

private:
    int m_descriptor = -1;
};

// A frame header: type, announced length, version.
inline std::vector<uint8_t> frameHeader(int32_t type, int32_t length, int32_t version = 0)
{
    return {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type),        static_cast<uint8_t>(length >> 16),
            static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), static_cast<uint8_t>(version >> 8),
            static_cast<uint8_t>(version)};
}

} // namespace hostile_test
