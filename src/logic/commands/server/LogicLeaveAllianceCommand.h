/*
 * Declares the command by which the avatar leaves its clan. The command owns the clan id it is
 * given or decodes, and the getter only lends it, so a caller must not keep that pointer after
 * destruct or the next decode.
 */
#pragma once

#include "logic/commands/LogicServerCommand.h"

// 205: the avatar leaves its clan.
class LogicLeaveAllianceCommand : public LogicServerCommand {
public:
    LogicLeaveAllianceCommand();
    ~LogicLeaveAllianceCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 205; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    // Takes ownership.
    void setAllianceId(LogicLong* id);
    const LogicLong* getAllianceId() const { return m_allianceId; }
    void setFlag(bool flag) { m_flag = flag; }
    bool getFlag() const { return m_flag; }

private:
    LogicLong* m_allianceId; // owned
    bool m_flag;             // not used by the client
};
