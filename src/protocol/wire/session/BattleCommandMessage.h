#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireCommands.h"

// A battle command the server relayed, with the tick it was given at; debug and server types allowed.
class BattleCommandMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 22954;
    static constexpr int32_t SERVICE_NODE = 16;

    BattleCommandMessage();
    ~BattleCommandMessage() override;

    // False without a command: the payload has no way to leave it out.
    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getTick() const { return m_tick; }
    void setTick(int32_t value) { m_tick = value; }
    const LogicEncodedCommand* getCommand() const { return m_command.get(); }
    void setCommand(WireCommand command) { m_command = std::move(command); }
    WireCommand takeCommand() { return std::move(m_command); }

private:
    void clearFields();

    int32_t m_tick;
    WireCommand m_command;
};
