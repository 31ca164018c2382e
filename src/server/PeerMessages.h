#pragma once

#include <cstdint>
#include <vector>

class LogicServerCommand;
class PeerConnection;
class QuillonMessage;

// The peer's side of messages: encoded payloads and whole messages written
// to a connection.
namespace PeerMessages {

// The encoded payload (the message is destructed afterwards).
std::vector<uint8_t> payloadOf(QuillonMessage& message);
// Encodes and writes one frame with the message's type and version.
bool send(PeerConnection& connection, QuillonMessage& message);
// A server command as the home receives it (AvailableServerCommandMessage:
// the type and the command's own encoding), under the given id.
std::vector<uint8_t> serverCommandPayload(LogicServerCommand& command, int32_t serverCommandId);
bool sendServerCommand(PeerConnection& connection, LogicServerCommand& command, int32_t serverCommandId);

} // namespace PeerMessages
