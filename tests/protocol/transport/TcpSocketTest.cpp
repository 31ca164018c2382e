/*
 * Exercises PosixTcpSocket against a loopback listener: connecting, reading, writing, closing, and
 * the tracker events of failed connects. connect() only starts the work; the outcome arrives as a
 * callback on another thread, where RecordingListener stores it as text for the test to wait on.
 * Tests finish with joinAndClose(), after which no socket thread is left that could still use the
 * listener or the tracker.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "foundation/system/Tracker.h"
#include "foundation/text/String.h"
#include "protocol/transport/PosixTcpSocket.h"
#include "support/TransportTestUtil.h"

namespace {

// Upper limit for a single event; a callback that never comes fails the test instead of hanging
// it.
constexpr auto kWait = std::chrono::seconds(10);

// A loopback listener on an ephemeral port, accepting on demand.
class Listener {
public:
    // Assigned in the body, not in an initialiser for m_fd: listenLoopback() writes to m_port,
    // which is declared later and would not be constructed yet.
    Listener() { m_fd = transport_test::listenLoopback(4, &m_port); }
    ~Listener() { close(); }
    void close()
    {
        if (m_fd != -1)
            ::close(m_fd);
        // The -1 makes a second close() harmless, so the destructor may follow an explicit call.
        m_fd = -1;
    }
    // The accepted descriptor, or -1 after the bounded wait.
    int accept()
    {
        pollfd p = {m_fd, POLLIN, 0};
        // Polling first bounds the wait to 10 s; a plain accept() would block forever if no
        // connection came.
        if (poll(&p, 1, 10000) != 1)
            return -1;
        return ::accept(m_fd, nullptr, nullptr);
    }
    const std::string& port() const { return m_port; }

private:
    int m_fd;
    std::string m_port;
};

// Records callbacks; onReceive reads what is there and echoes it to a log.
class RecordingListener : public TcpSocket::ISocketListener {
public:
    void onConnected(const std::shared_ptr<TcpSocket>&) override { record("connected"); }
    void onConnectFailed(const std::shared_ptr<TcpSocket>&) override { record("failed"); }
    void onDisconnected(const std::shared_ptr<TcpSocket>&) override { record("disconnected"); }
    void onReceive(const std::shared_ptr<TcpSocket>& socket) override
    {
        uint8_t byte = 0;
        int32_t got = socket->recv(&byte, 1);
        // Covers both the peer's orderly end (0) and a read error (negative).
        if (got <= 0) {
            // Closed before "ended" is recorded, so a test woken by that event finds the socket
            // already closed.
            socket->close(); // what the transport does on a failed read
            record("ended");
            return;
        }
        record("byte " + std::to_string(byte));
    }

    bool waitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Searches the whole history, so an event recorded before the wait began counts too. Two
        // equal events cannot be told apart here.
        return m_condition.wait_for(lock, kWait, [&] {
            for (const std::string& e : m_events)
                if (e == event)
                    return true;
            return false;
        });
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy made under the lock, since callbacks may still be adding entries.
        return m_events;
    }

private:
    void record(const std::string& event)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(event);
        }
        // Notified after the lock is released, so the woken test can take the mutex at once.
        m_condition.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<std::string> m_events;
};

std::shared_ptr<TcpSocket> makeSocket(TcpSocket::ISocketListener* listener)
{
    auto socket = std::make_shared<PosixTcpSocket>(listener);
    // Callbacks receive the socket as a shared_ptr, so it must be given its own before connect()
    // starts any thread.
    socket->setSharedPtr(socket);
    return socket;
}

class RecordingTracker : public Tracker::Sink {
public:
    void onTrack(const String& name, const String* keys, const String* values, int32_t count) override
    {
        std::string line = name.c_str();
        // Builds "name key=value key=value". The text of errstr depends on the system, so it is
        // replaced by "?" to keep whole lines comparable.
        for (int32_t k = 0; k < count; ++k)
            line += std::string(" ") + keys[k].c_str() + "=" + (keys[k] == String("errstr") ? "?" : values[k].c_str());
        lines.push_back(line);
    }
    // Has no lock of its own; read it only after joinAndClose() has ended the socket's threads.
    std::vector<std::string> lines;
};

TEST(TcpSocketTest, ConnectsReadsWritesAndStaysSilentAfterClose)
{
    Listener server;
    RecordingListener listener;
    auto socket = makeSocket(&listener);
    sockaddr_storage address;
    EXPECT_FALSE(socket->getLocalAddress(&address));
    EXPECT_TRUE(socket->send(nullptr, 0)); // nothing to write, no descriptor needed

    ASSERT_TRUE(socket->connect("127.0.0.1", server.port().c_str()));
    EXPECT_FALSE(socket->connect("127.0.0.1", server.port().c_str())); // connects once
    int peer = server.accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(listener.waitFor("connected"));
    EXPECT_TRUE(socket->isOpen());
    EXPECT_TRUE(socket->getLocalAddress(&address));
    EXPECT_TRUE(socket->getPeerAddress(&address));
    EXPECT_STREQ(socket->getInterfaceName().c_str(), "lo");

    const uint8_t out[3] = {7, 8, 9};
    ASSERT_TRUE(socket->send(out, 3));
    uint8_t in[3] = {};
    // TCP may deliver the three bytes in parts; MSG_WAITALL waits for all of them.
    ASSERT_EQ(::recv(peer, in, 3, MSG_WAITALL), 3);
    EXPECT_EQ(std::memcmp(in, out, 3), 0);

    const uint8_t reply = 42;
    ASSERT_EQ(::send(peer, &reply, 1, 0), 1);
    ASSERT_TRUE(listener.waitFor("byte 42"));

    socket->close();
    EXPECT_TRUE(socket->isClosed());
    EXPECT_TRUE(socket->isStopping());
    // Taken after close(). The byte the peer sends next must not lead to another callback, and the
    // count is compared only after the join, when none can still be under way.
    size_t before = listener.events().size();
    ::send(peer, &reply, 1, MSG_NOSIGNAL);
    ::close(peer);
    socket->joinAndClose(); // both threads end; the descriptor is closed
    EXPECT_FALSE(socket->isOpen());
    EXPECT_EQ(listener.events().size(), before);
}

TEST(TcpSocketTest, PeerEndReadsAsZeroAndWritesThenFailWithoutSignal)
{
    Listener server;
    RecordingListener listener;
    auto socket = makeSocket(&listener);
    ASSERT_TRUE(socket->connect("127.0.0.1", server.port().c_str()));
    int peer = server.accept();
    ASSERT_TRUE(listener.waitFor("connected"));
    ::close(peer);
    // The end of the stream reaches the listener as a receive callback whose recv() returns 0.
    ASSERT_TRUE(listener.waitFor("ended"));

    // After shutdown a write fails with EPIPE: false, and no SIGPIPE.
    socket->shutdown();
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(socket->send(data, 4));
    socket->joinAndClose();
}

TEST(TcpSocketTest, RefusedConnectReportsFailureAndTrackerEventsOnlyWhenEnabled)
{
    const std::string port = transport_test::refusedPort();
    for (bool tracking : {false, true}) {
        RecordingTracker tracker;
        if (tracking)
            Tracker::setSink(&tracker);
        RecordingListener listener;
        auto socket = makeSocket(&listener);
        // Returns true although the port refuses: the attempt was started, and the refusal is
        // reported later through the listener.
        ASSERT_TRUE(socket->connect("127.0.0.1", port.c_str()));
        EXPECT_TRUE(listener.waitFor("failed"));
        socket->close();
        socket->joinAndClose();
        // The sink is removed only after the join, because the connecting thread might otherwise
        // still report to a tracker that dies at the end of this pass.
        Tracker::setSink(nullptr);
        if (tracking) {
            ASSERT_EQ(tracker.lines.size(), 1u);
            EXPECT_EQ(tracker.lines[0], "Debugger.connection.connfail errno=" + std::to_string(ECONNREFUSED) +
                                            " errstr=? host=127.0.0.1 serv=" + port);
        } else {
            EXPECT_TRUE(tracker.lines.empty());
        }
        EXPECT_FALSE(Tracker::isEnabled());
    }
}

TEST(TcpSocketTest, UnresolvableAddressFailsWithAddressEvent)
{
    RecordingTracker tracker;
    Tracker::setSink(&tracker);
    RecordingListener listener;
    auto socket = makeSocket(&listener);
    // An unknown service name fails in the resolver without asking a name server.
    ASSERT_TRUE(socket->connect("127.0.0.1", "no-such-service"));
    EXPECT_TRUE(listener.waitFor("failed"));
    socket->joinAndClose();
    Tracker::setSink(nullptr);
    ASSERT_EQ(tracker.lines.size(), 1u);
    // Only the prefix is compared, as the resolver's error number is not the same everywhere;
    // rfind() with position 0 tests just the start of the line.
    EXPECT_EQ(tracker.lines[0].rfind("Debugger.connection.addrfail errno=", 0), 0u);
}

TEST(TcpSocketTest, ClosedSocketDoesNotStartConnecting)
{
    RecordingListener listener;
    auto socket = makeSocket(&listener);
    socket->close();
    // Refused on the spot, so no thread starts and no callback follows; joinAndClose() must cope
    // with having nothing to join.
    EXPECT_FALSE(socket->connect("127.0.0.1", "9"));
    socket->joinAndClose();
    EXPECT_TRUE(listener.events().empty());
}

} // namespace
