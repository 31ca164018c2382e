/*
 * Turns a rarity and a slot kind into a concrete offer: a unit, a number of its cards and a price.
 * generateContent() settles the rarity first, then the unit, then the table entry for stack and
 * price, and each step uses the result of the one before. The rarity, gem flag and legendary
 * settings are its inputs, so they must be set before it runs. The same fields go through the
 * stream and JSON, in matching order for the stream.
 */
#include "logic/shop/LogicShopCycleItem_Spell.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopHome.h"
#include "codec/ByteStream.h"

LogicShopCycleItem_Spell::LogicShopCycleItem_Spell()
{
    init();
}

LogicShopCycleItem_Spell::LogicShopCycleItem_Spell(int32_t rarity)
{
    init();
    m_rarity = rarity;
    setCost(10, LogicStaticData::getGoldCurrencyType());
}

void LogicShopCycleItem_Spell::init()
{
    m_spell = -1;
    m_amount = 0;
    m_rarity = -1;
    m_gem = false;
    // The limit is copied into the item, so each item carries its own and can be given another by
    // setter or loaded data.
    m_legendaryTrophies = LogicStaticData::getShopLegendaryCardShopTrophyLimit();
    m_legendaryRarity = 0;
}

void LogicShopCycleItem_Spell::destruct()
{
    LogicShopCycleItem::destruct();
    init();
}

// An invalid id leaves the current unit in place instead of clearing it.
void LogicShopCycleItem_Spell::setSpell(int32_t unit)
{
    if (isValidSpellId(unit)) {
        m_spell = unit;
    }
}

void LogicShopCycleItem_Spell::encode(ChecksumEncoder& encoder) const
{
    LogicShopCycleItem::encode(encoder);
    encoder.writeVInt(m_spell);
    encoder.writeVInt(m_amount);
    encoder.writeVInt(m_rarity);
    encoder.writeBoolean(m_gem);
    encoder.writeVInt(m_legendaryTrophies);
    encoder.writeVInt(m_legendaryRarity);
}

bool LogicShopCycleItem_Spell::decode(ByteStream& stream)
{
    LogicShopCycleItem::decode(stream);
    m_spell = stream.readVInt();
    m_amount = stream.readVInt();
    m_rarity = stream.readVInt();
    m_gem = stream.readBoolean();
    m_legendaryTrophies = stream.readVInt();
    m_legendaryRarity = stream.readVInt();
    if (!isValidSpellId(m_spell)) {
        // Drops the bad id first, then marks the stream so that the return below is false.
        m_spell = -1;
        stream.setReadError();
    }
    return !stream.hasReadError();
}

void LogicShopCycleItem_Spell::loadFromJSON(const LogicJSONObject* object)
{
    LogicShopCycleItem::loadFromJSON(object);
    m_spell = checkedSpellId(LogicJSONHelper::getInt(object, "spell", 0));
    m_amount = LogicJSONHelper::getInt(object, "amount", 0);
    m_rarity = LogicJSONHelper::getInt(object, "rarity", 0);
    m_gem = LogicJSONHelper::getBool(object, "gem");
    m_legendaryTrophies = LogicJSONHelper::getInt(object, "leg_tro", 0);
    // A missing or zero "leg_tro" takes the current limit. Left at 0, it would make
    // generateContent() replace the legendary rarity whatever the player's score.
    if (m_legendaryTrophies == 0) {
        m_legendaryTrophies = LogicStaticData::getShopLegendaryCardShopTrophyLimit();
    }
    m_legendaryRarity = LogicJSONHelper::getInt(object, "leg_rar", 0);
}

void LogicShopCycleItem_Spell::saveToJSON(LogicJSONObject* object) const
{
    LogicShopCycleItem::saveToJSON(object);
    LogicJSONHelper::putInt(object, "spell", m_spell);
    LogicJSONHelper::putInt(object, "amount", m_amount);
    LogicJSONHelper::putInt(object, "rarity", m_rarity);
    LogicJSONHelper::putBool(object, "gem", m_gem);
    LogicJSONHelper::putInt(object, "leg_tro", m_legendaryTrophies);
    LogicJSONHelper::putInt(object, "leg_rar", m_legendaryRarity);
}

void LogicShopCycleItem_Spell::generateContent(LogicShopHome* home, LogicClientAvatar* avatar, int32_t slotKind)
{
    LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    // Nothing is changed on this path, so a new item keeps its placeholder price and has no
    // content.
    if (shop == nullptr || avatar == nullptr) {
        return;
    }
    if (m_rarity == LogicStaticData::getLegendaryRarity()) {
        if (m_legendaryTrophies == 0 || avatar->getScore() < m_legendaryTrophies) {
            // Example: with 4000 trophies required and a score of 3900, the rarity becomes
            // m_legendaryRarity. If that is itself legendary or above, common is used, so the
            // replacement can't bring a legendary back.
            m_rarity = m_legendaryRarity >= LogicStaticData::getLegendaryRarity() ? LogicStaticData::getCommonRarity()
                                                                                  : m_legendaryRarity;
        }
    }
    // Only a non-legendary card in slot kind 4 is picked without the owned-only limit.
    const bool ownedOnly = m_rarity == LogicStaticData::getLegendaryRarity() || slotKind != 4;
    m_spell = shop->pickShopCycleSpell(home, m_rarity, ownedOnly);
    if (m_spell == -1) {
        m_spell = checkedSpellId(LogicStaticData::getShopDefaultSpellId());
    }

    int32_t stack = 0;
    bool paidInGold = true;
    // Kinds 3 and 4 use stack 2 and follow the gem flag; kind 2 uses stack 1, and the others stack
    // 0, both in gold even when m_gem is set.
    if (slotKind == 3 || slotKind == 4) {
        stack = 2;
        paidInGold = !m_gem;
    } else if (slotKind == 2) {
        stack = 1;
    }
    const int32_t gold = LogicStaticData::getGoldCurrencyType();
    const int32_t diamonds = LogicStaticData::getDiamondCurrencyType();

    m_amount = 0;
    // The lookup takes the rarity of the picked unit, not m_rarity, because the default unit may
    // be of another rarity.
    const int32_t entry =
        LogicStaticData::findShopCycleSpellEntry(avatar->getArena(), LogicStaticData::getUnitRarity(m_spell), stack);
    if (entry < 0) {
        setCost(0, paidInGold ? gold : diamonds);
        return;
    }
    m_amount = LogicStaticData::getShopCycleEntryStackSize(entry);
    // A card the player lacks costs diamonds whatever the slot or gem flag says; ownership covers
    // both deck and collection.
    if (!home->ownsSpell(m_spell)) {
        setCost(LogicStaticData::getShopCycleEntryPriceGemsMissingSpell(entry), diamonds);
    } else if (paidInGold) {
        setCost(LogicStaticData::getShopCycleEntryPriceGold(entry), gold);
    } else {
        setCost(LogicStaticData::getShopCycleEntryPriceGems(entry), diamonds);
    }
}

String LogicShopCycleItem_Spell::getDebugString() const
{
    return getCardDebugString(m_spell, m_amount);
}
