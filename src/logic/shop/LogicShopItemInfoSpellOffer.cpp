/*
 * Keeps a card unit id and a count range for an offer, and supplies the helpers with which the
 * concrete offers save and stream them. Each way in checks the unit id but answers a bad one
 * differently: the setter ignores it, JSON loading turns it into -1, and decoding also raises the
 * stream's error. The counts are taken as they come.
 */
#include "logic/shop/LogicShopItemInfoSpellOffer.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "codec/ByteStream.h"

LogicShopItemInfoSpellOffer::LogicShopItemInfoSpellOffer(int32_t id, int32_t spellId, int32_t countMin,
                                                         int32_t countMax)
    : LogicShopItemInfo(id), m_spellId(-1), m_spellCountMin(countMin), m_spellCountMax(countMax)
{
    // m_spellId is already -1 here, so an invalid id leaves the offer without a unit.
    setSpellId(spellId);
}

void LogicShopItemInfoSpellOffer::reset()
{
    LogicShopItemInfo::reset();
    m_spellId = -1;
    m_spellCountMin = 0;
    m_spellCountMax = 0;
}

void LogicShopItemInfoSpellOffer::setSpellId(int32_t unit)
{
    if (LogicShopCycleItem::isValidSpellId(unit)) {
        m_spellId = unit;
    }
}

void LogicShopItemInfoSpellOffer::encodeSpell(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_spellId);
    encoder.writeVInt(m_spellCountMin);
    encoder.writeVInt(m_spellCountMax);
}

bool LogicShopItemInfoSpellOffer::decodeSpell(ByteStream& stream)
{
    m_spellId = stream.readVInt();
    m_spellCountMin = stream.readVInt();
    m_spellCountMax = stream.readVInt();
    // The check waits until all three values are read, so a bad id does not change how far the
    // stream advances.
    if (!LogicShopCycleItem::isValidSpellId(m_spellId)) {
        m_spellId = -1;
        stream.setReadError();
    }
    return !stream.hasReadError();
}

void LogicShopItemInfoSpellOffer::saveSpellJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "spid", m_spellId);
    LogicJSONHelper::putInt(object, "spcomin", m_spellCountMin);
    LogicJSONHelper::putInt(object, "spcomax", m_spellCountMax);
}

void LogicShopItemInfoSpellOffer::loadSpellJSON(const LogicJSONObject* object)
{
    // The defaults are the current values, so a missing key leaves its field as it was.
    const int32_t spellId = LogicJSONHelper::getInt(object, "spid", m_spellId);
    m_spellId = LogicShopCycleItem::isValidSpellId(spellId) ? spellId : -1;
    m_spellCountMin = LogicJSONHelper::getInt(object, "spcomin", m_spellCountMin);
    m_spellCountMax = LogicJSONHelper::getInt(object, "spcomax", m_spellCountMax);
}
