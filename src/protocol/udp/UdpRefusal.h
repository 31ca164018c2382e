#pragma once

#include <cstdint>

// Why the battle datagram channel refused a datagram or a message in it.
enum class UdpRefusal : int32_t {
    None = 0,
    TooSmall = 1,          // 9 bytes or fewer: not even a session id
    TooBig = 2,            // 1400 bytes or more
    WrongSource = 3,       // not from the announced server address and port
    SessionIdMismatch = 4, // closes the channel
    PacketTooLong = 5,
    BadAckCount = 6,
    BadMessageCount = 7,
    UnknownType = 8,       // a type the battle factory does not create
    Truncated = 9,         // a read ran past the datagram
    BadPayload = 10,       // a delivered message's payload did not decode
};

const char* describeUdpRefusal(UdpRefusal refusal);
