#pragma once

#include "logic/commands/LogicCommand.h"

// 556: collects the chest of the last season as the purchased chest.
class LogicCollectSeasonChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 556;

    LogicCollectSeasonChestCommand();
    ~LogicCollectSeasonChestCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
};
