#pragma once

#include "logic/commands/LogicCommand.h"

// 504: spends gold to raise one owned card by a level.
class LogicUpgradeSpellCommand : public LogicCommand {
public:
    LogicUpgradeSpellCommand();
    ~LogicUpgradeSpellCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 504; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // 0 without a home or when the card is not owned.
    int32_t getGoldCost(LogicRealtimeListener* level) const override;

    void setSpell(int32_t dataId) { m_spellDataId = dataId; }
    int32_t getSpell() const { return m_spellDataId; }

private:
    int32_t m_spellDataId;
};
