/*
 * Carries an absolute score, not a difference, that replaces the avatar's current one when
 * executed. A negative value means there is nothing to set.
 */
#pragma once

#include "logic/commands/LogicServerCommand.h"

// 204: the server sets the avatar's score.
class LogicChangeAvatarScoreCommand : public LogicServerCommand {
public:
    LogicChangeAvatarScoreCommand();
    ~LogicChangeAvatarScoreCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 204; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setScore(int32_t score) { m_score = score; }

private:
    int32_t m_score;
};
