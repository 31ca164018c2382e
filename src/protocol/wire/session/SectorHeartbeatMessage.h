#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// The battle heartbeat: turn and checksum, then the optional commands and state bytes as the raw tail of the
// payload.
class SectorHeartbeatMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 21902;
    static constexpr int32_t SERVICE_NODE = 16;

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
    const WireBytes& getCommandTail() const { return m_commandTail; }
    void setCommandTail(WireBytes value) { m_commandTail = std::move(value); }
    WireBytes takeCommandTail() { return std::exchange(m_commandTail, WireBytes()); }

private:
    void clearFields();

    int32_t m_turn;
    int32_t m_checksum;
    WireBytes m_commandTail;
};
