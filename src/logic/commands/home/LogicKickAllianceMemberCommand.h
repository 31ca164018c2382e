/*
 * Declares a command that owns a message and a member id, both null when absent, and releases them
 * in destruct or the destructor.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// Forward declarations are enough for the pointers here; deleting them needs the full types, which
// the source file includes.
class LogicLong;
class String;

// 514: a clan leader, elder or co-leader removes a member.
class LogicKickAllianceMemberCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 514;
    static constexpr int32_t MAX_TEXT_LENGTH = 900000;

    LogicKickAllianceMemberCommand();
    ~LogicKickAllianceMemberCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // Takes ownership (null: none).
    void setMessage(String* value);
    // Stays owned by the command and becomes invalid once another message is set.
    const String* getMessage() const { return m_message; }
    // Takes ownership (null: none).
    void setMemberId(LogicLong* value);
    const LogicLong* getMemberId() const { return m_memberId; }

private:
    String* m_message;
    LogicLong* m_memberId;
};
