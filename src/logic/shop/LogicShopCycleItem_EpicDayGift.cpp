/*
 * Picks one free card of a given rarity for the player and stores it as a shop item. The rarity is
 * set first, by constructor or setter; generateContent() may lower it, then asks the home's shop
 * for a unit and falls back to a default from the static data. The result then travels by stream
 * or JSON, with unit ids checked on both ways in.
 */
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopHome.h"
#include "codec/ByteStream.h"

LogicShopCycleItem_EpicDayGift::LogicShopCycleItem_EpicDayGift()
{
    init();
}

LogicShopCycleItem_EpicDayGift::LogicShopCycleItem_EpicDayGift(int32_t rarity)
{
    init();
    m_rarity = rarity;
    setCost(10, LogicStaticData::getGoldCurrencyType());
}

void LogicShopCycleItem_EpicDayGift::init()
{
    m_spell = -1;
    m_amount = 0;
    m_rarity = 0;
}

// Runs both resets: the base clears price, slot and day, and init() the card fields.
void LogicShopCycleItem_EpicDayGift::destruct()
{
    LogicShopCycleItem::destruct();
    init();
}

void LogicShopCycleItem_EpicDayGift::setSpell(int32_t unit)
{
    if (isValidSpellId(unit)) {
        m_spell = unit;
    }
}

void LogicShopCycleItem_EpicDayGift::encode(ChecksumEncoder& encoder) const
{
    LogicShopCycleItem::encode(encoder);
    encoder.writeVInt(m_spell);
    encoder.writeVInt(m_amount);
    encoder.writeVInt(m_rarity);
}

bool LogicShopCycleItem_EpicDayGift::decode(ByteStream& stream)
{
    LogicShopCycleItem::decode(stream);
    m_spell = stream.readVInt();
    m_amount = stream.readVInt();
    m_rarity = stream.readVInt();
    if (!isValidSpellId(m_spell)) {
        // The id is cleared before the error is raised, so even a refused item never holds an
        // invalid unit.
        m_spell = -1;
        stream.setReadError();
    }
    return !stream.hasReadError();
}

void LogicShopCycleItem_EpicDayGift::loadFromJSON(const LogicJSONObject* object)
{
    LogicShopCycleItem::loadFromJSON(object);
    // Unlike decode(), a bad id here does not fail the load: it becomes -1 and hasContent() turns
    // false.
    m_spell = checkedSpellId(LogicJSONHelper::getInt(object, "spell", 0));
    m_amount = LogicJSONHelper::getInt(object, "amount", 0);
    m_rarity = LogicJSONHelper::getInt(object, "rarity", 0);
}

void LogicShopCycleItem_EpicDayGift::saveToJSON(LogicJSONObject* object) const
{
    LogicShopCycleItem::saveToJSON(object);
    LogicJSONHelper::putInt(object, "spell", m_spell);
    LogicJSONHelper::putInt(object, "amount", m_amount);
    LogicJSONHelper::putInt(object, "rarity", m_rarity);
}

void LogicShopCycleItem_EpicDayGift::generateContent(LogicShopHome* home, LogicClientAvatar* avatar, int32_t slotKind)
{
    // This must come before the owned-only choice. A legendary gift lowered to common in slot kind
    // 4 gets ownedOnly false; had it stayed legendary, it would be true. The new rarity stays on
    // the item and is saved with it.
    if (avatar != nullptr && m_rarity == LogicStaticData::getLegendaryRarity() &&
        avatar->getScore() < LogicStaticData::getShopLegendaryCardShopTrophyLimit()) {
        m_rarity = LogicStaticData::getCommonRarity();
    }
    // The same owned-only rule as a card item of the slot.
    const bool ownedOnly = m_rarity == LogicStaticData::getLegendaryRarity() || slotKind != 4;
    LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    // Without a home or shop there is no pick, and the -1 leads to the default unit below.
    m_spell = shop != nullptr ? shop->pickShopCycleSpell(home, m_rarity, ownedOnly) : -1;
    if (m_spell == -1) {
        m_spell = checkedSpellId(LogicStaticData::getShopEpicDayGiftDefaultSpellId());
    }
    m_amount = 1;
    setCost(0, LogicStaticData::getGoldCurrencyType());
}

String LogicShopCycleItem_EpicDayGift::getDebugString() const
{
    return getCardDebugString(m_spell, m_amount);
}
