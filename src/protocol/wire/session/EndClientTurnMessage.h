#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// The home turn: tick, checksum, then the commands and the debug bytes, which travel as the raw tail of the
// payload until the command's wire record exists on this side.
class EndClientTurnMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14102;
    static constexpr int32_t SERVICE_NODE = 9;

    EndClientTurnMessage();
    ~EndClientTurnMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getTick() const { return m_tick; }
    void setTick(int32_t value) { m_tick = value; }
    int32_t getChecksum() const { return m_checksum; }
    void setChecksum(int32_t value) { m_checksum = value; }
    const WireBytes& getCommandTail() const { return m_commandTail; }
    void setCommandTail(WireBytes value) { m_commandTail = std::move(value); }
    WireBytes takeCommandTail() { return std::exchange(m_commandTail, WireBytes()); }

private:
    void clearFields();

    int32_t m_tick;
    int32_t m_checksum;
    WireBytes m_commandTail;
};
