/*
 * Serves one accepted socket of a TestPeer: a reader thread cuts the stream into frames, decrypts
 * them and passes them to TestPeer::onFrame, while the send methods encrypt and write from
 * whichever thread calls them. With key exchange on, m_exchange moves from AwaitHello to
 * AwaitLogin, ReplyDue and Done; the frame that seals the reply is the last one under the starting
 * ciphers. m_mutex guards the ciphers and that state, and m_readGateMutex guards the pause flag.
 * start() launches the reader, and close() must come before join(), or a reader blocked in recv
 * may not return.
 */
#include "testpeer/PeerConnection.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/transport/Crypto.h"
#include "protocol/transport/Messaging.h"
#include "protocol/transport/PepperEncrypter.h"
#include "protocol/transport/RC4Encrypter.h"
#include "protocol/wire/session/ServerHelloMessage.h"
#include "testpeer/TestPeer.h"

namespace {

// Length of the random token in the server hello, which the login box must repeat as its first
// bytes.
constexpr int32_t kTokenBytes = 24;

// Hashes the parts in the given order into a 24-byte nonce. No lengths are mixed in, so both ends
// must use the same parts in the same order.
void nonceOf(uint8_t* out, std::initializer_list<std::pair<const uint8_t*, int32_t>> parts)
{
    Crypto::Blake2b hash(24);
    for (const auto& part : parts)
        hash.update(part.first, part.second);
    hash.final(out);
}

} // namespace

// Takes over the descriptor, which the destructor closes. Both ciphers start from the same key and
// nonce but are separate objects, since RC4 keeps a keystream position and each direction advances
// on its own.
PeerConnection::PeerConnection(TestPeer* peer, int descriptor, int32_t index)
    : m_peer(peer)
    , m_descriptor(descriptor)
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

// The descriptor is closed only after the join, so its number cannot be reused while the reader
// still calls recv on it.
PeerConnection::~PeerConnection()
{
    close();
    join();
    ::close(m_descriptor);
}

void PeerConnection::start()
{
    m_reader = std::thread([this] { readLoop(); });
}

void PeerConnection::join()
{
    // Does nothing if the reader was never started or is already joined, or if the reader itself
    // is calling, since a thread cannot join itself.
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id())
        m_reader.join();
}

void PeerConnection::close()
{
    m_closed = true;
    ::shutdown(m_descriptor, SHUT_RDWR);
    {
        // Taking the lock for a moment puts the reader either before its check of m_closed or
        // already asleep. Without it the notification could fall between the two and be lost.
        std::lock_guard<std::mutex> lock(m_readGateMutex);
    }
    m_readGate.notify_all();
}

// A pause takes effect between frames: a reader already past the gate finishes the frame it is on.
void PeerConnection::setReading(bool reading)
{
    {
        std::lock_guard<std::mutex> lock(m_readGateMutex);
        m_reading = reading;
    }
    m_readGate.notify_all();
}

// Returns false on end of stream or an error other than EINTR. A length of 0 succeeds without
// touching the socket, which frames with an empty body rely on.
bool PeerConnection::readFully(uint8_t* buffer, size_t length)
{
    size_t got = 0;
    while (got < length) {
        ssize_t result = ::recv(m_descriptor, buffer + got, length - got, 0);
        if (result > 0)
            got += static_cast<size_t>(result);
        else if (result < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

bool PeerConnection::writeAll(const uint8_t* bytes, size_t length)
{
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process.
        ssize_t sent = ::send(m_descriptor, bytes, length, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

void PeerConnection::readLoop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_readGateMutex);
            m_readGate.wait(lock, [this] { return m_reading || m_closed.load(); });
        }
        if (m_closed.load())
            break;
        PeerFrame frame;
        frame.connection = m_index;
        // wire keeps the frame as received, header and encrypted body, while payload becomes the
        // decrypted copy.
        frame.wire.resize(Messaging::HEADER_SIZE);
        if (!readFully(frame.wire.data(), Messaging::HEADER_SIZE))
            break;
        int32_t length = 0;
        Messaging::readHeader(frame.wire.data(), &frame.type, &length, &frame.version);
        frame.wire.resize(static_cast<size_t>(Messaging::HEADER_SIZE + length));
        if (!readFully(frame.wire.data() + Messaging::HEADER_SIZE, static_cast<size_t>(length)))
            break;
        frame.payload.assign(frame.wire.begin() + Messaging::HEADER_SIZE, frame.wire.end());

        bool sendHello = false;
        {
            // A sender on another thread may replace m_receiveCipher in frameBytes, so decryption
            // and the state change share its lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            int32_t overhead = m_receiveCipher->getEncryptionOverhead();
            if (length < overhead ||
                m_receiveCipher->decrypt(frame.payload.data(), frame.payload.data(), length) != 0)
                break;
            frame.payload.resize(static_cast<size_t>(length - overhead));
            // Other types pass through unchanged while the hello is awaited, but once it has come
            // the next frame is taken as the login whatever its type.
            if (m_exchange == Exchange::AwaitHello && frame.type == TestPeer::CLIENT_HELLO) {
                sendHello = true;
                m_exchange = Exchange::AwaitLogin;
            } else if (m_exchange == Exchange::AwaitLogin) {
                if (!openLogin(frame.payload))
                    break;
                m_exchange = Exchange::ReplyDue;
            }
        }
        // Done after the lock is released because sendFrame takes m_mutex again. The state is
        // AwaitLogin by now, so the hello goes out unsealed.
        if (sendHello) {
            m_token.resize(kTokenBytes);
            Crypto::randomBytes(m_token.data(), kTokenBytes);
            ServerHelloMessage hello;
            hello.setSessionKey(m_token);
            hello.encode();
            const uint8_t* bytes = hello.getByteStream().getByteArray();
            std::vector<uint8_t> payload(bytes, bytes + hello.getEncodingLength());
            hello.destruct();
            sendFrame(TestPeer::SERVER_HELLO, 0, payload);
        }
        // Handlers run on this thread with m_mutex free, so they can send replies directly.
        m_peer->onFrame(*this, frame);
    }
    close();
    m_peer->onClosed(*this);
}

// The login is a 32-byte public key in clear, then a box holding the token, a 24-byte client nonce
// and the real payload. On success payload is cut down to that last part, which is what handlers
// see.
bool PeerConnection::openLogin(std::vector<uint8_t>& payload)
{
    // With the 24-byte token this is 80 + TAG_BYTES; a login of exactly that size has an empty
    // inner payload.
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
    // The repeated token ties the login to the hello sent on this connection.
    if (std::memcmp(plain.data(), m_token.data(), m_token.size()) != 0)
        return false;
    std::memcpy(m_clientNonce, plain.data() + m_token.size(), 24);
    payload.assign(plain.begin() + static_cast<std::ptrdiff_t>(m_token.size() + 24), plain.end());
    return true;
}

// Boxes the server nonce, the session key and the payload together, so a 10-byte payload gives 24
// + 32 + 10 = 66 bytes plus TAG_BYTES.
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
    // Built from values the client already has, since it learns serverNonce only by opening this
    // box.
    nonceOf(nonce, {{m_clientNonce, 24}, {m_clientPublicKey, 32}, {m_peer->getPublicKey(), 32}});
    std::vector<uint8_t> sealed(plain.size() + Crypto::TAG_BYTES);
    Crypto::box(plain.data(), static_cast<int32_t>(plain.size()), sealed.data(), nonce, m_clientPublicKey,
                m_peer->getSecretKey());
    // Held as pending because the reply itself must still leave under the current send cipher.
    m_pendingReceive = std::make_unique<PepperEncrypter>(sessionKey, m_clientNonce);
    m_pendingSend = std::make_unique<PepperEncrypter>(sessionKey, serverNonce);
    return sealed;
}

// The caller must hold m_mutex. With seal false a due reply stays due, so the next sealed frame
// still carries the session key.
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
    m_sendCipher->encrypt(body.data(), frame.data() + Messaging::HEADER_SIZE, length);
    Messaging::writeHeader(type, version, frame.data(), length + overhead);
    // Both directions switch together, and only after this frame is encrypted, as the client needs
    // its contents to build the new ciphers.
    if (switchCiphers) {
        m_receiveCipher = std::move(m_pendingReceive);
        m_sendCipher = std::move(m_pendingSend);
    }
    return frame;
}

bool PeerConnection::sendFrame(int32_t type, int32_t version, const std::vector<uint8_t>& payload)
{
    // Held from encryption through the write, so frames reach the socket in the order the cipher
    // processed them.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> frame = frameBytes(type, version, payload, true);
    return writeAll(frame.data(), frame.size());
}

bool PeerConnection::sendUnsealedFrame(int32_t type, int32_t version, const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> frame = frameBytes(type, version, payload, false);
    return writeAll(frame.data(), frame.size());
}

// Encrypts the frame once and writes it in slices: 10 bytes with a pieceSize of 4 go out as 4, 4
// and 2. pieceSize must be above 0, or the offset would not advance.
bool PeerConnection::sendFrameInPieces(int32_t type, int32_t version, const std::vector<uint8_t>& payload,
                                       size_t pieceSize)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> frame = frameBytes(type, version, payload, true);
    for (size_t offset = 0; offset < frame.size(); offset += pieceSize) {
        size_t size = std::min(pieceSize, frame.size() - offset);
        if (!writeAll(frame.data() + offset, size))
            return false;
    }
    return true;
}

// Writes the bytes as given, with no header added and without advancing the send cipher.
bool PeerConnection::sendRaw(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return writeAll(bytes.data(), bytes.size());
}
