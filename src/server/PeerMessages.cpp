/*
 * Turns message objects into encoded payloads and into frames on a connection. A server command is
 * first encoded by itself, wrapped with its type in an AvailableServerCommandMessage, and then
 * takes the same path as a plain message. Encoding uses a message up, since payloadOf destructs
 * it, so one object serves one call.
 */
#include "server/PeerMessages.h"

#include <memory>

#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/LogicServerCommand.h"
#include "codec/ByteStream.h"
#include "server/PeerConnection.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"

namespace PeerMessages {

std::vector<uint8_t> payloadOf(QuillonMessage& message)
{
    std::vector<uint8_t> payload;
    if (message.encode()) {
        // The bytes are copied out before destruct; a failed encode or a null byte array gives an
        // empty payload, not an error.
        const uint8_t* bytes = message.getByteStream().getByteArray();
        if (bytes != nullptr)
            payload.assign(bytes, bytes + message.getEncodingLength());
    }
    message.destruct();
    return payload;
}

bool send(PeerConnection& connection, QuillonMessage& message)
{
    // Read before payloadOf destructs the message: among the arguments of one call the order would
    // be unspecified.
    const int32_t type = message.getMessageType();
    const int32_t version = message.getMessageVersion();
    return connection.sendFrame(type, version, payloadOf(message));
}

namespace {

void fillServerCommandMessage(AvailableServerCommandMessage& message, LogicServerCommand& command,
                              int32_t serverCommandId)
{
    command.setServerCommandId(serverCommandId);
    ByteStream payload(64);
    command.encode(payload);
    auto record = std::make_unique<LogicEncodedCommand>();
    record->setType(command.getCommandType());
    // The length is the stream's offset, so just the part written is handed over.
    record->setPayload(payload.getByteArray(), payload.getOffset());
    message.setCommand(std::move(record));
}

} // namespace

std::vector<uint8_t> serverCommandPayload(LogicServerCommand& command, int32_t serverCommandId)
{
    AvailableServerCommandMessage message;
    fillServerCommandMessage(message, command, serverCommandId);
    return payloadOf(message);
}

bool sendServerCommand(PeerConnection& connection, LogicServerCommand& command, int32_t serverCommandId)
{
    AvailableServerCommandMessage message;
    fillServerCommandMessage(message, command, serverCommandId);
    return send(connection, message);
}

} // namespace PeerMessages
