#pragma once

#include "logic/commands/LogicCommand.h"

class LogicShopCycleItem;

// 518: buys an item of the daily shop with gold or diamonds.
class LogicBuyShopCycleItemCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 518;

    LogicBuyShopCycleItemCommand();
    ~LogicBuyShopCycleItemCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // Names the item by its slot, day and kind.
    void setItem(const LogicShopCycleItem& item);
    // The item's price in its currency; 0 for another currency or an index
    // that names no item.
    int32_t getGoldCost(LogicRealtimeListener* level) const override;
    int32_t getDiamondCost(LogicRealtimeListener* level) const override;

    void setItemIndex(int32_t value) { m_itemIndex = value; }
    int32_t getItemIndex() const { return m_itemIndex; }
    void setDayOfYear(int32_t value) { m_dayOfYear = value; }
    int32_t getDayOfYear() const { return m_dayOfYear; }
    void setKindCode(int32_t value) { m_kindCode = value; }
    int32_t getKindCode() const { return m_kindCode; }

private:
    // The item at the command's index of the level's shop; null when none.
    const LogicShopCycleItem* findItem(LogicRealtimeListener* level) const;
    int32_t m_itemIndex;
    int32_t m_dayOfYear;
    int32_t m_kindCode;
};
