/*
 * Carries just the pack id; price and gold amount come from the shop item when the command
 * executes.
 */
#pragma once

#include "logic/commands/LogicCommand.h"

// 517: buys a gold pack of the shop table with diamonds.
class LogicBuyResourcePackCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 517;

    LogicBuyResourcePackCommand();
    ~LogicBuyResourcePackCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // A constant 1 for any pack, not the price. The amount charged is the item's own price, read
    // in execute.
    int32_t getDiamondCost(LogicRealtimeListener*) const override { return 1; }

    void setPackId(int32_t value) { m_packId = value; }
    int32_t getPackId() const { return m_packId; }

private:
    int32_t m_packId;
};
