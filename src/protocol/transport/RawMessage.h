#pragma once

#include <cstdint>

// An encoded message between the session layer and the transport: type,
// version and the payload bytes, which the record owns (null when empty).
class RawMessage {
public:
    // Takes ownership of payload (allocated with new[]).
    RawMessage(int32_t type, int32_t version, uint8_t* payload, int32_t length);
    ~RawMessage();

    RawMessage(const RawMessage&) = delete;
    RawMessage& operator=(const RawMessage&) = delete;

    int32_t getType() const { return m_type; }
    int32_t getVersion() const { return m_version; }
    const uint8_t* getPayload() const { return m_payload; }
    int32_t getLength() const { return m_length; }
    // Hands the payload to the caller (who frees it with delete[]).
    uint8_t* releasePayload();

private:
    int32_t m_type;
    int32_t m_version;
    uint8_t* m_payload;
    int32_t m_length;
};
