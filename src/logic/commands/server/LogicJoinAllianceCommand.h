/*
 * Declares the command that makes the avatar a member or the leader of a clan. It owns the id and
 * name it is given, by a setter or by decode, and frees them in destruct and the destructor; the
 * getters only lend them.
 */
#pragma once

#include "logic/commands/LogicServerCommand.h"

class String;

// 206: the avatar joins (or, when created, founds) a clan.
class LogicJoinAllianceCommand : public LogicServerCommand {
public:
    // Limit that decode hands to readString for the clan name.
    static constexpr int32_t MAX_NAME_BYTES = 900000;
    // execute picks this role unless the created flag is set, which gives ROLE_LEADER.
    static constexpr int32_t ROLE_MEMBER = 1;
    static constexpr int32_t ROLE_LEADER = 2;

    LogicJoinAllianceCommand();
    ~LogicJoinAllianceCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 206; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    // Take ownership.
    void setAllianceId(LogicLong* id);
    void setAllianceName(String* name);
    void setAllianceBadge(int32_t badge) { m_allianceBadge = badge; }
    void setCreated(bool created) { m_created = created; }
    const LogicLong* getAllianceId() const { return m_allianceId; }
    const String* getAllianceName() const { return m_allianceName; }
    int32_t getAllianceBadge() const { return m_allianceBadge; }
    bool isCreated() const { return m_created; }

private:
    LogicLong* m_allianceId; // owned
    String* m_allianceName;  // owned
    // Is -1 after construction and after destruct.
    int32_t m_allianceBadge;
    bool m_created;
};
