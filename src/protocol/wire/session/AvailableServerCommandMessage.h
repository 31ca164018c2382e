#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// A server command for the home; it travels as the raw tail of the payload until the command's wire record
// exists on this side.
class AvailableServerCommandMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24111;
    static constexpr int32_t SERVICE_NODE = 9;

    AvailableServerCommandMessage();
    ~AvailableServerCommandMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireBytes& getCommandTail() const { return m_commandTail; }
    void setCommandTail(WireBytes value) { m_commandTail = std::move(value); }
    WireBytes takeCommandTail() { return std::exchange(m_commandTail, WireBytes()); }

private:
    void clearFields();

    WireBytes m_commandTail;
};
