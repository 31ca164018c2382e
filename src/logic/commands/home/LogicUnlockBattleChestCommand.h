/*
 * Declares the command that carries a single chest id from its sender to the unlock in execute.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 502: starts unlocking a slot chest; one chest unlocks at a time.
class LogicUnlockBattleChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 502;

    LogicUnlockBattleChestCommand();
    ~LogicUnlockBattleChestCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setChestId(int32_t value) { m_chestId = value; }
    int32_t getChestId() const { return m_chestId; }

private:
    // Stays -1 until setChestId or decode fills it, and destruct puts it back to -1 so a reused
    // command holds no old id.
    int32_t m_chestId;
};
