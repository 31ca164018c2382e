#pragma once

#include "logic/commands/LogicCommand.h"

// 550: records the start (outcome 0) and the end of a single-player
// challenge battle: 1 a win, 2 and 3 the two ways it ends without one.
class LogicCompleteChallengeHomeCommand : public LogicCommand {
public:
    LogicCompleteChallengeHomeCommand();
    ~LogicCompleteChallengeHomeCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 550; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setChallenge(int32_t challengeId, int32_t outcome)
    {
        m_challengeId = challengeId;
        m_outcome = outcome;
    }

private:
    int32_t m_challengeId;
    int32_t m_outcome;
};
