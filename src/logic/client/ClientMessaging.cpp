/*
 * Knows no message type: decodeMessage returns null and leaves the record's payload alone.
 */
#include "logic/client/ClientMessaging.h"

namespace kv {

ClientMessaging::~ClientMessaging() = default;

QuillonMessage* ClientMessaging::decodeMessage(RawRecord&) { return nullptr; }

void ClientMessaging::handleServerMessage(QuillonMessage&) {}

} // namespace kv
