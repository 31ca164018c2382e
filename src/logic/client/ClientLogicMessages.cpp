#include "logic/client/ClientLogic.h"

// The received-message half of the client logic: the decoding and the
// dispatcher belong to the wire layer above, reached through ClientMessaging.
namespace kv {

QuillonMessage* ClientLogic::decodeMessage(ClientMessaging::RawRecord& record) const
{
    return m_messaging->decodeMessage(record);
}

void ClientLogic::handleServerMessage(QuillonMessage& message) const { m_messaging->handleServerMessage(message); }

} // namespace kv
