/*
 * Frames messages over a TCP connection, with optional encryption and a key exchange. send()
 * queues a message for the sender thread, which encrypts it, adds the header and writes it; the
 * socket's thread reads a frame, decrypts it and queues it for nextMessage(). m_socketMutex guards
 * which socket is current, and reports from replaced sockets do not change the connection. Closed
 * sockets go to a worker thread that joins them. Ciphers and handshake must be set before
 * connecting; where locks nest, the receive cipher lock comes first, then the socket or send
 * cipher lock.
 */
#include "protocol/transport/Messaging.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "foundation/system/Debugger.h"
#include "protocol/transport/BoundThread.h"
#include "protocol/transport/Crypto.h"
#include "protocol/transport/PepperEncrypter.h"
#include "protocol/transport/PosixTcpSocket.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/transport/StreamEncrypter.h"
#include "protocol/wire/base/LogicMessageFactory.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/session/ServerHelloMessage.h"

namespace {

// Frames of this type belong to the connection itself, never to the game.
constexpr int32_t kConnectionMessageType = 20000;
// Payload memory grows with the bytes that actually arrive, so a header
// announcing 16 MB costs nothing until the bytes come.
constexpr int32_t kFirstPayloadChunk = 64 * 1024;
// A write blocked this long with the send queue full means a peer that has
// stopped reading.
constexpr int64_t kStuckSendMilliseconds = 1000;

bool isServerToClient(int32_t type)
{
    return type >= 20000 && type <= 29999;
}

int64_t steadyMilliseconds()
{
    // The steady clock does not jump when the wall time is changed, so deadlines and stall
    // measurements built on it hold.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void wipe(uint8_t* bytes, size_t length)
{
    // Writing through a volatile pointer keeps the compiler from dropping the zeroing of memory
    // that is not read again.
    volatile uint8_t* p = bytes;
    for (size_t k = 0; k < length; ++k)
        p[k] = 0;
}

} // namespace

Messaging::ConnectionListener::~ConnectionListener() = default;

Messaging::Messaging(int32_t queueCapacity)
    : m_workerStop(false)
    , m_messageFactory(nullptr)
    , m_sendQueue(queueCapacity)
    , m_receiveQueue(queueCapacity)
    , m_senderStop(false)
    , m_allPortsFailed(false)
    , m_connected(false)
    , m_state(STATE_DISCONNECTED)
    , m_portIndex(0)
    , m_connectionLost(false)
    , m_closeReason(static_cast<int32_t>(CloseReason::None))
    , m_frameStallMilliseconds(DEFAULT_FRAME_STALL_MILLISECONDS)
    , m_sendStartedAt(0)
    , m_shuttingDown(false)
    , m_receiveDecrypter(nullptr)
    , m_sendEncrypter(nullptr)
    , m_connectionListener(nullptr)
    , m_sendBuffer(1024)
    , m_pendingLogin(nullptr)
    , m_handshakeArmed(false)
    , m_serverPublicKey()
    , m_clientPublicKey()
    , m_clientSecretKey()
    , m_clientNonce()
    , m_serverNonce()
{
}

void Messaging::startThreads()
{
    // Both threads are made once and live until the destructor, across all connections. Several
    // paths call this, from any thread, and call_once lets just the first do the work.
    std::call_once(m_threadsStarted, [this] {
        m_workerThread = std::make_unique<BoundThread>([this] { workerLoop(); });
        m_workerThread->start();
        m_senderThread = std::make_unique<BoundThread>([this] { senderLoop(); });
        m_senderThread->start();
    });
}

Messaging::~Messaging()
{
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        m_shuttingDown = true; // no socket is made from now on
    }
    disconnect();
    // The worker joins every socket queued so far, and with them any callback
    // still running on their threads, before it ends.
    m_workerStop = true;
    m_workerSignal.post();
    m_workerThread.reset();
    m_senderStop = true;
    m_senderSignal.post();
    m_senderThread.reset();
    if (m_messageFactory != nullptr) {
        m_messageFactory->destruct();
        delete m_messageFactory;
    }
    // The ciphers are deleted without their locks, which works only because the worker and sender
    // threads have ended by now.
    delete m_receiveDecrypter;
    delete m_sendEncrypter;
    if (m_pendingLogin != nullptr) {
        m_pendingLogin->destruct();
        delete m_pendingLogin;
    }
    wipeHandshakeKeys();
}

void Messaging::addPort(const String& port)
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    // A port already listed keeps its place, so repeated connects to the same port do not lengthen
    // the fail-over list.
    for (auto it = m_ports.rbegin(); it != m_ports.rend(); ++it)
        if (*it == port)
            return;
    m_ports.push_back(port);
}

void Messaging::connect(const String& host, const String& port)
{
    startThreads();
    disconnect();
    // Usually disconnect() has left the state at DISCONNECTED. If a port fail-over put in a new
    // socket between its look at the current socket and its close, that newer attempt goes on and
    // this call gives way.
    if (m_state.load() != STATE_DISCONNECTED)
        return;
    addPort(port);
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_shuttingDown)
            return;
        m_host = host;
        m_allPortsFailed = false;
        m_connectionLost = false;
        m_closeReason = static_cast<int32_t>(CloseReason::None);
        // Whatever the last connection left unread is of no use to a new one.
        m_receiveQueue.clear();
        socket = createSocket();
        m_currentSocket = socket;
        m_state = STATE_CONNECTING;
        // No connect thread (the system refused one): nothing will report,
        // so this attempt has failed as a whole.
        if (!socket->connect(host.c_str(), port.c_str())) {
            closeCurrentLocked(CloseReason::None);
            m_allPortsFailed = true;
        }
    }
}

void Messaging::disconnect()
{
    closeSocket(currentSocket(), CloseReason::Local);
}

const char* Messaging::describeCloseReason(CloseReason reason)
{
    switch (reason) {
    case CloseReason::None: return "not closed";
    case CloseReason::Local: return "closed by the client";
    case CloseReason::PeerClosed: return "closed by the server";
    case CloseReason::ReadFailed: return "receive failed";
    case CloseReason::FrameStalled: return "frame stalled";
    case CloseReason::SendQueueFull: return "send queue full";
    }
    return "unknown";
}

bool Messaging::isConnected() const
{
    // The states are compared by their order, here and in send(), so renumbering them changes what
    // counts as connected.
    return m_state.load() > STATE_CONNECTING;
}

bool Messaging::allPortsFailed() const
{
    return m_allPortsFailed.load();
}

// Takes the message over whatever the result: it is either queued or deleted, so the caller must
// not touch it after the call.
bool Messaging::send(RawMessage* message)
{
    if (message == nullptr)
        return false;
    int32_t type = message->getType();
    if (m_state.load() < STATE_CONNECTED) {
        Debugger::warning(String::format("Messaging::send message type %d when not connected", type));
        delete message;
        return false;
    }
    if (isServerToClient(type)) {
        Debugger::warning(String::format("Messaging::send server to client message type %d", type));
        delete message;
        return false;
    }
    int32_t overhead = 0;
    {
        // The overhead is read under the lock because the key exchange can replace and delete the
        // cipher from the read thread. The lock is released before queueing, so sendMessage has to
        // check the size once more.
        std::lock_guard<std::mutex> lock(m_sendCipherMutex);
        if (m_sendEncrypter != nullptr)
            overhead = m_sendEncrypter->getEncryptionOverhead();
    }
    // A length that does not fit the header is refused rather than sent cut.
    if (message->getLength() > MAX_PAYLOAD_LENGTH - overhead) {
        Debugger::error(String::format("Trying to send too big message, type %d", type));
        delete message;
        return false;
    }
    if (!currentSocket()) {
        delete message;
        return false;
    }
    if (!m_sendQueue.push(message)) {
        delete message;
        // A full queue behind a write that has not moved for a while: the
        // server has stopped reading (or the link is gone). Waiting longer
        // only hides it; close so the session sees a lost connection. A
        // moment's burst only loses this message, as before.
        const int64_t since = m_sendStartedAt.load();
        // m_sendStartedAt is 0 while no write is running. For a write begun at 5000 ms, a full
        // queue at 5400 loses only this message, while one at 6000 or later closes the connection.
        if (since != 0 && steadyMilliseconds() - since >= kStuckSendMilliseconds) {
            Debugger::warning(String::format("Messaging::send queue full, type %d: closing the connection", type));
            std::shared_ptr<TcpSocket> socket = currentSocket();
            if (socket)
                closeSocket(socket, CloseReason::SendQueueFull);
        } else {
            Debugger::warning(String::format("Messaging::send queue full, type %d dropped", type));
        }
        return false;
    }
    startThreads();
    // Posted after the push, so a sender woken by this signal can find the message.
    m_senderSignal.post();
    return true;
}

RawMessage* Messaging::nextMessage()
{
    return m_receiveQueue.pop();
}

LogicMessageFactory* Messaging::getMessageFactory() const
{
    return m_messageFactory;
}

void Messaging::setMessageFactory(LogicMessageFactory* factory)
{
    // The factory is owned here. Setting the same pointer again keeps it, while another one, or
    // null, destroys the old factory.
    if (m_messageFactory != nullptr && m_messageFactory != factory) {
        m_messageFactory->destruct();
        delete m_messageFactory;
    }
    m_messageFactory = factory;
}

void Messaging::setEncrypters(StreamEncrypter* receive, StreamEncrypter* send, ConnectionListener* listener)
{
    // Both locks are held so that neither the read thread nor the sender sees half of the change;
    // finishHandshake nests them in the same order, which rules out a deadlock between the two.
    std::lock_guard<std::mutex> receiveLock(m_receiveCipherMutex);
    std::lock_guard<std::mutex> sendLock(m_sendCipherMutex);
    // Both ciphers are owned and deleted separately, so receive and send must be different
    // objects. Passing the current pointer keeps it, and null turns encryption off for that
    // direction. connect() and disconnect() leave the ciphers alone, so they apply to the next
    // connection too unless they are replaced here.
    if (m_receiveDecrypter != receive)
        delete m_receiveDecrypter;
    if (m_sendEncrypter != send)
        delete m_sendEncrypter;
    m_receiveDecrypter = receive;
    m_sendEncrypter = send;
    m_connectionListener = listener;
}

void Messaging::setHandshake(const uint8_t* serverPublicKey, QuillonMessage* pendingLogin)
{
    std::lock_guard<std::mutex> lock(m_receiveCipherMutex);
    if (m_pendingLogin != nullptr && m_pendingLogin != pendingLogin) {
        m_pendingLogin->destruct();
        delete m_pendingLogin;
    }
    m_pendingLogin = pendingLogin;
    // Arming needs both the key and the login. onConnected reads this flag to pick the first
    // state, so it has to be set before the connection is reported. One key exchange uses up the
    // login and disarms, so another needs a new call.
    m_handshakeArmed = serverPublicKey != nullptr && pendingLogin != nullptr;
    if (serverPublicKey != nullptr)
        std::memcpy(m_serverPublicKey, serverPublicKey, sizeof(m_serverPublicKey));
    else
        wipe(m_serverPublicKey, sizeof(m_serverPublicKey));
}

void Messaging::writeHeader(int32_t type, int32_t version, uint8_t* buffer, int32_t length)
{
    // Seven bytes, high byte first: type in 2, payload length in 3, version in 2. A length of
    // 70000 is written as 01 11 70 in hex. Higher bits are cut off silently, so the length must
    // already be within MAX_PAYLOAD_LENGTH.
    buffer[0] = static_cast<uint8_t>(type >> 8);
    buffer[1] = static_cast<uint8_t>(type);
    buffer[2] = static_cast<uint8_t>(length >> 16);
    buffer[3] = static_cast<uint8_t>(length >> 8);
    buffer[4] = static_cast<uint8_t>(length);
    buffer[5] = static_cast<uint8_t>(version >> 8);
    buffer[6] = static_cast<uint8_t>(version);
}

void Messaging::readHeader(const uint8_t* buffer, int32_t* type, int32_t* length, int32_t* version)
{
    *type = (buffer[0] << 8) | buffer[1];
    *length = (buffer[2] << 16) | (buffer[3] << 8) | buffer[4];
    *version = (buffer[5] << 8) | buffer[6];
}

// ---- sockets and connection sequence ----

std::shared_ptr<TcpSocket> Messaging::createSocket()
{
    std::shared_ptr<TcpSocket> socket = std::make_shared<PosixTcpSocket>(this);
    socket->setSharedPtr(socket);
    return socket;
}

std::shared_ptr<TcpSocket> Messaging::currentSocket()
{
    // Returns a shared copy, so the socket object stays alive for the caller even if another
    // thread replaces or closes it meanwhile.
    std::lock_guard<std::mutex> lock(m_socketMutex);
    return m_currentSocket;
}

// The caller holds m_socketMutex. Nothing happens during shutdown or with an empty port list,
// which would otherwise make the modulus below divide by zero.
void Messaging::connectNextPortLocked()
{
    if (m_shuttingDown || m_ports.empty())
        return;
    std::shared_ptr<TcpSocket> socket = createSocket();
    m_currentSocket = socket;
    m_state = STATE_CONNECTING;
    const String& port = m_ports[static_cast<size_t>(m_portIndex.load()) % m_ports.size()];
    if (!socket->connect(m_host.c_str(), port.c_str())) {
        closeCurrentLocked(CloseReason::None);
        m_allPortsFailed = true;
    }
}

void Messaging::onConnected(const std::shared_ptr<TcpSocket>& socket)
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    // A late report from a socket that has been replaced must not mark the new attempt as
    // connected.
    if (!socket || socket != m_currentSocket)
        return;
    m_state = m_handshakeArmed.load() ? STATE_AWAIT_SERVER_HELLO : STATE_CONNECTED;
    m_connected = true;
}

void Messaging::onConnectFailed(const std::shared_ptr<TcpSocket>& socket)
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    if (!socket || socket != m_currentSocket) {
        // A socket that was replaced meanwhile: close it, leave the port alone.
        queueSocketForClose(socket);
        return;
    }
    // Read before the close, which resets m_connected. If the socket had been connected, this is a
    // lost connection rather than a failed attempt, and no other port is tried.
    bool connected = m_connected.load();
    closeCurrentLocked(CloseReason::ReadFailed);
    if (connected)
        return;
    int32_t count = static_cast<int32_t>(m_ports.size());
    // With three ports and the index at 0, a failure moves to index 1, the next to 2, and a third
    // sets m_allPortsFailed and returns the index to 0 for a later round.
    if (m_portIndex.load() < count - 1 && !m_shuttingDown) {
        ++m_portIndex;
        connectNextPortLocked();
    } else {
        m_allPortsFailed = true;
        m_portIndex = 0;
    }
}

void Messaging::onDisconnected(const std::shared_ptr<TcpSocket>& socket)
{
    closeSocket(socket, CloseReason::ReadFailed);
}

void Messaging::closeSocket(const std::shared_ptr<TcpSocket>& socket, CloseReason reason)
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    // The comparison and the close share one lock, so when two threads report the end of the same
    // socket, only the first changes the connection state and its reason stands.
    if (socket && socket == m_currentSocket) {
        // The read thread starts before the connect is reported, so a server
        // that accepts and closes at once can end the socket first. The
        // attempt reached the server and ended: a loss, never "still
        // connecting" (which would wait for ever).
        if (!m_connected.load() && reason != CloseReason::Local && reason != CloseReason::None)
            m_connected = true;
        closeCurrentLocked(reason);
    } else {
        queueSocketForClose(socket);
    }
}

// The caller holds m_socketMutex. An attempt that never connected leaves m_connectionLost and
// m_closeReason as they were, unless the close is local, which records its reason but no loss.
void Messaging::closeCurrentLocked(CloseReason reason)
{
    // Only the end of an established connection counts as a loss; a local
    // close is the caller's own doing.
    if (m_connected.load() && reason != CloseReason::Local && reason != CloseReason::None)
        m_connectionLost = true;
    if (m_connected.load() || reason == CloseReason::Local)
        m_closeReason = static_cast<int32_t>(reason);
    m_state = STATE_DISCONNECTED;
    // Unsent messages die with the connection; received ones stay for the
    // main thread, which handles them before it acts on the close.
    m_sendQueue.clear();
    m_connected = false;
    // The socket is queued before the member is reset, because the member supplies the pointer
    // being queued.
    queueSocketForClose(m_currentSocket);
    m_currentSocket.reset();
}

// Closes the socket now but leaves the joining to the worker: this can run on one of the socket's
// own threads, and a thread cannot join itself. A null or already closed socket is ignored, so
// each is queued once.
void Messaging::queueSocketForClose(const std::shared_ptr<TcpSocket>& socket)
{
    if (!socket)
        return;
    {
        std::lock_guard<std::mutex> lock(m_closeQueueMutex);
        if (socket->isClosed())
            return;
        socket->close();
        m_closeQueue.push_back(socket);
    }
    // The worker may not exist yet, and without it the queued socket would not be joined.
    startThreads();
    m_workerSignal.post();
    // A read thread waiting for room in the receive queue gives up now.
    m_receiveQueue.wakeWaiters();
}

void Messaging::workerLoop()
{
    for (;;) {
        m_workerSignal.wait();
        // Each wake-up empties the whole queue, so a later signal may find nothing to do, which is
        // harmless.
        for (;;) {
            std::shared_ptr<TcpSocket> socket;
            {
                std::lock_guard<std::mutex> lock(m_closeQueueMutex);
                if (m_closeQueue.empty())
                    break;
                socket = m_closeQueue.front();
                m_closeQueue.pop_front();
            }
            // Outside the mutex: the socket's threads may be queueing others.
            socket->joinAndClose();
        }
        // Checked only after the queue is empty, so the socket closed by the destructor's
        // disconnect() is still joined before the thread ends.
        if (m_workerStop.load())
            return;
    }
}

// ---- sending ----

void Messaging::senderLoop()
{
    for (;;) {
        m_senderSignal.wait();
        // Checked before taking a message, so whatever is still queued at shutdown is not sent and
        // is freed by the queue's own destructor.
        if (m_senderStop.load())
            return;
        RawMessage* message = m_sendQueue.pop();
        // Clearing the queue on a close leaves its signals behind, so a wake-up without a message
        // is normal.
        if (message == nullptr)
            continue;
        std::shared_ptr<TcpSocket> socket = currentSocket();
        if (!socket) {
            delete message;
            continue;
        }
        sendMessage(socket, message);
    }
}

// Runs only on the sender thread, which is why m_sendBuffer can be reused for every frame and used
// after the cipher lock is released. The message is freed on every path.
void Messaging::sendMessage(const std::shared_ptr<TcpSocket>& socket, RawMessage* message)
{
    int32_t payloadLength = message->getLength();
    int32_t length = payloadLength;
    {
        std::lock_guard<std::mutex> lock(m_sendCipherMutex);
        int32_t overhead = m_sendEncrypter != nullptr ? m_sendEncrypter->getEncryptionOverhead() : 0;
        length = payloadLength + overhead;
        // The cipher can have changed since send() measured the overhead, so the limit is tested
        // again with the one actually used.
        if (length > MAX_PAYLOAD_LENGTH) {
            delete message;
            return;
        }
        size_t total = static_cast<size_t>(length) + HEADER_SIZE;
        if (m_sendBuffer.size() < total)
            m_sendBuffer.resize(total);
        uint8_t* body = m_sendBuffer.data() + HEADER_SIZE;
        if (m_sendEncrypter != nullptr) {
            if (m_sendEncrypter->encrypt(message->getPayload(), body, payloadLength) != 0) {
                delete message;
                return;
            }
        } else if (payloadLength > 0) {
            std::memcpy(body, message->getPayload(), static_cast<size_t>(payloadLength));
        }
    }
    // The header carries the length as sent, with the cipher's overhead: 100 payload bytes with an
    // overhead of 16 are announced as 116.
    writeHeader(message->getType(), message->getVersion(), m_sendBuffer.data(), length);
    delete message;
    // One write per frame; a failure shows on the read side as a close.
    m_sendStartedAt = steadyMilliseconds();
    socket->send(m_sendBuffer.data(), length + HEADER_SIZE);
    m_sendStartedAt = 0;
}

// ---- receiving ----

void Messaging::onReceive(const std::shared_ptr<TcpSocket>& socket)
{
    RawMessage* message = nullptr;
    CloseReason why = CloseReason::ReadFailed;
    // Handles one frame per call. False ends the connection with the reason in why, which stays
    // ReadFailed for a failed decryption or key exchange. True with no message means the frame was
    // used up inside, as the server hello and connection messages are.
    if (!readMessage(socket, &message, &why)) {
        closeSocket(socket, why);
        return;
    }
    if (message != nullptr)
        queueReceivedMessage(socket, message);
}

bool Messaging::readFully(const std::shared_ptr<TcpSocket>& socket, uint8_t* buffer, int32_t length,
                          int64_t deadline, CloseReason* why)
{
    int32_t got = 0;
    while (got < length) {
        int32_t result;
        // A deadline of 0 means no limit and a plain blocking read. Otherwise the deadline is an
        // absolute time shared by header and payload, so a peer sending one byte at a time does
        // not extend it.
        if (deadline == 0) {
            result = socket->recv(buffer + got, length - got);
        } else {
            const int64_t left = deadline - steadyMilliseconds();
            if (left <= 0) {
                *why = CloseReason::FrameStalled;
                return false;
            }
            // Each wait is at most 1000 ms. With 2500 ms left and a silent peer, it waits about
            // 1000, 1000 and 500 ms, and then the check above reports a stalled frame.
            result = socket->recvWithin(buffer + got, length - got, static_cast<int32_t>(std::min<int64_t>(left, 1000)));
            if (result < 0 && errno == ETIMEDOUT)
                continue; // the deadline decides
        }
        if (result > 0) {
            got += result;
            continue;
        }
        // A short read is not a whole frame: go on until it is, or until the
        // connection ends.
        if (result < 0 && errno == EINTR && !socket->isStopping())
            continue;
        *why = result == 0 ? CloseReason::PeerClosed : CloseReason::ReadFailed;
        return false;
    }
    return true;
}

uint8_t* Messaging::readPayload(const std::shared_ptr<TcpSocket>& socket, int32_t length, int64_t deadline,
                                CloseReason* why)
{
    // Starts at no more than 64 KB and doubles only once that much has arrived: a payload of
    // 200000 bytes uses buffers of 65536, 131072 and finally 200000. The caller owns the result;
    // on failure the buffer is freed and null is returned.
    int32_t capacity = std::min(length, kFirstPayloadChunk);
    uint8_t* buffer = new uint8_t[static_cast<size_t>(capacity)];
    int32_t got = 0;
    while (got < length) {
        if (got == capacity) {
            int32_t grown = std::min(length, capacity * 2);
            uint8_t* bigger = new uint8_t[static_cast<size_t>(grown)];
            std::memcpy(bigger, buffer, static_cast<size_t>(got));
            delete[] buffer;
            buffer = bigger;
            capacity = grown;
        }
        if (!readFully(socket, buffer + got, capacity - got, deadline, why)) {
            delete[] buffer;
            return nullptr;
        }
        got = capacity;
    }
    return buffer;
}

bool Messaging::readMessage(const std::shared_ptr<TcpSocket>& socket, RawMessage** result, CloseReason* why)
{
    *result = nullptr;
    // The frame's clock starts when its first bytes are readable (this call).
    const int32_t stall = m_frameStallMilliseconds.load();
    const int64_t deadline = stall > 0 ? steadyMilliseconds() + stall : 0;
    uint8_t header[HEADER_SIZE];
    if (!readFully(socket, header, HEADER_SIZE, deadline, why))
        return false;
    int32_t type = 0;
    int32_t length = 0;
    int32_t version = 0;
    readHeader(header, &type, &length, &version);
    uint8_t* payload = nullptr;
    if (length > 0) {
        payload = readPayload(socket, length, deadline, why);
        if (payload == nullptr)
            return false;
    }
    // A socket closed during the read must not feed its last frame to the cipher or the key
    // exchange, which the next connection may share.
    if (socket->isStopping()) {
        delete[] payload;
        return false;
    }

    // Held until the end of the function, so the key exchange steps and the connection listener
    // run under it too.
    std::lock_guard<std::mutex> lock(m_receiveCipherMutex);
    if (m_receiveDecrypter != nullptr) {
        int32_t overhead = m_receiveDecrypter->getEncryptionOverhead();
        // An authenticated cipher never sends less than its tag.
        if (length < overhead) {
            delete[] payload;
            return false;
        }
        // Decrypts in place; the length passed in includes the overhead, which is subtracted
        // afterwards. A frame of exactly the overhead becomes an empty message with a null
        // payload.
        if (length > 0 && m_receiveDecrypter->decrypt(payload, payload, length) != 0) {
            delete[] payload;
            return false;
        }
        length -= overhead;
    }
    if (length == 0) {
        delete[] payload;
        payload = nullptr;
    }

    int32_t state = m_state.load();
    // The login is queued before the state changes, but its reply cannot be missed: this same
    // thread reads it, after this call has returned.
    if (state == STATE_AWAIT_SERVER_HELLO) {
        // The hello is consumed by the exchange; nothing is queued.
        return startHandshake(version, payload, length) &&
               setStateIfCurrent(socket, STATE_AWAIT_SERVER_HELLO, STATE_AWAIT_HANDSHAKE_REPLY);
    }
    if (state == STATE_AWAIT_HANDSHAKE_REPLY) {
        // This frame was read before the new ciphers existed and is opened with the handshake
        // keys; the ciphers installed here apply from the next frame on. What follows the keys in
        // the reply goes on as an ordinary message.
        if (!finishHandshake(payload, &length)) {
            delete[] payload;
            return false;
        }
        if (length == 0) {
            delete[] payload;
            payload = nullptr;
        }
        if (!setStateIfCurrent(socket, STATE_AWAIT_HANDSHAKE_REPLY, STATE_HANDSHAKE_DONE)) {
            delete[] payload;
            return false;
        }
        state = STATE_HANDSHAKE_DONE;
    }
    if (state >= STATE_AWAIT_HANDSHAKE_REPLY && type == kConnectionMessageType) {
        deliverConnectionMessage(version, payload, length);
        return true;
    }
    *result = new RawMessage(type, version, payload, length);
    return true;
}

bool Messaging::setStateIfCurrent(const std::shared_ptr<TcpSocket>& socket, int32_t from, int32_t to)
{
    // Checking the socket and the old state under the lock keeps the read thread of a closed
    // socket from overwriting DISCONNECTED or the state of a newer connection.
    std::lock_guard<std::mutex> lock(m_socketMutex);
    if (socket != m_currentSocket || m_state.load() != from)
        return false;
    m_state = to;
    return true;
}

void Messaging::deliverConnectionMessage(int32_t version, uint8_t* payload, int32_t length)
{
    QuillonMessage* message = nullptr;
    // Without a listener, a factory or a known type, the frame is dropped and its payload freed
    // here. The callback runs with the receive cipher lock held, so a listener must not call
    // setEncrypters or setHandshake from it.
    if (m_connectionListener != nullptr && m_messageFactory != nullptr)
        message = m_messageFactory->createMessageByType(kConnectionMessageType);
    if (message == nullptr) {
        delete[] payload;
        return;
    }
    if (message->decodePayload(version, payload, length) == MessageDecodeResult::Ok)
        m_connectionListener->onConnectionMessage(this, message);
    message->destruct();
    delete message;
}

void Messaging::queueReceivedMessage(const std::shared_ptr<TcpSocket>& socket, RawMessage* message)
{
    // A full queue holds the read thread (and so the peer) back until the
    // main thread takes messages; a closing socket gives up.
    if (!m_receiveQueue.pushWhenRoom(message, [&socket] { return socket->isStopping(); }))
        delete message;
}

// ---- key exchange (read thread, under the receive cipher lock) ----

bool Messaging::startHandshake(int32_t version, uint8_t* payload, int32_t length)
{
    ServerHelloMessage hello;
    bool decoded = hello.decodePayload(version, payload, length) == MessageDecodeResult::Ok;
    std::vector<uint8_t> token;
    // A hello without a session key is accepted and simply adds nothing to the front of the sealed
    // text.
    if (decoded && hello.getSessionKey().has_value())
        token = *hello.getSessionKey();
    hello.destruct();
    if (!decoded || m_pendingLogin == nullptr)
        return false;

    Crypto::randomBytes(m_clientNonce, sizeof(m_clientNonce));
    // Clears the lowest bit of the first byte, so 5B in hex becomes 5A. This has to come before
    // the nonce is copied into the login and hashed for the reply, since both sides must use the
    // same value.
    m_clientNonce[0] &= 0xFE;
    Crypto::keyPair(m_clientPublicKey, m_clientSecretKey);

    // The login leaves the member before anything else can fail, so it is deleted exactly once,
    // below, and cannot be sent again by a later connection.
    QuillonMessage* login = m_pendingLogin;
    m_pendingLogin = nullptr;
    m_handshakeArmed = false;
    bool encoded = login->encode();
    const uint8_t* loginBytes = login->getByteStream().getByteArray();
    int32_t loginLength = login->getEncodingLength();
    int32_t loginType = login->getMessageType();
    int32_t loginVersion = login->getMessageVersion();

    // The sealed text is the session key from the hello, the client nonce, then the encoded login.
    // The login's bytes are copied, so it can be destroyed before the box is made.
    std::vector<uint8_t> plain(token);
    plain.insert(plain.end(), m_clientNonce, m_clientNonce + sizeof(m_clientNonce));
    if (encoded && loginBytes != nullptr)
        plain.insert(plain.end(), loginBytes, loginBytes + loginLength);
    login->destruct();
    delete login;
    if (!encoded)
        return false;

    uint8_t boxNonce[24];
    // The nonce is not sent: the receiver can compute it from the client key at the front of the
    // frame and its own public key.
    Crypto::Blake2b nonceHash(24);
    nonceHash.update(m_clientPublicKey, 32);
    nonceHash.update(m_serverPublicKey, 32);
    nonceHash.final(boxNonce);

    int32_t plainLength = static_cast<int32_t>(plain.size());
    // The client's public key goes first, unencrypted, then the box. With a session key of 24
    // bytes, a nonce of 24 and a login of 300, the text is 348 bytes and the frame 32 + 348 + 16 =
    // 396.
    int32_t sealedLength = 32 + plainLength + Crypto::TAG_BYTES;
    if (sealedLength > MAX_PAYLOAD_LENGTH)
        return false;
    uint8_t* sealed = new uint8_t[static_cast<size_t>(sealedLength)];
    std::memcpy(sealed, m_clientPublicKey, 32);
    int32_t boxed = Crypto::box(plain.data(), plainLength, sealed + 32, boxNonce, m_serverPublicKey, m_clientSecretKey);
    // Wiped before the result is examined, so the text is cleared on failure as well.
    wipe(plain.data(), plain.size());
    if (boxed != 0) {
        delete[] sealed;
        return false;
    }
    // Queued as bytes: encoding it again as a message would rewrite its first byte.
    if (!m_sendQueue.push(new RawMessage(loginType, loginVersion, sealed, sealedLength)))
        return false;
    startThreads();
    m_senderSignal.post();
    return true;
}

bool Messaging::finishHandshake(uint8_t* payload, int32_t* length)
{
    constexpr int32_t kKeys = 24 + 32;
    // The smallest valid reply is 16 + 24 + 32 = 72 bytes: the tag, the server nonce and the
    // session key, with no message after them.
    if (payload == nullptr || *length < Crypto::TAG_BYTES + kKeys)
        return false;
    uint8_t boxNonce[24];
    Crypto::Blake2b nonceHash(24);
    // Here the client nonce is hashed as well. It travelled inside the sealed login, so only a
    // peer that opened the login can build this box nonce.
    nonceHash.update(m_clientNonce, 24);
    nonceHash.update(m_clientPublicKey, 32);
    nonceHash.update(m_serverPublicKey, 32);
    nonceHash.final(boxNonce);
    // The reply must verify; anything else ends the connection.
    if (Crypto::boxOpen(payload, *length, payload, boxNonce, m_serverPublicKey, m_clientSecretKey) != 0)
        return false;
    int32_t plainLength = *length - Crypto::TAG_BYTES;
    std::memcpy(m_serverNonce, payload, 24);
    uint8_t sessionKey[32];
    std::memcpy(sessionKey, payload + 24, 32);
    // A reply of 100 bytes opens to 84 and leaves 28 for the message. Those are moved to the front
    // with memmove because the two ranges can overlap.
    int32_t rest = plainLength - kKeys;
    std::memmove(payload, payload + kKeys, static_cast<size_t>(rest));
    *length = rest;

    {
        // The caller already holds the receive cipher lock, so only the send lock is taken here.
        // Both directions use the same session key but start from different nonces, the server's
        // for receiving and the client's for sending.
        std::lock_guard<std::mutex> sendLock(m_sendCipherMutex);
        delete m_receiveDecrypter;
        delete m_sendEncrypter;
        m_receiveDecrypter = new PepperEncrypter(sessionKey, m_serverNonce);
        m_sendEncrypter = new PepperEncrypter(sessionKey, m_clientNonce);
    }
    m_connectionListener = nullptr;
    wipe(sessionKey, sizeof(sessionKey));
    // Comes after the encrypters are built, since they are given the nonces from these members.
    wipeHandshakeKeys();
    return true;
}

void Messaging::wipeHandshakeKeys()
{
    // The server key stays: it is a setting, used again by the next connection.
    wipe(m_clientPublicKey, sizeof(m_clientPublicKey));
    wipe(m_clientSecretKey, sizeof(m_clientSecretKey));
    wipe(m_clientNonce, sizeof(m_clientNonce));
    wipe(m_serverNonce, sizeof(m_serverNonce));
}
