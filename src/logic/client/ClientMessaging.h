#pragma once

#include <cstdint>

class QuillonMessage;

namespace kv {

// What the client logic needs of the wire messages, which live above the
// rules: turning a received raw record into a message and handing a message
// to the game's server-message dispatcher. The logic only passes messages
// through, never looks into them. This base is the null one: it knows no
// type and drops every message.
class ClientMessaging {
public:
    // A received message as the session hands it over. The payload is an
    // array made with new[]; whoever holds the record frees what is left in
    // it.
    struct RawRecord {
        int32_t type = 0;
        int32_t version = 0;
        uint8_t* payload = nullptr;
        int32_t length = 0;
    };

    ClientMessaging() = default;
    virtual ~ClientMessaging();
    ClientMessaging(const ClientMessaging&) = delete;
    ClientMessaging& operator=(const ClientMessaging&) = delete;

    // The decoded message (the caller destructs and deletes it), or null for
    // an unknown type, a malformed record or a refused payload. Once a
    // message of the type exists it has taken the payload: the record's
    // bytes are then null and its length 0, decoded or not.
    virtual QuillonMessage* decodeMessage(RawRecord& record);
    // The message stays the caller's; the dispatcher may take fields out.
    virtual void handleServerMessage(QuillonMessage& message);
};

} // namespace kv
