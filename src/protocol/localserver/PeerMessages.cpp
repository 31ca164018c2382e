/*
 * Turns a message into payload bytes or one written frame, using the message up on the way.
 */
#include "protocol/localserver/PeerMessages.h"

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/localserver/PeerConnection.h"

namespace PeerMessages {

std::vector<uint8_t> payloadOf(QuillonMessage& message)
{
    std::vector<uint8_t> payload;
    if (message.encode()) {
        const uint8_t* bytes = message.getByteStream().getByteArray();
        if (bytes != nullptr)
            payload.assign(bytes, bytes + message.getEncodingLength());
    }
    // Also runs after a failed encode, when the payload stays empty.
    message.destruct();
    return payload;
}

bool send(PeerConnection& connection, QuillonMessage& message)
{
    // Type and version are read first because payloadOf destructs the message.
    const int32_t type = message.getMessageType();
    const int32_t version = message.getMessageVersion();
    return connection.sendFrame(type, version, payloadOf(message));
}

} // namespace PeerMessages
