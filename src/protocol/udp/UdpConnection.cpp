/*
 * Ties the send buffer, the receive buffer and the socket together. An outgoing message is stored
 * first and then sent by flush(), which packs pending acknowledgements with the unacknowledged
 * messages that fit. An incoming packet releases acknowledged entries, is put in order, and is
 * answered before its messages reach the listener. update() repeats the flush once the resend
 * interval has passed.
 */
#include "protocol/udp/UdpConnection.h"

#include <algorithm>
#include <utility>

#include "codec/ByteStream.h"
#include "protocol/udp/UdpMessage.h"
#include "protocol/udp/UdpPacket.h"
#include "protocol/udp/UdpSocket.h"
#include "protocol/udp/UdpSocketMessageListener.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace {

// The most acknowledgements and count bytes a packet may carry besides one message.
constexpr int32_t UDP_CONNECTION_HEAD_ROOM = 2 + 256 + 2;

} // namespace

UdpConnection::UdpConnection(UdpSocket& socket)
    : m_socket(socket), m_timeSinceFlush(0.0F), m_resendInterval(DEFAULT_RESEND_INTERVAL), m_receivedAnything(false)
{
}

UdpConnection::~UdpConnection() = default;

// The size test refuses encoded messages above 1389 - 260 = 1129 bytes, so the newest message
// still fits beside 256 acknowledgements.
bool UdpConnection::sendMessage(QuillonMessage& message, float now)
{
    if (message.getEncodingLength() == 0 && !message.encode())
        return false;
    const ByteStream& stream = message.getByteStream();
    const uint8_t* data = stream.getByteArray();
    std::vector<uint8_t> payload;
    if (data != nullptr)
        payload.assign(data, data + stream.getLength());
    // A payload that no packet can hold would stay in the buffer for ever.
    if (UdpMessage(0, true, message.getMessageType(), payload).getEncodedSize() + UDP_CONNECTION_HEAD_ROOM >
        UdpPacket::MAX_ENCODED_SIZE)
        return false;
    if (m_sendBuffer.addMessage(message.getMessageType(), std::move(payload), now) == nullptr)
        return false;
    return flush();
}

bool UdpConnection::flush()
{
    m_timeSinceFlush = 0.0F;
    // Each acknowledgement is sent once. If it gets lost, the repeated message queues it again on
    // arrival.
    std::vector<uint8_t> acks = std::move(m_acksToSend);
    m_acksToSend.clear();
    if (!m_receivedAnything)
        return m_socket.sendProbe();
    ByteStream out(128);
    UdpPacket::encode(acks, m_sendBuffer.getMessages(), out);
    return m_socket.sendPacket(out.getByteArray(), out.getLength());
}

int32_t UdpConnection::receivePacket(UdpPacket& packet, IUdpSocketMessageListener* listener, float)
{
    m_receivedAnything = true;
    // Must precede the flush below, or messages acknowledged by this packet would be sent again.
    m_sendBuffer.acknowledge(packet.getAcks());
    std::vector<std::unique_ptr<UdpMessage>> output;
    m_receiveBuffer.processMessages(packet.getMessages(), m_acksToSend, output);
    if (!m_acksToSend.empty())
        flush();
    int32_t refused = 0;
    // A listener may close the socket, which destroys this connection. From here on use locals and
    // parameters, not members; that is also why the flush comes earlier.
    for (std::unique_ptr<UdpMessage>& message : output) {
        std::unique_ptr<QuillonMessage> decoded = message->takeDecodedMessage();
        if (decoded == nullptr) {
            ++refused;
            continue;
        }
        if (listener != nullptr)
            listener->onUdpMessage(std::move(decoded));
        else
            decoded->destruct();
    }
    return refused;
}

void UdpConnection::update(float dt)
{
    m_timeSinceFlush += dt;
    if (m_timeSinceFlush > m_resendInterval)
        flush();
}
