#include "protocol/transport/PosixTcpSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"

namespace {

bool setNonBlocking(int descriptor, bool nonBlocking)
{
    int flags = fcntl(descriptor, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(descriptor, F_SETFL, flags) == 0;
}

} // namespace

PosixTcpSocket::PosixTcpSocket(ISocketListener* listener)
    : TcpSocket(listener)
    , m_wakeWrite(-1)
    , m_wakeRead(-1)
{
    // Writes use MSG_NOSIGNAL, so a closed peer never raises SIGPIPE and the
    // process-wide signal disposition is left alone.
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        Debugger::warning(String::format("socketpair failed with error: %d", errno));
        return;
    }
    setNonBlocking(pair[0], true);
    setNonBlocking(pair[1], true);
    m_wakeWrite = pair[0];
    m_wakeRead = pair[1];
}

PosixTcpSocket::~PosixTcpSocket()
{
    // Joined here while wake() is still this class's.
    joinAndClose();
    if (m_wakeWrite != -1)
        ::close(m_wakeWrite);
    if (m_wakeRead != -1)
        ::close(m_wakeRead);
}

void PosixTcpSocket::shutdown()
{
    int descriptor = getDescriptor();
    if (descriptor != -1)
        ::shutdown(descriptor, SHUT_RDWR);
}

void PosixTcpSocket::wake()
{
    if (m_wakeWrite == -1)
        return;
    const uint8_t byte = 1;
    // Non-blocking: a full pair already holds a wake byte.
    (void)::send(m_wakeWrite, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

String PosixTcpSocket::getInterfaceName()
{
    sockaddr_storage local;
    if (!getLocalAddress(&local))
        return String();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return String();
    String name;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != local.ss_family)
            continue;
        bool same = false;
        if (local.ss_family == AF_INET) {
            const auto* a = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            const auto* b = reinterpret_cast<const sockaddr_in*>(&local);
            same = std::memcmp(&a->sin_addr, &b->sin_addr, sizeof(a->sin_addr)) == 0;
        } else if (local.ss_family == AF_INET6) {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            const auto* b = reinterpret_cast<const sockaddr_in6*>(&local);
            same = std::memcmp(&a->sin6_addr, &b->sin6_addr, sizeof(a->sin6_addr)) == 0;
        }
        if (same) {
            name = String(entry->ifa_name);
            break;
        }
    }
    freeifaddrs(list);
    return name;
}

int PosixTcpSocket::connectDescriptor(int descriptor, const sockaddr* address, uint32_t length)
{
    // Connect without blocking and wait for the outcome or a wake, so that
    // closing the socket does not have to wait out the system's connect
    // time-out. The time-out itself is the system's, as with a blocking connect.
    if (m_wakeRead == -1 || !setNonBlocking(descriptor, true))
        return TcpSocket::connectDescriptor(descriptor, address, length);
    int result = ::connect(descriptor, address, length);
    if (result != 0 && errno != EINPROGRESS && errno != EINTR)
        return -1;
    if (result != 0) {
        for (;;) {
            if (stopRequested()) {
                errno = ECANCELED;
                return -1;
            }
            pollfd fds[2] = {{descriptor, POLLOUT, 0}, {m_wakeRead, POLLIN, 0}};
            int ready = poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            if (fds[1].revents != 0 && stopRequested()) {
                errno = ECANCELED;
                return -1;
            }
            if (fds[0].revents != 0)
                break;
        }
        int error = 0;
        socklen_t errorLength = sizeof(error);
        if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0)
            return -1;
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    setNonBlocking(descriptor, false);
    return 0;
}

void PosixTcpSocket::readLoop()
{
    int descriptor = getDescriptor();
    bool exceptional = false;
    while (!stopRequested()) {
        // poll rather than select: descriptors above FD_SETSIZE stay safe.
        pollfd fds[2] = {{descriptor, POLLIN | POLLPRI, 0}, {m_wakeRead, POLLIN, 0}};
        int ready = poll(fds, m_wakeRead != -1 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            exceptional = true;
            break;
        }
        // Urgent data or an invalid descriptor is the exception condition.
        if (fds[0].revents & (POLLPRI | POLLNVAL)) {
            exceptional = true;
            break;
        }
        if (isStopping())
            continue;
        // An ended or failed connection reads as 0 or an error, which the
        // listener turns into a close.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (ISocketListener* listener = activeListener())
                listener->onReceive(getSharedPtr());
            else
                break;
        }
    }
    if (exceptional) {
        if (ISocketListener* listener = activeListener())
            listener->onDisconnected(getSharedPtr());
    }
}

int32_t PosixTcpSocket::recvWithin(uint8_t* buffer, int32_t size, int32_t timeoutMilliseconds)
{
    const int descriptor = getDescriptor();
    if (descriptor == -1) {
        errno = ENOTCONN;
        return -1;
    }
    for (;;) {
        if (stopRequested()) {
            errno = ECANCELED;
            return -1;
        }
        pollfd fds[2] = {{descriptor, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        const int ready = poll(fds, m_wakeRead != -1 ? 2 : 1, timeoutMilliseconds);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (ready == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (fds[0].revents != 0) {
            // Whatever is there now; the caller waits again for the rest.
            const ssize_t got = ::recv(descriptor, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            return static_cast<int32_t>(got);
        }
        // Only the wake pair: a close is under way (checked at the top), or a
        // stray wake byte, which would wake every poll from now on.
        if (!stopRequested()) {
            errno = ECANCELED;
            return -1;
        }
    }
}

bool PosixTcpSocket::isFatalError() const
{
    // Only interruptions and momentary shortages are worth another try;
    // anything else would repeat forever.
    switch (errno) {
    case EINTR:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ENOBUFS:
    case ENOMEM:
        return false;
    default:
        return true;
    }
}

void PosixTcpSocket::closeDescriptor(int descriptor)
{
    ::close(descriptor);
}

bool PosixTcpSocket::configure()
{
    int descriptor = getDescriptor();
    if (descriptor == -1)
        return false;
    linger lingerOff;
    lingerOff.l_onoff = 0;
    lingerOff.l_linger = 0;
    setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &lingerOff, sizeof(lingerOff));
    int noDelay = 1;
    if (setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay)) != 0)
        return !isFatalError();
    return true;
}
