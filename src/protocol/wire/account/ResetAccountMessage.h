/*
 * Declares the message with type 10116 for service node 9, with one integer as its payload.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Resets the account; this client never sends it.
class ResetAccountMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10116;
    static constexpr int32_t SERVICE_NODE = 9;

    ResetAccountMessage();
    ~ResetAccountMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

private:
    void clearFields();

    // Gets its first value, 0, from clearFields in the constructor, and returns to it on destruct.
    int32_t m_value;
};
