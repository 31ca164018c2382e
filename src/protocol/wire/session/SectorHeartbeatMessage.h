#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireCommands.h"
#include "protocol/wire/base/WireFields.h"

// The battle heartbeat: turn and checksum, then, while the payload goes on, the commands to execute and the
// battle state bytes. A heartbeat that ends after the checksum has neither (a null list, no bytes).
class SectorHeartbeatMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 21902;
    static constexpr int32_t SERVICE_NODE = 16;
    static constexpr int32_t MAX_COMMANDS = 1000;

    SectorHeartbeatMessage();
    ~SectorHeartbeatMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getTurn() const { return m_turn; }
    void setTurn(int32_t value) { m_turn = value; }
    int32_t getChecksum() const { return m_checksum; }
    void setChecksum(int32_t value) { m_checksum = value; }
    const WireCommandList& getCommands() const { return m_commands; }
    WireCommandList& getCommands() { return m_commands; }
    void setCommands(WireCommandList commands) { m_commands = std::move(commands); }
    WireCommandList takeCommands() { return std::exchange(m_commands, WireCommandList()); }
    const WireBytes& getStateBytes() const { return m_stateBytes; }
    void setStateBytes(WireBytes value) { m_stateBytes = std::move(value); }
    WireBytes takeStateBytes() { return std::exchange(m_stateBytes, WireBytes()); }

private:
    void clearFields();

    int32_t m_turn;
    int32_t m_checksum;
    WireCommandList m_commands;
    WireBytes m_stateBytes;
};
