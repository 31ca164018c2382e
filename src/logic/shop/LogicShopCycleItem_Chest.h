#pragma once

#include "logic/shop/LogicShopCycleItem.h"

// A free chest with a boost; its content is fixed when it is made.
class LogicShopCycleItem_Chest : public LogicShopCycleItem {
public:
    static constexpr int32_t KIND_CODE = 102000;

    LogicShopCycleItem_Chest();
    // As generation makes it: the chest and boost, price 0 gold.
    LogicShopCycleItem_Chest(int32_t chest, int32_t boost);

    void destruct() override;
    void encode(ChecksumEncoder& encoder) const override;
    bool decode(ByteStream& stream) override;
    void loadFromJSON(const LogicJSONObject* object) override;
    void saveToJSON(LogicJSONObject* object) const override;
    int32_t getShopItemType() const override { return TYPE_CHEST; }
    void generateContent(LogicShopHome* home, LogicClientAvatar* avatar, int32_t slotKind) override;
    bool hasContent() const override { return m_chest >= 0; }
    String getDebugString() const override;
    int32_t getKindCode() const override { return KIND_CODE; }

    int32_t getChest() const { return m_chest; }
    int32_t getChestBoost() const { return m_chestBoost; }

private:
    int32_t m_chest;
    int32_t m_chestBoost;
};
