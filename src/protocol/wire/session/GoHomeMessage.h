/*
 * Declares a small message with a flag and an integer as its payload. Set both before encode(), or
 * read them after decode(); destruct() puts them back to false and 0.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Asks to leave the battle and get the home back.
class GoHomeMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14101;
    static constexpr int32_t SERVICE_NODE = 9;

    GoHomeMessage();
    ~GoHomeMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    bool getFlag() const { return m_flag; }
    void setFlag(bool value) { m_flag = value; }
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

private:
    void clearFields();

    // Goes on the wire directly before m_value. Neither field has an initializer here, so the
    // constructor relies on clearFields() to set them.
    bool m_flag;
    int32_t m_value;
};
