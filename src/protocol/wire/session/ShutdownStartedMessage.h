/*
 * Declares a message with one integer, which has no initialiser and relies on the constructor to
 * zero it. The setter stores what it is given, negative values included.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The server is about to shut down.
class ShutdownStartedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20161;
    static constexpr int32_t SERVICE_NODE = 1;

    ShutdownStartedMessage();
    ~ShutdownStartedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

private:
    void clearFields();

    int32_t m_value;
};
