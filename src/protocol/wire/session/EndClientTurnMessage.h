/*
 * Declares a message that holds a turn's tick, checksum, command list and debug bytes. A sender
 * fills the fields through the setters before encode(); a receiver runs decode() first, then reads
 * the fields or moves the list and the bytes out with the take methods.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireCommands.h"
#include "protocol/wire/base/WireFields.h"

// The home turn: tick, checksum, the commands executed since the last turn and a debug byte array (absent
// unless something gave it data).
class EndClientTurnMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14102;
    static constexpr int32_t SERVICE_NODE = 9;
    static constexpr int32_t MAX_COMMANDS = 512;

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
    const WireCommandList& getCommands() const { return m_commands; }
    WireCommandList& getCommands() { return m_commands; }
    void setCommands(WireCommandList commands) { m_commands = std::move(commands); }
    // Moves the list out and leaves a new empty one, so a second call returns an empty list rather
    // than a moved-from one. takeDebugBytes() works the same way.
    WireCommandList takeCommands() { return std::exchange(m_commands, WireCommandList()); }
    const WireBytes& getDebugBytes() const { return m_debugBytes; }
    void setDebugBytes(WireBytes value) { m_debugBytes = std::move(value); }
    WireBytes takeDebugBytes() { return std::exchange(m_debugBytes, WireBytes()); }

private:
    void clearFields();

    int32_t m_tick;
    int32_t m_checksum;
    WireCommandList m_commands;
    WireBytes m_debugBytes;
};
