/*
 * Carries a new clan role together with the id of the clan it is meant for, so that execute can
 * ignore it for an avatar in a different clan. Fill both through the setters or decode before
 * executing.
 */
#pragma once

#include "logic/commands/LogicServerCommand.h"

// 207: the avatar's role in its clan changes.
class LogicChangeAllianceRoleCommand : public LogicServerCommand {
public:
    LogicChangeAllianceRoleCommand();
    ~LogicChangeAllianceRoleCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 207; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    // Takes ownership.
    void setAllianceId(LogicLong* id);
    void setRole(int32_t role) { m_role = role; }

private:
    LogicLong* m_allianceId; // owned
    int32_t m_role;
};
