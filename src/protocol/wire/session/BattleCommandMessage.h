#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// A battle command for a tick; the command travels as the raw tail of the payload until its wire record
// exists on this side.
class BattleCommandMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 22954;
    static constexpr int32_t SERVICE_NODE = 16;

    BattleCommandMessage();
    ~BattleCommandMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getTick() const { return m_tick; }
    void setTick(int32_t value) { m_tick = value; }
    const WireBytes& getCommandTail() const { return m_commandTail; }
    void setCommandTail(WireBytes value) { m_commandTail = std::move(value); }
    WireBytes takeCommandTail() { return std::exchange(m_commandTail, WireBytes()); }

private:
    void clearFields();

    int32_t m_tick;
    WireBytes m_commandTail;
};
