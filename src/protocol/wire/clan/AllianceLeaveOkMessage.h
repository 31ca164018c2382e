#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// The player left the clan; the leave command travels as the raw tail of the payload until its record exists
// on this side.
class AllianceLeaveOkMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24305;
    static constexpr int32_t SERVICE_NODE = 9;

    AllianceLeaveOkMessage();
    ~AllianceLeaveOkMessage() override;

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
