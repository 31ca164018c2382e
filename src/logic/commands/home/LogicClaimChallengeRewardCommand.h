/*
 * Declares the command that claims a challenge tier. It carries just the challenge id; the tier
 * and its scaled reward are derived from the home's record when it runs.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 551: claims the next reward tier of the running single-player challenge.
class LogicClaimChallengeRewardCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 551;

    LogicClaimChallengeRewardCommand();
    ~LogicClaimChallengeRewardCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setChallengeId(int32_t value) { m_challengeId = value; }
    int32_t getChallengeId() const { return m_challengeId; }

private:
    int32_t m_challengeId;
};
