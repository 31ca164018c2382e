/*
 * Takes a raw message through decoding, dispatch and release. The payload moves from the raw
 * message to the record, then to the decoded message if that takes it. What is left in the record
 * is freed here, so a decoder must clear the record's pointer when it takes the bytes.
 */
#include "protocol/client/ServerMessageReceiver.h"

#include <utility>

#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"

namespace kv {

bool ServerMessageReceiver::receive(ClientLogic& logic, std::unique_ptr<RawMessage> raw)
{
    if (!raw) {
        return false;
    }
    ClientMessaging::RawRecord record;
    record.type = raw->getType();
    record.version = raw->getVersion();
    record.length = raw->getLength();
    record.payload = raw->releasePayload();
    std::unique_ptr<QuillonMessage> message(logic.decodeMessage(record));
    // Bytes no message took.
    delete[] record.payload;
    // Null covers an unknown type as well as a refused payload.
    if (!message) {
        return false;
    }
    bool dispatched = false;
    if (message->getMessageType() == SectorCommandMessage::MESSAGE_TYPE) {
        Zenthar::logText(Zenthar::SessionLogLevel::Print, String("Received Battle Message"));
    } else {
        logic.handleServerMessage(*message);
        dispatched = true;
    }
    // Runs while the unique_ptr still owns the message, which is deleted on return.
    message->destruct();
    return dispatched;
}

void ServerMessageReceiver::install(ClientLogic& logic)
{
    Zenthar::setRawMessageCallback(
        [&logic](std::unique_ptr<RawMessage> raw) { (void)receive(logic, std::move(raw)); });
}

} // namespace kv
