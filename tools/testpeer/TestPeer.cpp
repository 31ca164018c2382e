/*
 * Listens on a TCP port and builds a PeerConnection for each client it accepts; their reader
 * threads report back through onFrame and onClosed. Frames from all connections gather in one list
 * and then go to the handler for their type, or to the fallback. m_mutex guards the lists,
 * handlers and closed count, and m_changed wakes the waitFor methods when they change. Key
 * exchange must be enabled before a client is accepted, since a connection picks its mode when it
 * is built.
 */
#include "testpeer/TestPeer.h"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/transport/Crypto.h"
#include "testpeer/PeerConnection.h"

TestPeer::TestPeer(const TransportSettings& settings)
    : m_settings(settings)
    , m_listenDescriptor(-1)
    , m_wakePipe{-1, -1}
    , m_port(0)
    , m_reading(true)
    , m_keyExchange(false)
    , m_secretKey()
    , m_publicKey()
    , m_closed(0)
{
    // Answers keep-alives by default; onType with KEEP_ALIVE replaces this.
    m_handlers[KEEP_ALIVE] = [](PeerConnection& connection, const PeerFrame&) {
        connection.sendFrame(KEEP_ALIVE_REPLY, 0, {});
    };
}

TestPeer::~TestPeer()
{
    stop();
}

// Binds the first resolved address that works. With port 0 the system picks a free port, and
// m_port receives the real one.
bool TestPeer::start(const char* host, int32_t port)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_PASSIVE makes a null host mean every local address.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string portText = std::to_string(port);
    if (getaddrinfo(host, portText.c_str(), &hints, &list) != 0)
        return false;
    for (addrinfo* entry = list; entry != nullptr && m_listenDescriptor == -1; entry = entry->ai_next) {
        int descriptor = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (descriptor < 0)
            continue;
        int reuse = 1;
        // Lets a new run bind the port while connections of an earlier one linger in TIME_WAIT.
        setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
        if (::bind(descriptor, entry->ai_addr, entry->ai_addrlen) == 0 && ::listen(descriptor, 16) == 0)
            m_listenDescriptor = descriptor;
        else
            ::close(descriptor);
    }
    freeaddrinfo(list);
    if (m_listenDescriptor == -1)
        return false;
    // Large enough for an IPv4 or IPv6 address; the family decides which port field is read.
    sockaddr_storage bound;
    socklen_t length = sizeof(bound);
    getsockname(m_listenDescriptor, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    if (pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        ::close(m_listenDescriptor);
        // Reset so that stop() does not close the same number again.
        m_listenDescriptor = -1;
        return false;
    }
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// Can be called repeatedly, as the destructor does: joined threads are skipped and closed
// descriptors are set to -1.
void TestPeer::stop()
{
    if (m_acceptThread.joinable()) {
        // One byte in the pipe wakes the accept thread, whose poll has no timeout.
        const char byte = 1;
        (void)!::write(m_wakePipe[1], &byte, 1);
        m_acceptThread.join();
    }
    std::vector<std::shared_ptr<PeerConnection>> connections;
    {
        // The accept thread has ended, so no connection can be added after this copy. The lock is
        // dropped before joining because readers need it in onFrame and onClosed, and holding it
        // would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    // All are closed before the first join, so the readers wind down side by side.
    for (auto& connection : connections)
        connection->close();
    for (auto& connection : connections)
        connection->join();
    for (int& descriptor : m_wakePipe) {
        if (descriptor != -1)
            ::close(descriptor);
        descriptor = -1;
    }
    if (m_listenDescriptor != -1)
        ::close(m_listenDescriptor);
    m_listenDescriptor = -1;
}

void TestPeer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenDescriptor, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        // Checked before the listener, so a stop wins over a client that is waiting to be
        // accepted.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        int descriptor = ::accept4(m_listenDescriptor, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor < 0)
            continue;
        // Frames leave at once, as from a real server; no small-write delay.
        int noDelay = 1;
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        std::shared_ptr<PeerConnection> connection;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The index is the list size before the push, so it matches the position connection()
            // looks up. Closed connections stay listed, which keeps indices stable.
            connection = std::make_shared<PeerConnection>(this, descriptor, static_cast<int32_t>(m_connections.size()));
            m_connections.push_back(connection);
        }
        // Started once it is listed, so a handler for its first frame can already find it by
        // index.
        connection->start();
        m_changed.notify_all();
    }
}

// Replaces an earlier handler for the type; a frame already dispatched still runs the old one.
void TestPeer::onType(int32_t type, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers[type] = std::move(handler);
}

void TestPeer::onOtherTypes(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_otherTypes = std::move(handler);
}

// Copies the secret key and derives the public one from it. Connections that already exist keep
// their mode.
void TestPeer::enableKeyExchange(const uint8_t* secretKey)
{
    std::memcpy(m_secretKey, secretKey, sizeof(m_secretKey));
    Crypto::publicKeyOf(m_secretKey, m_publicKey);
    m_keyExchange = true;
}

void TestPeer::setReading(bool reading)
{
    m_reading = reading;
    std::vector<std::shared_ptr<PeerConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    // Reaches the connections listed so far; later ones take their starting state from the peer
    // when built.
    for (auto& connection : connections)
        connection->setReading(reading);
}

// Runs on the connection's reader thread. The frame is recorded before its handler runs, so
// waitForFrames can return while the handler is still working.
void TestPeer::onFrame(PeerConnection& connection, const PeerFrame& frame)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
        auto it = m_handlers.find(frame.type);
        // Copied so it can run after the lock is released, which lets a handler call back into
        // this class. With no match and no fallback the frame is only recorded.
        handler = it != m_handlers.end() ? it->second : m_otherTypes;
    }
    m_changed.notify_all();
    if (handler)
        handler(connection, frame);
}

void TestPeer::onClosed(PeerConnection&)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_closed;
    }
    m_changed.notify_all();
}

// Counts frames from all connections since the beginning, not since the call, so it returns at
// once if enough have arrived. False means the timeout passed first.
bool TestPeer::waitForFrames(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

bool TestPeer::waitForConnections(int32_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return static_cast<int32_t>(m_connections.size()) >= count; });
}

bool TestPeer::waitForClosed(int32_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_closed >= count; });
}

// Returns a copy, since reader threads may append at any moment.
std::vector<PeerFrame> TestPeer::frames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

int32_t TestPeer::connectionCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int32_t>(m_connections.size());
}

int32_t TestPeer::closedCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

// Gives nullptr for an index outside the list, and otherwise shares ownership with it.
std::shared_ptr<PeerConnection> TestPeer::connection(int32_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int32_t>(m_connections.size()))
        return nullptr;
    return m_connections[static_cast<size_t>(index)];
}
