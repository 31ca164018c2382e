/*
 * Adds no fields to the base command, since the home does the work.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 547: skips the tutorial: the starter cards and score at once.
class LogicSkipTutorialCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 547;

    LogicSkipTutorialCommand();
    ~LogicSkipTutorialCommand() override;

    void destruct() override;
    // Returns 1 without a home, 2 outside a home level, else 0.
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
};
