/*
 * Declares the message that carries a player's chat text, together with the type and service node
 * numbers it reports. It owns the text, and destruct releases it before resetting the base.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class String;

// The player's chat line.
class ChatToAllianceStreamMessage : public QuillonMessage {
public:
    // This identifies the message itself, and SERVICE_NODE is reported separately.
    static constexpr int32_t MESSAGE_TYPE = 14315;
    static constexpr int32_t SERVICE_NODE = 11;

    ChatToAllianceStreamMessage();
    ~ChatToAllianceStreamMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const String* getMessage() const { return m_message.get(); }
    void setMessage(std::unique_ptr<String> value);
    // Leaves the message without a text, so encode would then pass a null pointer to writeString.
    std::unique_ptr<String> takeMessage();

private:
    void clearFields();

    std::unique_ptr<String> m_message;
};
