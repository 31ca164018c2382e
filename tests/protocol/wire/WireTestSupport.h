#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/wire/base/QuillonMessage.h"

using Bytes = std::vector<uint8_t>;

// A message on the stack that frees its payload and fields at the end.
template <class T>
struct Msg {
    ~Msg() { m.destruct(); }
    T m;
};

// A message made by a factory or a type row (null allowed), destructed and
// deleted at the end of the scope.
struct OwnedMessage {
    explicit OwnedMessage(QuillonMessage* m) : message(m) {}
    ~OwnedMessage()
    {
        if (message != nullptr) {
            message->destruct();
            delete message;
        }
    }
    OwnedMessage(const OwnedMessage&) = delete;
    OwnedMessage& operator=(const OwnedMessage&) = delete;
    QuillonMessage* message;
};

// The encoded payload of a message.
inline Bytes encodedBytes(QuillonMessage& message)
{
    message.getByteStream().destruct();
    message.encode();
    const ByteStream& s = message.getByteStream();
    const uint8_t* data = s.getByteArray();
    return data == nullptr ? Bytes() : Bytes(data, data + s.getLength());
}

// Hands a copy of the bytes to the message and decodes it.
inline MessageDecodeResult decodeBytes(QuillonMessage& message, const Bytes& bytes, int32_t version = 0)
{
    auto* copy = new uint8_t[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), copy);
    return message.decodePayload(version, copy, static_cast<int32_t>(bytes.size()));
}
