#pragma once

#include "logic/commands/LogicCommand.h"

// 552: collects the chest of a survival run with ten wins as the purchased
// chest.
class LogicCollectChallengeChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 552;
    static constexpr int32_t WINS_FOR_CHEST = 10;

    LogicCollectChallengeChestCommand();
    ~LogicCollectChallengeChestCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
};
