/*
 * Runs one client socket: a read loop collects whole frames, deciphers them and hands them to the
 * peer, while writes may come from other threads. With the key exchange on, the connection moves
 * from hello to sealed login to sealed reply, and the reply replaces the first pair of ciphers
 * with a pair built on a fresh session key. One mutex covers ciphers, exchange state and writes,
 * so frames leave in the order they were enciphered. Every end of the loop goes through
 * closeWithReason, and release or the destructor closes the descriptor only after joining the
 * reader.
 */
#include "server/PeerConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/transport/Crypto.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/PepperEncrypter.h"
#include "protocol/transport/RC4Encrypter.h"
#include "protocol/wire/session/ServerHelloMessage.h"
#include "server/GamePeer.h"

namespace {

// Length of the random token sent in the hello, which the client must repeat inside its sealed
// login.
constexpr int32_t kTokenBytes = 24;

// Hashes the parts, in the order given, to a 24-byte nonce. Nothing is sent for it: the client has
// to derive the same value from the same parts in the same order, or the box does not open.
void nonceOf(uint8_t* out, std::initializer_list<std::pair<const uint8_t*, int32_t>> parts)
{
    Crypto::Blake2b hash(24);
    for (const auto& part : parts)
        hash.update(part.first, part.second);
    hash.final(out);
}

// A steady clock, so that deadlines do not move when the system's time is set.
int64_t peerNowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Asked once, at construction, because the system no longer knows the peer's address after the
// socket is gone. A socket of neither IP family gives an empty host and port 0.
std::string peerAddressOf(int descriptor)
{
    sockaddr_storage address;
    socklen_t length = sizeof(address);
    if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return "unknown";
    char text[INET6_ADDRSTRLEN] = {};
    int port = 0;
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof(text));
        port = ntohs(in->sin6_port);
    }
    return std::string(text) + ":" + std::to_string(port);
}

bool isServerToClientType(int32_t type)
{
    return type >= 20000 && type <= 29999;
}

} // namespace

// Each direction gets its own RC4 cipher from the same key and nonce, since a stream cipher's
// position advances with the bytes of its own direction. With the key exchange off, the state
// stays Off and these two ciphers serve the whole connection. No reading happens until start or
// serve.
PeerConnection::PeerConnection(GamePeer* peer, int descriptor, int32_t index)
    : m_peer(peer)
    , m_descriptor(descriptor)
    , m_address(peerAddressOf(descriptor))
    , m_index(index)
    , m_closed(false)
    , m_reading(peer->readingEnabled())
    , m_receiveCipher(std::make_unique<RC4Encrypter>(peer->getSettings().getNetworkKey(),
                                                     peer->getSettings().getConnectionNonce()))
    , m_sendCipher(std::make_unique<RC4Encrypter>(peer->getSettings().getNetworkKey(),
                                                  peer->getSettings().getConnectionNonce()))
    , m_exchange(peer->keyExchangeEnabled() ? Exchange::AwaitHello : Exchange::Off)
    , m_clientPublicKey()
    , m_clientNonce()
{
}

PeerConnection::~PeerConnection()
{
    // The shutdown wakes a reader blocked in poll, so the join can end. After a release the
    // descriptor is -1 and is not closed a second time.
    close();
    join();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_descriptor != -1)
        ::close(m_descriptor);
}

void PeerConnection::release()
{
    m_released = true;
    close();
    join();
    // Waits for a write in progress, so the descriptor is not closed under a thread that is still
    // sending on it.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::lock_guard<std::mutex> descriptorLock(m_descriptorMutex);
    if (m_descriptor != -1)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_receiveCipher.reset();
    m_sendCipher.reset();
}

void PeerConnection::start()
{
    m_reader = std::thread([this] { readLoop(); });
}

void PeerConnection::serve()
{
    readLoop();
}

void PeerConnection::join()
{
    // The reader may get here itself through a callback, and a thread cannot join itself.
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id())
        m_reader.join();
}

void PeerConnection::closeWithReason(const std::string& reason)
{
    {
        // A lock of its own, because writeAll calls this while m_mutex is held, and taking that
        // one again would deadlock.
        std::lock_guard<std::mutex> lock(m_reasonMutex);
        if (!m_reasonRecorded) {
            m_reasonRecorded = true;
            PeerCloseRecord record;
            record.connection = m_index;
            record.address = m_address;
            record.reason = reason;
            m_peer->recordClose(record);
        }
    }
    close();
}

void PeerConnection::close()
{
    // Set before the shutdown, so that a reader woken by it finds the flag and reports the peer's
    // own close rather than the client's.
    m_closed = true;
    {
        std::lock_guard<std::mutex> lock(m_descriptorMutex);
        if (m_descriptor != -1)
            ::shutdown(m_descriptor, SHUT_RDWR);
    }
    {
        // The empty lock prevents a lost wake-up: the reader is either still before its check of
        // m_closed and will see it set, or already waiting and gets the notify. Without it the
        // notify could fall between check and wait, and a paused reader would sleep on.
        std::lock_guard<std::mutex> lock(m_readGateMutex);
    }
    m_readGate.notify_all();
}

// Takes effect between frames: the loop looks at the gate only before it starts a frame, so a
// frame already being read is completed first.
void PeerConnection::setReading(bool reading)
{
    {
        std::lock_guard<std::mutex> lock(m_readGateMutex);
        m_reading = reading;
    }
    m_readGate.notify_all();
}

// Collects exactly length bytes by polling and receiving what is there. On a timeout the reason is
// left untouched, so the caller must put its timeout text there beforehand; the other failures
// overwrite it.
bool PeerConnection::readFully(uint8_t* buffer, size_t length, int64_t deadline, std::string* reason)
{
    size_t got = 0;
    while (got < length) {
        const int64_t left = deadline - peerNowMilliseconds();
        if (left <= 0)
            return false; // the caller's reason (stalled or idle) stands
        pollfd fd = {m_descriptor, POLLIN, 0};
        // Waits at most a second at a time, then the loop checks the deadline again. An
        // interrupted or empty poll just goes round once more.
        const int ready = poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
        if (ready < 0 && errno != EINTR) {
            *reason = "receive failed";
            return false;
        }
        if (ready <= 0)
            continue;
        // Does not block even if poll's readiness proves false, since a blocking receive would
        // ignore the deadline.
        const ssize_t result = ::recv(m_descriptor, buffer + got, length - got, MSG_DONTWAIT);
        if (result > 0) {
            got += static_cast<size_t>(result);
        } else if (result < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        } else {
            *reason = m_closed.load() ? "closed by the peer" : result == 0 ? "closed by the client" : "receive failed";
            return false;
        }
    }
    return true;
}

// Reads in three steps: the first byte under the idle limit, the rest of the header, then the
// body. The last two share one deadline, so a client sending a byte now and then cannot stretch a
// frame.
bool PeerConnection::readFrame(PeerFrame& frame, std::string* reason)
{
    const PeerLimits& limits = m_peer->getLimits();
    frame.wire.resize(Messaging::HEADER_SIZE);
    *reason = "idle for " + std::to_string(limits.idleMilliseconds) + " ms";
    if (!readFully(frame.wire.data(), 1, peerNowMilliseconds() + limits.idleMilliseconds, reason))
        return false;
    // From the first byte on, the whole frame has a deadline.
    const int64_t deadline = peerNowMilliseconds() + limits.frameStallMilliseconds;
    *reason = "frame stalled for " + std::to_string(limits.frameStallMilliseconds) + " ms";
    if (!readFully(frame.wire.data() + 1, Messaging::HEADER_SIZE - 1, deadline, reason))
        return false;
    int32_t length = 0;
    Messaging::readHeader(frame.wire.data(), &frame.type, &length, &frame.version);
    // Type and length are checked before room is made for the body, so a refused header costs no
    // more than its own bytes.
    if (isServerToClientType(frame.type)) {
        *reason = "frame of server-to-client type " + std::to_string(frame.type);
        return false;
    }
    if (length > limits.maxFrameBytes) {
        *reason = "frame of " + std::to_string(length) + " bytes over the ceiling of " +
                  std::to_string(limits.maxFrameBytes);
        return false;
    }
    // Grows with what arrives, a chunk at a time.
    constexpr int32_t kChunk = 64 * 1024;
    int32_t got = 0;
    while (got < length) {
        // A body of 150000 bytes comes as 65536, 65536 and 18928. A header that announces much but
        // is followed by little makes the buffer grow by one chunk at most beyond what came.
        const int32_t chunk = std::min(kChunk, length - got);
        frame.wire.resize(static_cast<size_t>(Messaging::HEADER_SIZE + got + chunk));
        if (!readFully(frame.wire.data() + Messaging::HEADER_SIZE + got, static_cast<size_t>(chunk), deadline, reason))
            return false;
        got += chunk;
    }
    // Drops the stall text set in advance, so that a good frame leaves no reason behind.
    reason->clear();
    return true;
}

// Sends everything or returns false, advancing past partial sends. Callers hold m_mutex, so bytes
// of two frames never mix.
bool PeerConnection::writeAll(const uint8_t* bytes, size_t length)
{
    // A client that stops reading cannot hold the peer's thread for longer
    // than a frame may stall.
    const int64_t deadline = peerNowMilliseconds() + m_peer->getLimits().frameStallMilliseconds;
    while (length > 0) {
        if (m_descriptor == -1)
            return false;
        ssize_t sent = ::send(m_descriptor, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            const int64_t left = deadline - peerNowMilliseconds();
            pollfd fd = {m_descriptor, POLLOUT, 0};
            // A poll that times out after its second returns 0 and leads to another send; only a
            // passed deadline or a poll error ends the write.
            if (left <= 0 || poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 1000))) < 0) {
                if (left <= 0)
                    closeWithReason("client not reading for " +
                                    std::to_string(m_peer->getLimits().frameStallMilliseconds) + " ms");
                return false;
            }
            continue;
        }
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

// One pass per frame: wait at the gate, read, decipher, advance the key exchange, then hand the
// frame to the peer. Each break leaves its reason for the close below the loop.
void PeerConnection::readLoop()
{
    std::string reason;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_readGateMutex);
            m_readGate.wait(lock, [this] { return m_reading || m_closed.load(); });
        }
        if (m_closed.load()) {
            reason = "closed by the peer";
            break;
        }
        PeerFrame frame;
        frame.connection = m_index;
        if (!readFrame(frame, &reason))
            break;
        const int32_t length = static_cast<int32_t>(frame.wire.size()) - Messaging::HEADER_SIZE;
        // The payload is a copy to decipher in place; wire keeps the bytes as they came.
        frame.payload.assign(frame.wire.begin() + Messaging::HEADER_SIZE, frame.wire.end());

        bool sendHello = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            int32_t overhead = m_receiveCipher->getEncryptionOverhead();
            // A frame shorter than the cipher's overhead cannot hold even an empty message, and
            // the subtraction below would go negative.
            if (length < overhead ||
                m_receiveCipher->decrypt(frame.payload.data(), frame.payload.data(), length) != 0) {
                reason = "undecipherable frame of type " + std::to_string(frame.type);
                break;
            }
            frame.payload.resize(static_cast<size_t>(length - overhead));
            if (m_exchange == Exchange::AwaitHello && frame.type == GamePeer::CLIENT_HELLO) {
                sendHello = true;
                // While the login is awaited, the next frame is taken as the sealed login whatever
                // its type.
                m_exchange = Exchange::AwaitLogin;
            } else if (m_exchange == Exchange::AwaitLogin) {
                if (!openLogin(frame.payload)) {
                    reason = "sealed login could not be opened";
                    break;
                }
                // Set before the peer sees the login, so that the first frame its handler sends is
                // the one that gets sealed.
                m_exchange = Exchange::ReplyDue;
            }
        }
        // Sent outside the locked block, because sendFrame takes m_mutex itself. The state is
        // already AwaitLogin, so the hello goes out unsealed.
        if (sendHello) {
            m_token.resize(kTokenBytes);
            Crypto::randomBytes(m_token.data(), kTokenBytes);
            ServerHelloMessage hello;
            hello.setSessionKey(m_token);
            hello.encode();
            const uint8_t* bytes = hello.getByteStream().getByteArray();
            // Copied out before destruct is called on the message whose stream holds the bytes.
            std::vector<uint8_t> payload(bytes, bytes + hello.getEncodingLength());
            hello.destruct();
            sendFrame(GamePeer::SERVER_HELLO, 0, payload);
        }
        m_peer->onFrame(*this, frame);
    }
    closeWithReason(reason.empty() ? "closed" : reason);
    m_peer->onClosed(*this);
    // Set last: whoever sees it knows that the close is recorded and onClosed has returned.
    m_readerDone = true;
}

// The payload is the client's 32-byte public key followed by a box, which holds the token, the
// client's 24-byte nonce and the login itself. On success the payload is cut down to that login;
// on failure it is left as it was. Runs under m_mutex.
bool PeerConnection::openLogin(std::vector<uint8_t>& payload)
{
    // With the 24-byte token this is 80 bytes plus the tag; a login of no bytes still passes. The
    // check keeps the copies and the box length below within the payload.
    const size_t minimum = 32 + Crypto::TAG_BYTES + m_token.size() + 24;
    if (payload.size() < minimum)
        return false;
    std::memcpy(m_clientPublicKey, payload.data(), 32);
    uint8_t nonce[24];
    nonceOf(nonce, {{m_clientPublicKey, 32}, {m_peer->getPublicKey(), 32}});
    int32_t boxLength = static_cast<int32_t>(payload.size() - 32);
    std::vector<uint8_t> plain(static_cast<size_t>(boxLength - Crypto::TAG_BYTES));
    if (Crypto::boxOpen(payload.data() + 32, boxLength, plain.data(), nonce, m_clientPublicKey,
                        m_peer->getSecretKey()) != 0)
        return false;
    // The token was made for this connection, so a login recorded on another one does not match.
    if (std::memcmp(plain.data(), m_token.data(), m_token.size()) != 0)
        return false;
    std::memcpy(m_clientNonce, plain.data() + m_token.size(), 24);
    payload.assign(plain.begin() + static_cast<std::ptrdiff_t>(m_token.size() + 24), plain.end());
    return true;
}

// Boxes server nonce, session key and payload together: 100 bytes of payload become 156 plus the
// tag. It needs the key and nonce that openLogin stored, and only prepares the new ciphers;
// frameBytes installs them.
std::vector<uint8_t> PeerConnection::sealReply(const std::vector<uint8_t>& payload)
{
    uint8_t serverNonce[24];
    uint8_t sessionKey[32];
    Crypto::randomBytes(serverNonce, 24);
    serverNonce[0] |= 0x01; // odd, the client's is even: the two never meet
    Crypto::randomBytes(sessionKey, 32);
    std::vector<uint8_t> plain(serverNonce, serverNonce + 24);
    plain.insert(plain.end(), sessionKey, sessionKey + 32);
    plain.insert(plain.end(), payload.begin(), payload.end());
    uint8_t nonce[24];
    nonceOf(nonce, {{m_clientNonce, 24}, {m_clientPublicKey, 32}, {m_peer->getPublicKey(), 32}});
    std::vector<uint8_t> sealed(plain.size() + Crypto::TAG_BYTES);
    Crypto::box(plain.data(), static_cast<int32_t>(plain.size()), sealed.data(), nonce, m_clientPublicKey,
                m_peer->getSecretKey());
    // Each direction counts from its own nonce: the client's for what is received, the server's
    // for what is sent.
    m_pendingReceive = std::make_unique<PepperEncrypter>(sessionKey, m_clientNonce);
    m_pendingSend = std::make_unique<PepperEncrypter>(sessionKey, serverNonce);
    return sealed;
}

// Builds header and enciphered body. Enciphering moves the send cipher on, so the caller must hold
// m_mutex from here until the frame is written, or the client would decipher frames out of order.
std::vector<uint8_t> PeerConnection::frameBytes(int32_t type, int32_t version, const std::vector<uint8_t>& payload,
                                                bool seal)
{
    std::vector<uint8_t> body = payload;
    bool switchCiphers = false;
    if (seal && m_exchange == Exchange::ReplyDue) {
        body = sealReply(payload);
        switchCiphers = true;
        m_exchange = Exchange::Done;
    }
    int32_t length = static_cast<int32_t>(body.size());
    int32_t overhead = m_sendCipher->getEncryptionOverhead();
    std::vector<uint8_t> frame(static_cast<size_t>(Messaging::HEADER_SIZE + length + overhead));
    // The sealed reply still goes through the old cipher, since the client learns the session key
    // only by opening it. The switch therefore comes after this call.
    m_sendCipher->encrypt(body.data(), frame.data() + Messaging::HEADER_SIZE, length);
    Messaging::writeHeader(type, version, frame.data(), length + overhead);
    if (switchCiphers) {
        m_receiveCipher = std::move(m_pendingReceive);
        m_sendCipher = std::move(m_pendingSend);
    }
    return frame;
}

bool PeerConnection::sendFrame(int32_t type, int32_t version, const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> frame = frameBytes(type, version, payload, true);
    return writeAll(frame.data(), frame.size());
}

bool PeerConnection::sendUnsealedFrame(int32_t type, int32_t version, const std::vector<uint8_t>& payload)
{
    // The exchange stays at ReplyDue and the ciphers stay as they are, so a later sendFrame would
    // still seal its payload.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> frame = frameBytes(type, version, payload, false);
    return writeAll(frame.data(), frame.size());
}

bool PeerConnection::sendFrameInPieces(int32_t type, int32_t version, const std::vector<uint8_t>& payload,
                                       size_t pieceSize)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> frame = frameBytes(type, version, payload, true);
    // The frame is enciphered once and then cut: 10 bytes in pieces of 4 go out as 4, 4 and 2.
    // pieceSize must be at least 1, as it is the loop's step. Each piece gets a write deadline of
    // its own.
    for (size_t offset = 0; offset < frame.size(); offset += pieceSize) {
        size_t size = std::min(pieceSize, frame.size() - offset);
        if (!writeAll(frame.data() + offset, size))
            return false;
    }
    return true;
}

bool PeerConnection::sendRaw(const std::vector<uint8_t>& bytes)
{
    // The lock keeps these bytes from landing inside another frame; the send cipher does not
    // advance.
    std::lock_guard<std::mutex> lock(m_mutex);
    return writeAll(bytes.data(), bytes.size());
}
