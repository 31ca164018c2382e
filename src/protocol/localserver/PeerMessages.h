#pragma once

#include <cstdint>
#include <vector>

class PeerConnection;
class QuillonMessage;

// The peer's side of messages: encoded payloads and whole messages written
// to a connection.
namespace PeerMessages {

// The encoded payload (the message is destructed afterwards).
std::vector<uint8_t> payloadOf(QuillonMessage& message);
// Encodes and writes one frame with the message's type and version.
bool send(PeerConnection& connection, QuillonMessage& message);

} // namespace PeerMessages
