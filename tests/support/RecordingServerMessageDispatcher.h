/*
 * Copies the type, version and bytes out of each message while it is being dispatched, so the
 * records do not depend on the message living on. Tests read messages for the full content, or
 * types() when only the sequence matters.
 */
#pragma once

// A server-message dispatcher that keeps what reached it: each message's
// type, version and received payload, in dispatch order.

#include <cstdint>
#include <vector>

#include "protocol/client/ServerMessageDispatcher.h"
#include "protocol/wire/base/QuillonMessage.h"

class RecordingServerMessageDispatcher : public kv::ServerMessageDispatcher {
public:
    struct Dispatched {
        int32_t type;
        int32_t version;
        std::vector<uint8_t> payload;
    };

    void dispatchServerMessage(QuillonMessage& message) override
    {
        const ByteStream& stream = message.getByteStream();
        const uint8_t* bytes = stream.getByteArray();
        // A stream without a byte array gives an empty payload; otherwise exactly getLength()
        // bytes are copied from its start.
        messages.push_back({message.getMessageType(), message.getMessageVersion(),
                            bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + stream.getLength())
                                             : std::vector<uint8_t>()});
    }
    std::vector<int32_t> types() const
    {
        std::vector<int32_t> result;
        for (const Dispatched& message : messages) {
            result.push_back(message.type);
        }
        return result;
    }

    std::vector<Dispatched> messages;
};
