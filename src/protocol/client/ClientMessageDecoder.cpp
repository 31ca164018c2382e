/*
 * Turns a raw record into a typed message and passes decoded messages on to a dispatcher.
 * decodeMessage checks the record, has the factory create an object for its type and lets that
 * object decode the payload, noting the outcome at each exit. A null result means the record was
 * dropped; otherwise the caller owns the message and can give it to handleServerMessage.
 */
#include "protocol/client/ClientMessageDecoder.h"

#include <memory>

#include "foundation/text/String.h"
#include "protocol/client/ServerMessageDispatcher.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"
#include "protocol/wire/base/LogicMessageFactory.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace kv {

namespace {

ServerMessageDispatcher& nullServerMessageDispatcher()
{
    // One shared fallback, built on first use, keeps m_dispatcher non-null so that dispatching
    // needs no check.
    static ServerMessageDispatcher dispatcher;
    return dispatcher;
}

} // namespace

ClientMessageDecoder::ClientMessageDecoder(LogicMessageFactory* factory, ServerMessageDispatcher* dispatcher)
    : m_factory(factory)
    , m_dispatcher(dispatcher != nullptr ? dispatcher : &nullServerMessageDispatcher())
    , m_lastOutcome(Outcome::None)
    , m_lastRefusal(static_cast<int32_t>(MessageDecodeResult::Ok))
    , m_refusedCount(0)
{
}

MessageDecodeResult ClientMessageDecoder::getLastRefusal() const
{
    return static_cast<MessageDecodeResult>(m_lastRefusal);
}

QuillonMessage* ClientMessageDecoder::decodeMessage(RawRecord& record)
{
    // The length comes from the frame header; bytes that cannot match it are
    // never handed to a stream.
    if (record.length < 0 || (record.length > 0 && record.payload == nullptr)) {
        m_lastOutcome = Outcome::BadRecord;
        ++m_refusedCount;
        Zenthar::logText(Zenthar::SessionLogLevel::Warning,
                         String::format("Message %d record malformed (length %d); dropped", record.type,
                                        record.length));
        return nullptr;
    }
    std::unique_ptr<QuillonMessage> message(m_factory != nullptr ? m_factory->createMessageByType(record.type)
                                                                 : nullptr);
    // A missing factory ends here too. This exit neither logs nor raises the refused count, and
    // the record keeps its payload.
    if (!message) {
        m_lastOutcome = Outcome::UnknownType;
        return nullptr;
    }
    uint8_t* payload = record.payload;
    const int32_t length = record.length;
    // The record lets go of the payload before decoding, so it no longer refers to those bytes
    // whether decoding succeeds or fails.
    record.payload = nullptr;
    record.length = 0;
    const MessageDecodeResult result = message->decodePayload(record.version, payload, length);
    if (result != MessageDecodeResult::Ok) {
        m_lastOutcome = Outcome::Refused;
        // Set only here, so it still holds the latest decode refusal after later successes or
        // malformed records.
        m_lastRefusal = static_cast<int32_t>(result);
        ++m_refusedCount;
        Zenthar::logText(Zenthar::SessionLogLevel::Warning,
                         String::format("Message %d refused (%s); dropped", record.type,
                                        describeDecodeResult(result)));
        // Runs before the unique_ptr deletes the message on return.
        message->destruct();
        return nullptr;
    }
    m_lastOutcome = Outcome::Decoded;
    return message.release();
}

void ClientMessageDecoder::handleServerMessage(QuillonMessage& message) { m_dispatcher->dispatchServerMessage(message); }

} // namespace kv
