#pragma once

#include <cstdint>

#include "logic/client/ClientMessaging.h"

class LogicMessageFactory;
enum class MessageDecodeResult : int32_t;

namespace kv {

class ServerMessageDispatcher;

// The wire side of the client logic's received messages: decodes a raw
// record with a message factory and hands decoded messages to the game's
// server-message dispatcher. Every refusal is logged and counted; none
// reaches the dispatcher.
class ClientMessageDecoder : public ClientMessaging {
public:
    enum class Outcome : int32_t {
        None = 0,         // nothing decoded yet
        Decoded = 1,
        UnknownType = 2,  // the factory makes no message of the type; the record keeps its bytes
        BadRecord = 3,    // a negative length, or a length without bytes; the record keeps them
        Refused = 4,      // the payload did not decode (see getLastRefusal); its bytes are freed
    };

    // Neither is owned; both must outlive the decoder. A null factory knows
    // no type; a null dispatcher drops every message.
    ClientMessageDecoder(LogicMessageFactory* factory, ServerMessageDispatcher* dispatcher);

    QuillonMessage* decodeMessage(RawRecord& record) override;
    void handleServerMessage(QuillonMessage& message) override;

    Outcome getLastOutcome() const { return m_lastOutcome; }
    // Why the last refused payload was refused.
    MessageDecodeResult getLastRefusal() const;
    // Records that were not decoded for any reason but an unknown type.
    int32_t getRefusedCount() const { return m_refusedCount; }

private:
    LogicMessageFactory* m_factory;
    ServerMessageDispatcher* m_dispatcher;
    Outcome m_lastOutcome;
    int32_t m_lastRefusal;
    int32_t m_refusedCount;
};

} // namespace kv
