#pragma once

#include "logic/commands/LogicServerCommand.h"

// 214: a season has ended: the score is reset, prestige and the season
// records updated and the season chest set. Applying it twice does nothing
// the second time.
class LogicAvatarTournamentResultCommand : public LogicServerCommand {
public:
    LogicAvatarTournamentResultCommand();
    ~LogicAvatarTournamentResultCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 214; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setResult(int32_t seasonId, int32_t score, int32_t rank, int32_t prestigeGain)
    {
        m_seasonId = seasonId;
        m_score = score;
        m_rank = rank;
        m_prestigeGain = prestigeGain;
    }

private:
    int32_t m_seasonId;
    int32_t m_unused[2]; // carried, not used by the client
    int32_t m_score;
    int32_t m_rank;
    int32_t m_prestigeGain;
};
