#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "protocol/transport/TransportSettings.h"
#include "server/PeerFrame.h"

#include <string>

class PeerConnection;

// What one client may cost the peer. A frame's announced length is checked
// against the ceiling, never allocated: memory grows with the bytes that come.
struct PeerLimits {
    int32_t maxFrameBytes = 1 << 20;
    // A frame begun must be whole within this time.
    int32_t frameStallMilliseconds = 10000;
    // A connection with no frame for this long is closed.
    int32_t idleMilliseconds = 120000;
    int32_t maxConnections = 512;
    int32_t maxConnectionsPerAddress = 256;
};

// Why the peer ended a connection, with the client's address.
struct PeerCloseRecord {
    int32_t connection = -1; // -1: refused at accept
    std::string address;
    std::string reason;
};

// The server side of the game connection, for tests and the kv_testpeer
// tool: listens on a host and port (port 0 picks a free one), speaks the
// framing and the two RC4 streams keyed from the same settings as the client,
// answers keep-alives, and does whatever a test scripts for a message type.
// It can also play the server side of the key exchange.
class GamePeer {
public:
    using Handler = std::function<void(PeerConnection& connection, const PeerFrame& frame)>;
    static constexpr int32_t KEEP_ALIVE = 10108;
    static constexpr int32_t KEEP_ALIVE_REPLY = 20108;
    static constexpr int32_t CLIENT_HELLO = 10100;
    static constexpr int32_t SERVER_HELLO = 20100;

    explicit GamePeer(const TransportSettings& settings);
    ~GamePeer();

    GamePeer(const GamePeer&) = delete;
    GamePeer& operator=(const GamePeer&) = delete;

    // Before start().
    void setLimits(const PeerLimits& limits) { m_limits = limits; }
    const PeerLimits& getLimits() const { return m_limits; }
    // Frames are kept for frames() unless turned off (a long run).
    void setRecordFrames(bool record) { m_recordFrames = record; }
    // How many close records are kept for closeRecords() (the newest);
    // a long run with a logger may keep none.
    void setKeptCloseRecords(size_t count) { m_keptCloseRecords = count; }
    // Every close reason also goes here (the tool prints them).
    void setCloseLogger(std::function<void(const PeerCloseRecord&)> logger);
    std::vector<PeerCloseRecord> closeRecords();
    // Called on a connection's reader thread once it has closed (no lock held).
    void setClosedListener(std::function<void()> listener);
    // Connections open now.
    int32_t openCount();

    bool start(const char* host, int32_t port);
    // The port listened on (the chosen one when started with 0).
    int32_t getPort() const { return m_port; }
    // Closes every connection and joins every thread.
    void stop();

    // Replaces what happens when a frame of this type arrives (runs on that
    // connection's reader thread); an empty handler only records the frame.
    void onType(int32_t type, Handler handler);
    // What happens to frames of every type without a handler of its own.
    void onOtherTypes(Handler handler);
    // Turns on the server side of the key exchange with this 32-byte secret key.
    void enableKeyExchange(const uint8_t* secretKey);
    // Stops or resumes reading on current and future connections.
    void setReading(bool reading);

    // Bounded waits; false when the time ran out.
    bool waitForFrames(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitForConnections(int32_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitForClosed(int32_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    std::vector<PeerFrame> frames();
    int32_t connectionCount();
    int32_t closedCount();
    // The connection accepted index-th (0 first), or null (also once it has
    // ended and been released).
    std::shared_ptr<PeerConnection> connection(int32_t index);

    // Used by the connections.
    const TransportSettings& getSettings() const { return m_settings; }
    bool keyExchangeEnabled() const { return m_keyExchange; }
    const uint8_t* getSecretKey() const { return m_secretKey; }
    const uint8_t* getPublicKey() const { return m_publicKey; }
    bool readingEnabled() const { return m_reading.load(); }
    void onFrame(PeerConnection& connection, const PeerFrame& frame);
    void onClosed(PeerConnection& connection);
    void recordClose(const PeerCloseRecord& record);

private:
    void acceptLoop();
    // Joins and releases connections that have ended (keeps their slots).
    void reapClosed();

    TransportSettings m_settings;
    int m_listenDescriptor;
    int m_wakePipe[2];
    int32_t m_port;
    std::thread m_acceptThread;
    std::atomic<bool> m_reading;
    bool m_keyExchange;
    uint8_t m_secretKey[32];
    uint8_t m_publicKey[32];

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<PeerConnection>> m_connections;
    std::vector<PeerFrame> m_frames;
    std::map<int32_t, Handler> m_handlers;
    Handler m_otherTypes;
    int32_t m_closed;
    PeerLimits m_limits;
    bool m_recordFrames = true;
    std::vector<PeerCloseRecord> m_closeRecords;
    size_t m_keptCloseRecords = 4096;
    std::function<void(const PeerCloseRecord&)> m_closeLogger;
    std::function<void()> m_closedListener;
};
