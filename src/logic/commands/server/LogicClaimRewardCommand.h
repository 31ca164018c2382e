/*
 * Carries a reward bundle with the chest id and reward source that say where it came from. The
 * bundle must be set or decoded before execute, which returns 1 without it.
 */
#pragma once

#include "logic/commands/LogicServerCommand.h"

class LogicRewardBundle;

// 210: the reward of an opened chest, found by its reward source.
class LogicClaimRewardCommand : public LogicServerCommand {
public:
    LogicClaimRewardCommand();
    ~LogicClaimRewardCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 210; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    // Takes ownership.
    void setBundle(LogicRewardBundle* bundle);
    const LogicRewardBundle* getBundle() const { return m_bundle; }
    // The source decides which chest is meant; the id is needed to find it only when the source is
    // a slot chest.
    void setChest(int32_t chestId, int32_t source)
    {
        m_chestId = chestId;
        m_rewardSource = source;
    }

private:
    LogicRewardBundle* m_bundle; // owned
    int32_t m_chestId;
    int32_t m_rewardSource;
};
