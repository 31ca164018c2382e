#pragma once

#include "logic/commands/LogicCommand.h"

// 505: pays diamonds to open a slot chest now or to raise it a tier.
class LogicSpeedUpBattleChestCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 505;

    LogicSpeedUpBattleChestCommand();
    ~LogicSpeedUpBattleChestCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // 1 without a home; 0 for a missing or reported chest and for type 0;
    // else the time-skip price of what is left of its unlock time.
    int32_t getDiamondCost(LogicRealtimeListener* level) const override;

    void setChestId(int32_t value) { m_chestId = value; }
    int32_t getChestId() const { return m_chestId; }
    void setOpen(bool value) { m_open = value; }
    bool getOpen() const { return m_open; }
    void setRaiseTier(bool value) { m_raiseTier = value; }
    bool getRaiseTier() const { return m_raiseTier; }

private:
    int32_t m_chestId;
    bool m_open;
    bool m_raiseTier;
};
