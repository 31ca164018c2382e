#pragma once

// The local server's reading of one client connection, fed from a socket
// pair: the bytes go in, the client's side is shut for writing, and what the
// server answers is drained until it closes. The connection must end with a
// logged reason, whatever came.

#include <cstdint>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "protocol/transport/TransportSettings.h"
#include "server/LoginScript.h"
#include "server/PeerConnection.h"
#include "server/GamePeer.h"

namespace local_server_fuzz {

inline void checkServer(bool ok)
{
    if (!ok)
        __builtin_trap();
}

inline int32_t& closesWithReason()
{
    static int32_t count = 0;
    return count;
}

inline void serveConnection(const std::vector<uint8_t>& bytes)
{
    static GamePeer* peer = [] {
        auto* created = new GamePeer(TransportSettings());
        PeerLimits limits;
        limits.maxFrameBytes = 4096;
        limits.frameStallMilliseconds = 200;
        limits.idleMilliseconds = 200;
        created->setLimits(limits);
        created->setRecordFrames(false);
        created->setKeptCloseRecords(0);
        created->setCloseLogger([](const PeerCloseRecord& record) {
            if (!record.reason.empty())
                ++closesWithReason();
        });
        static LoginScript logins(*created);
        logins.setKeepLogins(false);
        return created;
    }();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    const int32_t closesBefore = closesWithReason();
    // Room for the whole input and the server's answers in the socket
    // buffers: the input is written and the client's side shut first, then
    // the connection is served on this thread (a reader thread per input
    // kept the runs at some hundred a second).
    const int room = 1 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof(room));
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof(room));
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof(room));
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof(room));
    size_t queued = 0;
    while (queued < bytes.size()) {
        const ssize_t sent = ::send(pair[1], bytes.data() + queued, bytes.size() - queued, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent <= 0)
            break;
        queued += static_cast<size_t>(sent);
    }
    if (queued == bytes.size()) {
        ::shutdown(pair[1], SHUT_WR);
        {
            PeerConnection connection(peer, pair[0], 0);
            connection.serve();
            connection.close();
        }
        ::close(pair[1]);
        checkServer(closesWithReason() == closesBefore + 1);
        return;
    }
    // Too much for the buffers: a reader thread takes it while it is written.
    ::close(pair[1]);
    ::close(pair[0]);
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    {
        PeerConnection connection(peer, pair[0], 0);
        connection.start();
        size_t written = 0;
        uint8_t sink[4096];
        // Write and drain in turn: neither side may fill up and wait.
        for (int rounds = 0; rounds < 100000 && !connection.isReaderDone(); ++rounds) {
            if (written < bytes.size()) {
                const ssize_t sent = ::send(pair[1], bytes.data() + written, bytes.size() - written,
                                            MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent > 0)
                    written += static_cast<size_t>(sent);
                if (written == bytes.size())
                    ::shutdown(pair[1], SHUT_WR);
            } else if (bytes.empty() && rounds == 0) {
                ::shutdown(pair[1], SHUT_WR);
            }
            pollfd fd = {pair[1], POLLIN, 0};
            if (poll(&fd, 1, 5) > 0 && ::recv(pair[1], sink, sizeof(sink), MSG_DONTWAIT) == 0 &&
                written == bytes.size())
                break;
        }
        connection.close();
        connection.join();
    }
    ::close(pair[1]);
    // The connection's end was logged once, with a reason.
    checkServer(closesWithReason() == closesBefore + 1);
}

} // namespace local_server_fuzz
