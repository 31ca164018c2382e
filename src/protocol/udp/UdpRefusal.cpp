/*
 * Maps a refusal reason to the fixed text that UdpSocket logs when it refuses something. The
 * strings are literals, so callers must not free them.
 */
#include "protocol/udp/UdpRefusal.h"

const char* describeUdpRefusal(UdpRefusal refusal)
{
    // Without a default label, compilers can warn when a new reason has no case here. A value
    // outside the enumeration ends at "unknown".
    switch (refusal) {
    case UdpRefusal::None:
        return "none";
    case UdpRefusal::TooSmall:
        return "Received too small udp packet";
    case UdpRefusal::TooBig:
        return "Received too big udp packet";
    case UdpRefusal::WrongSource:
        return "UdpPacket from another source than the server";
    case UdpRefusal::SessionIdMismatch:
        return "UdpPacket session id mismatch";
    case UdpRefusal::PacketTooLong:
        return "UdpPacket::decode packet too long";
    case UdpRefusal::BadAckCount:
        return "UdpPacket::decode bad acknowledgement count";
    case UdpRefusal::BadMessageCount:
        return "UdpPacket::decode bad message count";
    case UdpRefusal::UnknownType:
        return "UdpMessage::decode unable to read message type";
    case UdpRefusal::Truncated:
        return "UdpPacket::decode truncated";
    case UdpRefusal::BadPayload:
        return "UdpMessage payload did not decode";
    }
    return "unknown";
}
