#pragma once

#include "logic/shop/LogicShopCycleItem.h"

// A stack of one unit's cards; the unit and price are chosen for the player
// when the day is generated.
class LogicShopCycleItem_Spell : public LogicShopCycleItem {
public:
    static constexpr int32_t KIND_CODE = 100000;

    LogicShopCycleItem_Spell();
    // As generation makes it: the rarity, and 10 gold until content is set.
    explicit LogicShopCycleItem_Spell(int32_t rarity);

    void destruct() override;
    void encode(ChecksumEncoder& encoder) const override;
    bool decode(ByteStream& stream) override;
    void loadFromJSON(const LogicJSONObject* object) override;
    void saveToJSON(LogicJSONObject* object) const override;
    int32_t getShopItemType() const override { return TYPE_SPELL; }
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
    bool isGemPrice() const { return m_gem; }
    void setGemPrice(bool gem) { m_gem = gem; }
    int32_t getLegendaryTrophies() const { return m_legendaryTrophies; }
    void setLegendaryTrophies(int32_t trophies) { m_legendaryTrophies = trophies; }
    int32_t getLegendaryRarity() const { return m_legendaryRarity; }
    void setLegendaryRarity(int32_t rarity) { m_legendaryRarity = rarity; }

private:
    void init();

    int32_t m_spell;
    int32_t m_amount;
    int32_t m_rarity;
    bool m_gem;
    int32_t m_legendaryTrophies;
    int32_t m_legendaryRarity;
};
