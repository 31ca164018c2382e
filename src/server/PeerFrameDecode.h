#pragma once

#include <cstdint>
#include <cstring>

#include "protocol/wire/base/QuillonMessage.h"
#include "server/PeerFrame.h"

// Decodes a client's frame into the message it names; the message owns the
// copy of the payload it decodes from.
template <class Message>
bool decodeClientFrame(const PeerFrame& frame, Message& message)
{
    const int32_t length = static_cast<int32_t>(frame.payload.size());
    uint8_t* bytes = nullptr;
    if (length > 0) {
        bytes = new uint8_t[static_cast<size_t>(length)];
        std::memcpy(bytes, frame.payload.data(), static_cast<size_t>(length));
    }
    return message.decodePayload(frame.version, bytes, length) == MessageDecodeResult::Ok;
}
