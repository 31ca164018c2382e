#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireCommands.h"

// A battle command, or the periodic report of tick and checksum without one. The command may be of a debug
// type but never of a server type.
class SectorCommandMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 12904;
    static constexpr int32_t SERVICE_NODE = 27;

    SectorCommandMessage();
    ~SectorCommandMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getAccountIdHigh() const { return m_accountIdHigh; }
    void setAccountIdHigh(int32_t value) { m_accountIdHigh = value; }
    int32_t getAccountIdLow() const { return m_accountIdLow; }
    void setAccountIdLow(int32_t value) { m_accountIdLow = value; }
    int32_t getChecksum() const { return m_checksum; }
    void setChecksum(int32_t value) { m_checksum = value; }
    int32_t getTick() const { return m_tick; }
    void setTick(int32_t value) { m_tick = value; }
    const LogicEncodedCommand* getCommand() const { return m_command.get(); }
    // Setting the command already held keeps it; another one replaces (and frees) it.
    void setCommand(WireCommand command);
    WireCommand takeCommand();

private:
    void clearFields();

    int32_t m_accountIdHigh;
    int32_t m_accountIdLow;
    int32_t m_checksum;
    int32_t m_tick;
    WireCommand m_command;
};
