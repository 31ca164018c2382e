#pragma once

#include "logic/commands/LogicServerCommand.h"
#include "logic/shop/LogicShopItems.h"

class LogicShopItemInfo;

// 212: the server starts a new shop day with its items and offer.
class LogicShopSeedChangedCommand : public LogicServerCommand {
public:
    // Items a day may carry on the wire; a shop day has a handful.
    static constexpr int32_t MAX_ITEMS = 32;

    LogicShopSeedChangedCommand();
    ~LogicShopSeedChangedCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 0; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 212; }
    void encode(ChecksumEncoder& encoder) const override;
    // Too many items or an unknown item or offer kind marks the read error.
    void decode(ByteStream& stream) override;

    void setDay(int32_t seconds, int32_t weekday, int32_t dayOfYear)
    {
        m_seconds = seconds;
        m_weekday = weekday;
        m_dayOfYear = dayOfYear;
    }
    // Take ownership.
    void addItem(LogicShopCycleItem* item) { m_items.add(item); }
    void setOffer(LogicShopItemInfo* offer);
    int32_t getItemCount() const { return m_items.size(); }

private:
    void clearItems();

    int32_t m_seconds;
    int32_t m_weekday;
    int32_t m_dayOfYear;
    LogicShopItems m_items;      // owned
    LogicShopItemInfo* m_offer; // owned
};
