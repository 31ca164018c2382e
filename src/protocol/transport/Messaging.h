#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "protocol/transport/CountingSignal.h"
#include "protocol/transport/MessageRingQueue.h"
#include "protocol/transport/TcpSocket.h"

class BoundThread;
class LogicMessageFactory;
class QuillonMessage;
class RawMessage;
class StreamEncrypter;

// The client's transport to the game server: one TCP socket at a time, a
// list of ports tried in turn, framed and enciphered messages written by a
// sender thread and read on the socket's read thread, and a worker thread
// that joins and closes sockets that are done. The session layer uses it
// from the main thread: connect, send, and nextMessage once per frame.
//
// Frame: type u16, payload length u24, version u16 (all big-endian), then the
// payload enciphered by the encrypter of that direction.
class Messaging : public TcpSocket::ISocketListener {
public:
    static constexpr int32_t HEADER_SIZE = 7;
    static constexpr int32_t MAX_PAYLOAD_LENGTH = 0xFFFFFF;

    enum State {
        STATE_DISCONNECTED = 0,
        STATE_CONNECTING = 1,
        STATE_CONNECTED = 2,
        STATE_AWAIT_SERVER_HELLO = 3, // key exchange: waiting for the server's hello
        STATE_AWAIT_HANDSHAKE_REPLY = 4,
        STATE_HANDSHAKE_DONE = 5,
    };

    // Why the last connection ended (None while it lasts, or when it never
    // connected).
    enum class CloseReason : int32_t {
        None = 0,
        Local,          // disconnect() or a new connect()
        PeerClosed,     // the server ended the connection
        ReadFailed,     // a receive error, or an undecipherable frame
        FrameStalled,   // a frame began and its rest did not come in time
        SendQueueFull,  // the server stopped reading: nothing more fits
    };
    static const char* describeCloseReason(CloseReason reason);
    static constexpr int32_t DEFAULT_FRAME_STALL_MILLISECONDS = 30000;

    // Receives frames of type 20000 during and after the key exchange.
    class ConnectionListener {
    public:
        virtual ~ConnectionListener();
        virtual void onConnectionMessage(Messaging* messaging, QuillonMessage* message) = 0;
    };

    explicit Messaging(int32_t queueCapacity);
    ~Messaging() override;

    Messaging(const Messaging&) = delete;
    Messaging& operator=(const Messaging&) = delete;

    // Appends the port unless an equal one is listed.
    void addPort(const String& port);
    // Closes any connection, then connects to host and port on a new socket.
    // Frames still queued from an earlier connection are dropped here.
    void connect(const String& host, const String& port);
    void disconnect();
    bool isConnected() const;
    bool allPortsFailed() const;
    // True once a connection that had been established has ended other than
    // by this side; cleared by connect().
    bool connectionLost() const { return m_connectionLost.load(); }
    CloseReason getCloseReason() const { return static_cast<CloseReason>(m_closeReason.load()); }
    // A frame whose first bytes arrived must be whole within this time, or
    // the connection closes (0: no limit). Read by the read thread per frame.
    void setFrameStallTimeout(int32_t milliseconds) { m_frameStallMilliseconds = milliseconds; }
    // Takes ownership; true when queued for sending, else the message is freed.
    bool send(RawMessage* message);
    // The oldest received message (the caller owns it), or null. Frames that
    // arrived before a close stay here until read or until the next connect.
    RawMessage* nextMessage();
    LogicMessageFactory* getMessageFactory() const;
    // Takes ownership (destructed and deleted with the Messaging).
    void setMessageFactory(LogicMessageFactory* factory);
    // Deletes the installed ciphers and installs these (either may be null).
    void setEncrypters(StreamEncrypter* receive, StreamEncrypter* send, ConnectionListener* listener);
    // Turns the key exchange on for the connections that follow: the login
    // (owned) is sealed for the server's 32-byte public key and sent after the
    // server's hello; the reply installs the authenticated ciphers.
    void setHandshake(const uint8_t* serverPublicKey, QuillonMessage* pendingLogin);

    int32_t getState() const { return m_state.load(); }
    int32_t getPortIndex() const { return m_portIndex.load(); }
    int32_t getReceivedCount() { return m_receiveQueue.getCount(); }

    static void writeHeader(int32_t type, int32_t version, uint8_t* buffer, int32_t length);
    static void readHeader(const uint8_t* buffer, int32_t* type, int32_t* length, int32_t* version);

    void onConnected(const std::shared_ptr<TcpSocket>& socket) override;
    void onConnectFailed(const std::shared_ptr<TcpSocket>& socket) override;
    void onDisconnected(const std::shared_ptr<TcpSocket>& socket) override;
    void onReceive(const std::shared_ptr<TcpSocket>& socket) override;

private:
    std::shared_ptr<TcpSocket> createSocket();
    std::shared_ptr<TcpSocket> currentSocket();
    void connectNextPortLocked();
    void closeSocket(const std::shared_ptr<TcpSocket>& socket, CloseReason reason);
    void closeCurrentLocked(CloseReason reason);
    void queueSocketForClose(const std::shared_ptr<TcpSocket>& socket);
    void workerLoop();
    void senderLoop();
    void sendMessage(const std::shared_ptr<TcpSocket>& socket, RawMessage* message);
    // One whole frame, or false when the connection must close. *result stays
    // null for a frame that is not for the main thread.
    // *why tells what ended it on false.
    bool readMessage(const std::shared_ptr<TcpSocket>& socket, RawMessage** result, CloseReason* why);
    // deadline: steady milliseconds by which the frame must be whole (0: none).
    bool readFully(const std::shared_ptr<TcpSocket>& socket, uint8_t* buffer, int32_t length, int64_t deadline,
                   CloseReason* why);
    uint8_t* readPayload(const std::shared_ptr<TcpSocket>& socket, int32_t length, int64_t deadline,
                         CloseReason* why);
    void queueReceivedMessage(const std::shared_ptr<TcpSocket>& socket, RawMessage* message);
    bool startHandshake(int32_t version, uint8_t* payload, int32_t length);
    bool finishHandshake(uint8_t* payload, int32_t* length);
    void deliverConnectionMessage(int32_t version, uint8_t* payload, int32_t length);
    bool setStateIfCurrent(const std::shared_ptr<TcpSocket>& socket, int32_t from, int32_t to);
    void wipeHandshakeKeys();

    // Sockets waiting for the worker.
    std::deque<std::shared_ptr<TcpSocket>> m_closeQueue;
    std::mutex m_closeQueueMutex;
    std::atomic<bool> m_workerStop;
    CountingSignal m_workerSignal;
    std::unique_ptr<BoundThread> m_workerThread;

    LogicMessageFactory* m_messageFactory;
    MessageRingQueue m_sendQueue;
    MessageRingQueue m_receiveQueue;
    std::atomic<bool> m_senderStop;
    CountingSignal m_senderSignal;
    std::unique_ptr<BoundThread> m_senderThread;
    // The worker and the sender start with the first thing for them to do
    // (a connect, a message queued): a transport that never connects (the
    // stored accounts read at start-up, a test) costs no threads.
    std::once_flag m_threadsStarted;
    void startThreads();

    // Guards the current socket, host, ports and the connection sequence;
    // state, flags and port index are atomics so that readers need no lock.
    std::mutex m_socketMutex;
    std::shared_ptr<TcpSocket> m_currentSocket;
    std::atomic<bool> m_allPortsFailed;
    std::atomic<bool> m_connected;
    std::atomic<int32_t> m_state;
    std::atomic<int32_t> m_portIndex;
    std::atomic<bool> m_connectionLost;
    std::atomic<int32_t> m_closeReason;
    std::atomic<int32_t> m_frameStallMilliseconds;
    // Steady milliseconds when the sender thread's current write began, 0
    // while it is not writing.
    std::atomic<int64_t> m_sendStartedAt;
    bool m_shuttingDown;
    String m_host;
    std::vector<String> m_ports;

    // Each cipher is used by one thread at a time; the locks make installing
    // new ones from another thread safe.
    std::mutex m_receiveCipherMutex;
    std::mutex m_sendCipherMutex;
    StreamEncrypter* m_receiveDecrypter;
    StreamEncrypter* m_sendEncrypter;
    ConnectionListener* m_connectionListener;

    // Used by the sender thread only; grows, never shrinks.
    std::vector<uint8_t> m_sendBuffer;

    // Key exchange (read thread, once a connection starts).
    QuillonMessage* m_pendingLogin;
    // A server key and a login are installed: the next connection starts the
    // exchange (read without a lock by the connect thread).
    std::atomic<bool> m_handshakeArmed;
    uint8_t m_serverPublicKey[32];
    uint8_t m_clientPublicKey[32];
    uint8_t m_clientSecretKey[32];
    uint8_t m_clientNonce[24];
    uint8_t m_serverNonce[24];
};
