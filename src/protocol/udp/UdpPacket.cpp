/*
 * Packs and unpacks the part of a datagram behind the session id: an acknowledgement count, that
 * many one-byte numbers, then optionally a message count and the messages. encode() fills up to a
 * size limit and leaves the rest to the caller's next flush. decode() checks each count before
 * using it and keeps either the whole packet or nothing.
 */
#include "protocol/udp/UdpPacket.h"

#include "codec/ByteStream.h"
#include "protocol/udp/UdpMessage.h"

namespace {

// Room kept for the message count's VInt (two bytes hold up to 8191).
constexpr int32_t UDP_PACKET_COUNT_RESERVE = 2;
constexpr int32_t UDP_PACKET_MAX_ACKS = 1399;
constexpr int32_t UDP_PACKET_MAX_MESSAGES = 1400;

} // namespace

UdpPacket::UdpPacket() = default;

UdpPacket::~UdpPacket() = default;

int32_t UdpPacket::encode(const std::vector<uint8_t>& acks, const std::vector<const UdpMessage*>& messages,
                          ByteStream& out)
{
    if (acks.empty() && messages.empty())
        return 0;
    const auto ackCount = static_cast<int32_t>(acks.size());
    out.writeVInt(ackCount);
    out.writeRawBytes(acks.data(), ackCount);
    // The count stands before the messages but is known only after the loop, so they are collected
    // separately.
    ByteStream body(128);
    int32_t fitted = 0;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        // With one acknowledgement, out holds 2 bytes and the reserve adds 2, so a first message
        // of up to 1385 bytes fits.
        const int32_t total = out.getLength() + UDP_PACKET_COUNT_RESERVE + body.getLength() + (*it)->getEncodedSize();
        if (total > MAX_ENCODED_SIZE)
            break; // "UdpPacket::encode over max size": waits for a later flush
        (*it)->encode(body);
        ++fitted;
    }
    if (fitted > 0) {
        out.writeVInt(fitted);
        out.writeRawBytes(body.getByteArray(), body.getLength());
    }
    return fitted;
}

UdpRefusal UdpPacket::decode(const uint8_t* data, int32_t length, LogicMessageFactory& factory)
{
    m_acks.clear();
    m_messages.clear();
    if (length > MAX_DECODED_SIZE)
        return UdpRefusal::PacketTooLong;
    // An empty packet is valid: a flush with nothing to send produces one.
    if (length <= 0)
        return UdpRefusal::None;
    ByteStream in(data, length);
    const int32_t ackCount = in.readVInt();
    if (in.hasReadError())
        return UdpRefusal::Truncated;
    // A count of -1 passes and reads no acknowledgements, like 0.
    if (ackCount < -1 || ackCount > UDP_PACKET_MAX_ACKS || ackCount > in.getBytesLeft())
        return UdpRefusal::BadAckCount;
    for (int32_t i = 0; i < ackCount; ++i)
        m_acks.push_back(static_cast<uint8_t>(in.readByte()));
    if (in.isAtEnd())
        return UdpRefusal::None;
    // The upper limit is tested before the multiplication, so messageCount * 4 stays at or below
    // 5600.
    const int32_t messageCount = in.readVInt();
    if (in.hasReadError())
        return UdpRefusal::Truncated;
    // Every message takes at least four bytes.
    if (messageCount < 0 || messageCount > UDP_PACKET_MAX_MESSAGES || messageCount * 4 > in.getBytesLeft())
        return UdpRefusal::BadMessageCount;
    for (int32_t i = 0; i < messageCount; ++i) {
        UdpRefusal reason = UdpRefusal::None;
        std::unique_ptr<UdpMessage> message = UdpMessage::decode(in, factory, &reason);
        if (message == nullptr) {
            // One bad message drops the whole packet, so nothing from it is acknowledged or
            // delivered.
            m_acks.clear();
            m_messages.clear();
            return reason;
        }
        m_messages.push_back(std::move(message));
    }
    return UdpRefusal::None;
}
