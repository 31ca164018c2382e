/*
 * Declares a command without a payload: encode and decode pass only the base part, so both sides
 * depend on the avatar's own ids.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 528: marks the last finished season as seen.
class LogicUpdateLastTournamentCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 528;

    LogicUpdateLastTournamentCommand();
    ~LogicUpdateLastTournamentCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
};
