#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <dirent.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hostile_test {

// A loopback server that misbehaves the same way on every connection it
// accepts. It never reads what the client sends; its thread and every
// socket it holds end with the object.
class HostileServer {
public:
    enum class Act {
        CloseAtOnce, // accept, then close straight away
        StallMidFrame, // write the given bytes (a frame's start), then hold
        NeverRead, // accept and hold: nothing is read, nothing written
    };

    explicit HostileServer(Act act, std::vector<uint8_t> opening = {})
        : m_act(act)
        , m_opening(std::move(opening))
    {
    }
    ~HostileServer() { stop(); }

    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool start()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { acceptLoop(); });
        return true;
    }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int descriptor : m_held)
            ::close(descriptor);
        m_held.clear();
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
    }

    std::string port() const { return std::to_string(m_port); }
    int32_t accepted() const { return m_accepted.load(); }

private:
    void acceptLoop()
    {
        // Polls in short slices so that stop() is never kept waiting long.
        while (!m_stop.load()) {
            pollfd fd = {m_listen, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0)
                continue;
            const int descriptor = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (descriptor < 0)
                continue;
            ++m_accepted;
            switch (m_act) {
            case Act::CloseAtOnce:
                ::close(descriptor);
                break;
            case Act::StallMidFrame:
                if (!m_opening.empty())
                    (void)::send(descriptor, m_opening.data(), m_opening.size(), MSG_NOSIGNAL);
                m_held.push_back(descriptor);
                break;
            case Act::NeverRead: {
                // A small window fills sooner.
                int size = 4096;
                setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
                m_held.push_back(descriptor);
                break;
            }
            }
        }
    }

    Act m_act;
    std::vector<uint8_t> m_opening;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int32_t> m_accepted{0};
    std::thread m_thread;
    std::vector<int> m_held; // the accept thread's until it ends
};

// Threads of this process now (a thread left behind shows as one more).
inline int32_t threadCount()
{
    int32_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        closedir(tasks);
    }
    return count;
}

} // namespace hostile_test
