#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/udp/UdpRefusal.h"

class ByteStream;
class LogicMessageFactory;
class QuillonMessage;

// One numbered message of a battle datagram: its type and encoded payload.
// A received one also holds the empty message its type made, so a packet
// with a type the battle factory does not know is refused whole.
class UdpMessage {
public:
    UdpMessage(int32_t sequence, bool reliable, int32_t type, std::vector<uint8_t> payload);
    ~UdpMessage();
    UdpMessage(const UdpMessage&) = delete;
    UdpMessage& operator=(const UdpMessage&) = delete;

    // Both numbers taken as signed 8-bit values: 0 < s - e < 128, or e - s >= 128.
    static bool isNewer(int32_t sequence, int32_t expected);

    int32_t getSequence() const { return m_sequence; }
    bool isReliable() const { return m_reliable; }
    int32_t getType() const { return m_type; }
    const std::vector<uint8_t>& getPayload() const { return m_payload; }

    // Bytes that encode() writes.
    int32_t getEncodedSize() const;
    void encode(ByteStream& stream) const;
    // Null with the reason when the stream does not hold a whole message of
    // a type the factory creates.
    static std::unique_ptr<UdpMessage> decode(ByteStream& stream, LogicMessageFactory& factory, UdpRefusal* reason);

    // The received message with its payload decoded; null when it was refused
    // (or was never received).
    std::unique_ptr<QuillonMessage> takeDecodedMessage();

private:
    uint8_t m_sequence;
    bool m_reliable;
    int32_t m_type;
    std::vector<uint8_t> m_payload;
    std::unique_ptr<QuillonMessage> m_received;
};
