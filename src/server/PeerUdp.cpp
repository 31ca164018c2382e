/*
 * Holds one UDP conversation with a single client over a non-blocking loopback socket. update()
 * drains the waiting datagrams, checks session id and sender, and passes each accepted one to
 * onDatagram(), which applies acknowledgements, runs the messages through the receive buffer and
 * keeps the decoded ones for takeReceived(). Whatever goes out, whether a new message, an
 * acknowledgement, a probe answer or a resend, leaves through flush(). Nothing is locked, so the
 * calls belong on one thread, with open() first.
 */
#include "server/PeerUdp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "codec/ByteStream.h"
#include "protocol/udp/UdpMessage.h"
#include "protocol/udp/UdpPacket.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"

PeerUdp::PeerUdp()
    : m_descriptor(-1)
    , m_port(0)
    , m_clientAddress(0)
    , m_clientPort(0)
    , m_sessionId{'p', 'e', 'e', 'r', '-', 's', 'e', 's', 's', '1'}
    , m_factory(std::make_unique<LogicZentharMessageFactory>(false, nullptr))
    , m_clock(0.0f)
    , m_sinceFlush(0.0f)
    , m_silent(false)
    , m_probes(0)
    , m_datagramsSent(0)
    , m_refused(0)
{
}

PeerUdp::~PeerUdp()
{
    close();
    // Messages nobody took still belong here, and each gets destruct() before its pointer deletes
    // it.
    for (auto& message : m_received)
        message->destruct();
    m_factory->destruct();
}

bool PeerUdp::open()
{
    close();
    // SOCK_NONBLOCK is what lets the read loop in update() end; a blocking socket would hang there
    // once the queue is empty.
    m_descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_descriptor < 0)
        return false;
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zeroed port makes the system choose a free one, and getsockname() reads back which it
    // was.
    if (::bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close();
        return false;
    }
    m_port = ntohs(address.sin_port);
    return true;
}

void PeerUdp::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    // -1 marks the socket as closed, so a second close() does nothing and update() and flush()
    // return early.
    m_descriptor = -1;
}

void PeerUdp::update(float dt)
{
    m_clock += dt;
    uint8_t buffer[2048];
    for (;;) {
        if (m_descriptor < 0)
            return;
        sockaddr_in source;
        socklen_t length = sizeof(source);
        const ssize_t size = ::recvfrom(m_descriptor, buffer, sizeof(buffer), 0,
                                        reinterpret_cast<sockaddr*>(&source), &length);
        if (size <= 0)
            break;
        // The length is tested first, so the comparison never reads bytes that this datagram did
        // not fill.
        if (size < SESSION_ID_SIZE || std::memcmp(buffer, m_sessionId.data(), SESSION_ID_SIZE) != 0) {
            ++m_refused;
            continue;
        }
        const uint32_t address = ntohl(source.sin_addr.s_addr);
        const uint16_t port = ntohs(source.sin_port);
        // Port 0 means no client yet. Once a client on port 40000 is learned, a datagram from port
        // 40001 is refused even with the right id.
        if (m_clientPort == 0) {
            m_clientAddress = address;
            m_clientPort = port;
        } else if (address != m_clientAddress || port != m_clientPort) {
            ++m_refused;
            continue;
        }
        onDatagram(buffer, static_cast<int32_t>(size));
    }
    m_sinceFlush += dt;
    // The comparison is strict: with dt 0.1, the second update after a flush reaches 0.2 and
    // waits, and the third resends.
    if (m_sinceFlush > RESEND_SECONDS && m_sendBuffer.getCount() > 0)
        flush();
}

void PeerUdp::onDatagram(const uint8_t* bytes, int32_t length)
{
    if (m_silent)
        return;
    // The length counts the session id too, so exactly 1400 bytes in all is a probe and is never
    // decoded.
    if (length == PROBE_SIZE) {
        ++m_probes;
        flush();
        return;
    }
    UdpPacket packet;
    if (packet.decode(bytes + SESSION_ID_SIZE, length - SESSION_ID_SIZE, *m_factory) != UdpRefusal::None) {
        ++m_refused;
        return;
    }
    m_sendBuffer.acknowledge(packet.getAcks());
    std::vector<std::unique_ptr<UdpMessage>> output;
    m_receiveBuffer.processMessages(packet.getMessages(), m_acksToSend, output);
    if (!m_acksToSend.empty())
        flush();
    for (auto& message : output) {
        if (std::unique_ptr<QuillonMessage> decoded = message->takeDecodedMessage())
            m_received.push_back(std::move(decoded));
    }
}

void PeerUdp::flush()
{
    m_sinceFlush = 0.0f;
    if (m_descriptor < 0 || m_clientPort == 0 || m_silent)
        return;
    ByteStream out(128);
    // Encoding leaves the messages in the send buffer, so later flushes repeat them until
    // acknowledged; only the acknowledgements are cleared.
    UdpPacket::encode(m_acksToSend, m_sendBuffer.getMessages(), out);
    m_acksToSend.clear();
    std::vector<uint8_t> datagram(m_sessionId);
    if (out.getByteArray() != nullptr)
        datagram.insert(datagram.end(), out.getByteArray(), out.getByteArray() + out.getLength());
    out.destruct();
    sockaddr_in target;
    std::memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(m_clientAddress);
    target.sin_port = htons(m_clientPort);
    if (::sendto(m_descriptor, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof(target)) == static_cast<ssize_t>(datagram.size()))
        ++m_datagramsSent;
}

bool PeerUdp::send(QuillonMessage& message)
{
    const bool encoded = message.encode();
    std::vector<uint8_t> payload;
    const ByteStream& stream = message.getByteStream();
    // The payload is copied out now because destruct() is called on the message below, whether or
    // not encoding worked.
    if (encoded && stream.getByteArray() != nullptr)
        payload.assign(stream.getByteArray(), stream.getByteArray() + message.getEncodingLength());
    const int32_t type = message.getMessageType();
    message.destruct();
    if (!encoded || m_sendBuffer.addMessage(type, std::move(payload), m_clock) == nullptr)
        return false;
    // True means queued, not delivered: with no client yet, or while silent, this sends nothing
    // and the message waits for a later flush.
    flush();
    return true;
}

std::vector<std::unique_ptr<QuillonMessage>> PeerUdp::takeReceived()
{
    return std::exchange(m_received, {});
}
