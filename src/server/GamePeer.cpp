/*
 * Listens on a TCP port, hands each accepted socket to a PeerConnection and passes the frames it
 * reads to handlers chosen by message type. One accept thread runs the poll loop, while the
 * connections call back into onFrame, onClosed and recordClose from their own threads. The shared
 * lists, counters and handlers are guarded by m_mutex, and m_changed wakes the bounded waits.
 * Callbacks are copied under the lock and called after it is released, so they may call back into
 * the peer. Limits and handlers belong before start(), and stop() ends the accept thread before it
 * closes the connections.
 */
#include "server/GamePeer.h"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/transport/Crypto.h"
#include "server/PeerConnection.h"

namespace {

// Gives the numeric address without a port. The buffer starts zeroed, so another address family
// yields an empty string.
std::string peerHostOf(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof(text));
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof(text));
    return text;
}

// The host part of "host:port".
std::string peerHostOfText(const std::string& address)
{
    // The last colon is the one before the port, so an IPv6 host keeps its own: "::1:5000" gives
    // "::1". Text without a colon comes back whole.
    const size_t colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

} // namespace

GamePeer::GamePeer(const TransportSettings& settings)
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
    // The built-in answer is an ordinary handler entry, so onType() with the same type replaces
    // it.
    m_handlers[KEEP_ALIVE] = [](PeerConnection& connection, const PeerFrame&) {
        connection.sendFrame(KEEP_ALIVE_REPLY, 0, {});
    };
}

GamePeer::~GamePeer()
{
    // A std::thread destroyed while still joinable ends the program, so the accept thread has to
    // be joined here.
    stop();
}

// Binds the first resolved address that works. Each failing path closes what it opened and leaves
// m_listenDescriptor at -1, so a caller may try again with another port.
bool GamePeer::start(const char* host, int32_t port)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string portText = std::to_string(port);
    if (getaddrinfo(host, portText.c_str(), &hints, &list) != 0)
        return false;
    for (addrinfo* entry = list; entry != nullptr && m_listenDescriptor == -1; entry = entry->ai_next) {
        int descriptor = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (descriptor < 0)
            continue;
        // Lets a restarted server bind a port whose earlier connections are still in TIME_WAIT.
        int reuse = 1;
        setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
        if (::bind(descriptor, entry->ai_addr, entry->ai_addrlen) == 0 && ::listen(descriptor, 256) == 0)
            m_listenDescriptor = descriptor;
        else
            ::close(descriptor);
    }
    freeaddrinfo(list);
    if (m_listenDescriptor == -1)
        return false;
    // With port 0 the system picks the port, so the real one is read back from the socket.
    sockaddr_storage bound;
    socklen_t length = sizeof(bound);
    getsockname(m_listenDescriptor, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    if (pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        ::close(m_listenDescriptor);
        m_listenDescriptor = -1;
        return false;
    }
    // Started last, because acceptLoop reads both descriptors without a lock.
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// The accept thread goes first, so no connection is added after the list is copied. Its
// descriptors are closed only once it has ended, since it polls them.
void GamePeer::stop()
{
    if (m_acceptThread.joinable()) {
        const char byte = 1;
        (void)!::write(m_wakePipe[1], &byte, 1);
        m_acceptThread.join();
    }
    std::vector<std::shared_ptr<PeerConnection>> connections;
    {
        // Only the copy is made under the lock: a connection that is closing calls onClosed, which
        // needs m_mutex, so joining it with the lock held could block forever.
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    // All are told to close before the first join, so they wind down side by side.
    for (auto& connection : connections) {
        if (connection)
            connection->close();
    }
    for (auto& connection : connections) {
        if (connection)
            connection->join();
    }
    for (int& descriptor : m_wakePipe) {
        if (descriptor != -1)
            ::close(descriptor);
        descriptor = -1;
    }
    if (m_listenDescriptor != -1)
        ::close(m_listenDescriptor);
    m_listenDescriptor = -1;
}

void GamePeer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenDescriptor, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // Wakes now and then to release what has ended.
        const int ready = poll(fds, 2, 500);
        reapClosed();
        if (ready <= 0)
            continue;
        // Looked at before the listening socket, so a stop wins over a client that is just
        // connecting.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        sockaddr_storage from;
        socklen_t fromLength = sizeof(from);
        int descriptor = ::accept4(m_listenDescriptor, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
        if (descriptor < 0)
            continue;
        const std::string address = peerHostOf(from);
        std::string refusal;
        {
            // Ended connections keep a slot but do not count. With a limit of 512, the 513th open
            // connection is the one refused.
            std::lock_guard<std::mutex> lock(m_mutex);
            int32_t open = 0;
            int32_t fromAddress = 0;
            for (const auto& connection : m_connections) {
                if (!connection || connection->isClosed())
                    continue;
                ++open;
                if (peerHostOfText(connection->getAddress()) == address)
                    ++fromAddress;
            }
            if (open >= m_limits.maxConnections)
                refusal = "refused: " + std::to_string(open) + " connections open";
            else if (fromAddress >= m_limits.maxConnectionsPerAddress)
                refusal = "refused: " + std::to_string(fromAddress) + " connections from this address";
        }
        if (!refusal.empty()) {
            ::close(descriptor);
            PeerCloseRecord record;
            record.address = address;
            record.reason = refusal;
            recordClose(record);
            continue;
        }
        // Frames leave at once, as from a real server; no small-write delay.
        int noDelay = 1;
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        std::shared_ptr<PeerConnection> connection;
        {
            // The index is the list's size before the push, so both happen under one lock to keep
            // index and slot equal.
            std::lock_guard<std::mutex> lock(m_mutex);
            connection = std::make_shared<PeerConnection>(this, descriptor, static_cast<int32_t>(m_connections.size()));
            m_connections.push_back(connection);
        }
        // Started only once it is in the list, so a handler for its first frame finds it through
        // connection(index).
        connection->start();
        m_changed.notify_all();
    }
}

void GamePeer::reapClosed()
{
    // The slot stays (indices are the accept order); the connection goes.
    std::vector<std::shared_ptr<PeerConnection>> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Moving the pointer out leaves null in the slot, which is why the loops over
        // m_connections test for it. The release itself runs after the lock is let go.
        for (auto& connection : m_connections) {
            if (connection && connection->isReaderDone())
                ended.push_back(std::move(connection));
        }
    }
    for (auto& connection : ended)
        connection->release();
}

void GamePeer::setCloseLogger(std::function<void(const PeerCloseRecord&)> logger)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closeLogger = std::move(logger);
}

std::vector<PeerCloseRecord> GamePeer::closeRecords()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closeRecords;
}

void GamePeer::recordClose(const PeerCloseRecord& record)
{
    std::function<void(const PeerCloseRecord&)> logger;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A long run keeps the newest records only.
        if (m_keptCloseRecords > 0) {
            // Old records go in bulk, not one per call: with 64 kept, the 65th drops 33 and leaves
            // 31 before it is added. Keeping 1 drops exactly 1.
            if (m_closeRecords.size() >= m_keptCloseRecords)
                m_closeRecords.erase(m_closeRecords.begin(),
                                     m_closeRecords.begin() + static_cast<std::ptrdiff_t>(m_keptCloseRecords / 2 + 1));
            m_closeRecords.push_back(record);
        }
        logger = m_closeLogger;
    }
    if (logger)
        logger(record);
}

int32_t GamePeer::openCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int32_t open = 0;
    for (const auto& connection : m_connections)
        open += connection && !connection->isClosed() ? 1 : 0;
    return open;
}

void GamePeer::onType(int32_t type, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers[type] = std::move(handler);
}

void GamePeer::onOtherTypes(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_otherTypes = std::move(handler);
}

// Reads exactly 32 bytes. These fields are not guarded by m_mutex, so the call belongs before
// start().
void GamePeer::enableKeyExchange(const uint8_t* secretKey)
{
    std::memcpy(m_secretKey, secretKey, sizeof(m_secretKey));
    Crypto::publicKeyOf(m_secretKey, m_publicKey);
    m_keyExchange = true;
}

void GamePeer::setReading(bool reading)
{
    // Set before the list is copied, so a connection accepted meanwhile can read the new value
    // from readingEnabled().
    m_reading = reading;
    std::vector<std::shared_ptr<PeerConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    for (auto& connection : connections) {
        if (connection)
            connection->setReading(reading);
    }
}

void GamePeer::onFrame(PeerConnection& connection, const PeerFrame& frame)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_recordFrames)
            m_frames.push_back(frame);
        // A type registered with an empty handler is found here and does not fall through to
        // m_otherTypes.
        auto it = m_handlers.find(frame.type);
        handler = it != m_handlers.end() ? it->second : m_otherTypes;
    }
    // Waiters wake before the handler runs, so waitForFrames() may return while it is still at
    // work.
    m_changed.notify_all();
    if (handler)
        handler(connection, frame);
}

void GamePeer::onClosed(PeerConnection&)
{
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_closed;
        listener = m_closedListener;
    }
    m_changed.notify_all();
    if (listener)
        listener();
}

void GamePeer::setClosedListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closedListener = std::move(listener);
}

bool GamePeer::waitForFrames(size_t count, std::chrono::milliseconds timeout)
{
    // Counts recorded frames, so with recording off the number does not grow.
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

bool GamePeer::waitForConnections(int32_t count, std::chrono::milliseconds timeout)
{
    // Counts the slots, so connections that have already ended are included.
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return static_cast<int32_t>(m_connections.size()) >= count; });
}

bool GamePeer::waitForClosed(int32_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_closed >= count; });
}

std::vector<PeerFrame> GamePeer::frames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

int32_t GamePeer::connectionCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int32_t>(m_connections.size());
}

int32_t GamePeer::closedCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

std::shared_ptr<PeerConnection> GamePeer::connection(int32_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int32_t>(m_connections.size()))
        return nullptr;
    return m_connections[static_cast<size_t>(index)];
}
