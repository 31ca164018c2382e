/*
 * Declares the command that claims an achievement tier. It names only the entry; which tier is
 * paid is worked out from the home's record when it runs.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 523: claims the next reward tier of one achievement.
class LogicClaimAchievementRewardCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 523;

    LogicClaimAchievementRewardCommand();
    ~LogicClaimAchievementRewardCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setEntryId(int32_t value) { m_entryId = value; }
    int32_t getEntryId() const { return m_entryId; }
    void setReference(int32_t value) { m_reference = value; }
    int32_t getReference() const { return m_reference; }

private:
    int32_t m_entryId;
    // Not checked by execute, only handed on to the home's listener with the claim.
    int32_t m_reference;
};
