#pragma once

#include "logic/shop/LogicShopCycleItem.h"

// The free card of an epic day: one card of the gift's rarity, price 0.
class LogicShopCycleItem_EpicDayGift : public LogicShopCycleItem {
public:
    static constexpr int32_t KIND_CODE = 105000;

    LogicShopCycleItem_EpicDayGift();
    // As generation makes it: the rarity, and 10 gold until content is set.
    explicit LogicShopCycleItem_EpicDayGift(int32_t rarity);

    void destruct() override;
    void encode(ChecksumEncoder& encoder) const override;
    bool decode(ByteStream& stream) override;
    void loadFromJSON(const LogicJSONObject* object) override;
    void saveToJSON(LogicJSONObject* object) const override;
    int32_t getShopItemType() const override { return TYPE_EPIC_DAY_GIFT; }
    void generateContent(LogicShopHome* home, LogicClientAvatar* avatar, int32_t slotKind) override;
    bool hasContent() const override { return m_spell != -1; }
    String getDebugString() const override;
    int32_t getKindCode() const override { return KIND_CODE; }

    int32_t getSpell() const { return m_spell; }
    // Ignored for an id outside -1..127.
    void setSpell(int32_t unit);
    int32_t getAmount() const { return m_amount; }
    void setAmount(int32_t amount) { m_amount = amount; }
    int32_t getRarity() const { return m_rarity; }
    void setRarity(int32_t rarity) { m_rarity = rarity; }

private:
    void init();

    int32_t m_spell;
    int32_t m_amount;
    int32_t m_rarity;
};
