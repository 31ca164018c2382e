#pragma once

#include "logic/commands/LogicCommand.h"

// 524: keeps the list of TV replays the player has seen.
class LogicTvReplaySeenCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 524;

    LogicTvReplaySeenCommand();
    ~LogicTvReplaySeenCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // The pair's second value is the replay id.
    void setAdd(int32_t, int32_t id) { m_addId = id; }
    void setRemove(int32_t, int32_t id) { m_removeId = id; }

    int32_t getAddId() const { return m_addId; }
    int32_t getRemoveId() const { return m_removeId; }

private:
    int32_t m_addId;
    int32_t m_removeId;
};
