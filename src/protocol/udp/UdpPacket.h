#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/udp/UdpRefusal.h"

class ByteStream;
class LogicMessageFactory;
class UdpMessage;

// What follows the session id in a battle datagram: the acknowledged
// sequence numbers, then the messages.
class UdpPacket {
public:
    // Largest packet that still fits in a datagram the receiving side takes
    // (a datagram must stay below 1400 bytes, 10 of them the session id).
    static constexpr int32_t MAX_ENCODED_SIZE = 1389;
    // The decoder's bound: never more than one datagram's remainder.
    static constexpr int32_t MAX_DECODED_SIZE = 1390;

    UdpPacket();
    ~UdpPacket();
    UdpPacket(const UdpPacket&) = delete;
    UdpPacket& operator=(const UdpPacket&) = delete;

    // Writes nothing when there are neither acknowledgements nor messages.
    // Messages go from the last to the first; the first one that would make
    // the packet longer than MAX_ENCODED_SIZE and every one after it is left
    // out for a later flush. Returns how many messages went in.
    static int32_t encode(const std::vector<uint8_t>& acks, const std::vector<const UdpMessage*>& messages,
                          ByteStream& out);

    // Fills this packet from the bytes; None when they decoded whole.
    UdpRefusal decode(const uint8_t* data, int32_t length, LogicMessageFactory& factory);

    const std::vector<uint8_t>& getAcks() const { return m_acks; }
    std::vector<std::unique_ptr<UdpMessage>>& getMessages() { return m_messages; }

private:
    std::vector<uint8_t> m_acks;
    std::vector<std::unique_ptr<UdpMessage>> m_messages;
};
