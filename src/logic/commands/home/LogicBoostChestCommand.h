/*
 * Declares a command without fields of its own: its effect depends only on the home and avatar
 * that execute reaches through the given level.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 557: boosts the next two free chests.
class LogicBoostChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 557;

    LogicBoostChestCommand();
    ~LogicBoostChestCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
};
