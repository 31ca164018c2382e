#pragma once

#include "logic/commands/LogicCommand.h"

// 558: pays the join cost of the survival mode to start a new run.
class LogicResetChallengeLosesCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 558;

    LogicResetChallengeLosesCommand();
    ~LogicResetChallengeLosesCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
};
