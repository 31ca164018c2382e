/*
 * Declares a shop item described by a chest number and a type, both read from a stream or JSON and
 * exposed through getters alone.
 */
#pragma once

#include "logic/shop/LogicShopCycleItem.h"

// A chest the server puts on sale; generation never makes one.
class LogicShopCycleItem_SpecialChest : public LogicShopCycleItem {
public:
    static constexpr int32_t KIND_CODE = 103000;

    LogicShopCycleItem_SpecialChest();

    void destruct() override;
    void encode(ChecksumEncoder& encoder) const override;
    bool decode(ByteStream& stream) override;
    void loadFromJSON(const LogicJSONObject* object) override;
    void saveToJSON(LogicJSONObject* object) const override;
    int32_t getShopItemType() const override { return TYPE_SPECIAL_CHEST; }
    void generateContent(LogicShopHome* home, LogicClientAvatar* avatar, int32_t slotKind) override;
    // 0 is a valid chest number, so the test is for negative values and not for zero.
    bool hasContent() const override { return m_chest >= 0; }
    String getDebugString() const override;
    int32_t getKindCode() const override { return KIND_CODE; }

    int32_t getChest() const { return m_chest; }
    // Returns the loaded value, not the TYPE_ constant that createByType() takes; that one comes
    // from getShopItemType().
    int32_t getChestType() const { return m_type; }

private:
    int32_t m_chest;
    int32_t m_type;
};
