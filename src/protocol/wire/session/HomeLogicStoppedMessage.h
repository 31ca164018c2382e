/*
 * Declares a message with a tick, a checksum and an owned list of commands. The list can be edited
 * in place, replaced by setCommands() or moved out by takeCommands(), which leaves an empty list
 * behind.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireCommands.h"

// The home logic stopped at a tick, with the commands executed since the last turn.
class HomeLogicStoppedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14105;
    static constexpr int32_t SERVICE_NODE = 9;
    // The limit decode() hands to the list reader. encode() does not compare the list with it, so
    // whoever fills the list has to respect it.
    static constexpr int32_t MAX_COMMANDS = 512;

    HomeLogicStoppedMessage();
    ~HomeLogicStoppedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getTick() const { return m_tick; }
    void setTick(int32_t value) { m_tick = value; }
    int32_t getChecksum() const { return m_checksum; }
    void setChecksum(int32_t value) { m_checksum = value; }
    const WireCommandList& getCommands() const { return m_commands; }
    // Gives access to the stored list itself, so changes made through the reference are what
    // encode() writes.
    WireCommandList& getCommands() { return m_commands; }
    void setCommands(WireCommandList commands) { m_commands = std::move(commands); }
    WireCommandList takeCommands() { return std::exchange(m_commands, WireCommandList()); }

private:
    void clearFields();

    int32_t m_tick;
    int32_t m_checksum;
    WireCommandList m_commands;
};
