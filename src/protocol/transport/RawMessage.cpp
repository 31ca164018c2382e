/*
 * Holds one payload buffer until it is destroyed or handed out, with the length zero whenever the
 * pointer is null.
 */
#include "protocol/transport/RawMessage.h"

RawMessage::RawMessage(int32_t type, int32_t version, uint8_t* payload, int32_t length)
    : m_type(type)
    , m_version(version)
    , m_payload(payload)
    , m_length(payload != nullptr ? length : 0)
{
}

RawMessage::~RawMessage()
{
    delete[] m_payload;
}

uint8_t* RawMessage::releasePayload()
{
    uint8_t* payload = m_payload;
    m_payload = nullptr;
    m_length = 0;
    return payload;
}
