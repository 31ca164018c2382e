/*
 * Converts one numbered message between its datagram bytes and an object. The bytes are the
 * sequence number, type, reliable flag, payload length and payload. decode() copies the payload
 * and keeps the empty message made by the factory; takeDecodedMessage() later fills that message,
 * so payload errors show up at delivery and not while the packet is parsed.
 */
#include "protocol/udp/UdpMessage.h"

#include <cstring>
#include <utility>

#include "codec/ByteStream.h"
#include "protocol/wire/base/LogicMessageFactory.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace {

constexpr int32_t UDP_MESSAGE_MAX_PAYLOAD = 900000;

// The limits are 2^6, 2^13, 2^20 and 2^27: 63 takes one byte, 64 takes two. The result has to
// agree with writeVInt(), since packets are filled by this size.
int32_t udpMessageVIntSize(int32_t value)
{
    if (value >= 0)
        return value < 64 ? 1 : value < 8192 ? 2 : value < 1048576 ? 3 : value < 134217728 ? 4 : 5;
    return value >= -63 ? 1 : value >= -8191 ? 2 : value >= -1048575 ? 3 : value >= -134217727 ? 4 : 5;
}

} // namespace

UdpMessage::UdpMessage(int32_t sequence, bool reliable, int32_t type, std::vector<uint8_t> payload)
    : m_sequence(static_cast<uint8_t>(sequence)), m_reliable(reliable), m_type(type), m_payload(std::move(payload))
{
}

UdpMessage::~UdpMessage() = default;

// Handles wrap-around. For 2 against 250 the signed values are 2 and -6, a difference of 8, so 2
// is newer. For 130 against 120 they are -126 and 120, and the second test (246 >= 128) applies.
// Equal numbers are not newer.
bool UdpMessage::isNewer(int32_t sequence, int32_t expected)
{
    const int32_t s = static_cast<int8_t>(static_cast<uint8_t>(sequence));
    const int32_t e = static_cast<int8_t>(static_cast<uint8_t>(expected));
    return (s - e > 0 && s - e < 128) || e - s >= 128;
}

int32_t UdpMessage::getEncodedSize() const
{
    const auto length = static_cast<int32_t>(m_payload.size());
    return 1 + udpMessageVIntSize(m_type) + 1 + udpMessageVIntSize(length) + length;
}

void UdpMessage::encode(ByteStream& stream) const
{
    stream.writeByte(m_sequence);
    stream.writeVInt(m_type);
    stream.writeBoolean(m_reliable);
    const auto length = static_cast<int32_t>(m_payload.size());
    stream.writeVInt(length);
    stream.writeRawBytes(m_payload.data(), length);
}

std::unique_ptr<UdpMessage> UdpMessage::decode(ByteStream& stream, LogicMessageFactory& factory, UdpRefusal* reason)
{
    const int32_t sequence = stream.readByte();
    const int32_t type = stream.readVInt();
    const bool reliable = stream.readBoolean();
    if (stream.hasReadError()) {
        *reason = UdpRefusal::Truncated;
        return nullptr;
    }
    std::unique_ptr<QuillonMessage> created(factory.createMessageByType(type));
    if (created == nullptr) {
        *reason = UdpRefusal::UnknownType;
        return nullptr;
    }
    // The length is checked against the bytes left before anything is allocated or copied.
    const int32_t length = stream.readVInt();
    if (stream.hasReadError() || length < 0 || length > UDP_MESSAGE_MAX_PAYLOAD || length > stream.getBytesLeft()) {
        *reason = UdpRefusal::Truncated;
        return nullptr;
    }
    std::vector<uint8_t> payload(static_cast<size_t>(length));
    if (length > 0)
        std::memcpy(payload.data(), stream.getByteArray() + stream.getOffset(), static_cast<size_t>(length));
    // The copy did not move the read position; the next message starts after this payload.
    stream.setOffset(stream.getOffset() + length, 0);
    auto message = std::make_unique<UdpMessage>(sequence, reliable, type, std::move(payload));
    message->m_received = std::move(created);
    return message;
}

std::unique_ptr<QuillonMessage> UdpMessage::takeDecodedMessage()
{
    // Moved out, so a second call returns null.
    std::unique_ptr<QuillonMessage> message = std::move(m_received);
    if (message == nullptr)
        return nullptr;
    const auto length = static_cast<int32_t>(m_payload.size());
    // One extra byte gives even an empty payload an array of nonzero size.
    auto* bytes = new uint8_t[m_payload.size() + 1];
    if (length > 0)
        std::memcpy(bytes, m_payload.data(), m_payload.size());
    if (message->decodePayload(0, bytes, length) != MessageDecodeResult::Ok) {
        message->destruct();
        return nullptr;
    }
    return message;
}
