/*
 * Carries a chest number and its boost through the stream and JSON forms of a shop item. Both
 * values come from the two-value constructor or from loaded data, since generateContent() leaves
 * them alone. The base part is written first and read first, so encode() and decode() must keep
 * the same field order.
 */
#include "logic/shop/LogicShopCycleItem_Chest.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "codec/ByteStream.h"

// -1 stands for no chest, so hasContent() is false until one is loaded, while 0 already counts as
// a chest.
LogicShopCycleItem_Chest::LogicShopCycleItem_Chest() : m_chest(-1), m_chestBoost(0) {}

LogicShopCycleItem_Chest::LogicShopCycleItem_Chest(int32_t chest, int32_t boost) : m_chest(chest), m_chestBoost(boost)
{
    setCost(0, LogicStaticData::getGoldCurrencyType());
}

void LogicShopCycleItem_Chest::destruct()
{
    LogicShopCycleItem::destruct();
    m_chest = -1;
    m_chestBoost = 0;
}

void LogicShopCycleItem_Chest::encode(ChecksumEncoder& encoder) const
{
    LogicShopCycleItem::encode(encoder);
    encoder.writeVInt(m_chest);
    encoder.writeVInt(m_chestBoost);
}

bool LogicShopCycleItem_Chest::decode(ByteStream& stream)
{
    LogicShopCycleItem::decode(stream);
    m_chest = stream.readVInt();
    m_chestBoost = stream.readVInt();
    return !stream.hasReadError();
}

void LogicShopCycleItem_Chest::loadFromJSON(const LogicJSONObject* object)
{
    LogicShopCycleItem::loadFromJSON(object);
    m_chest = LogicJSONHelper::getInt(object, "chest", 0);
    m_chestBoost = LogicJSONHelper::getInt(object, "chestboost", 0);
}

void LogicShopCycleItem_Chest::saveToJSON(LogicJSONObject* object) const
{
    LogicShopCycleItem::saveToJSON(object);
    LogicJSONHelper::putInt(object, "chest", m_chest);
    LogicJSONHelper::putInt(object, "chestboost", m_chestBoost);
}

// Empty because the constructor has already set the chest, boost and zero price.
void LogicShopCycleItem_Chest::generateContent(LogicShopHome*, LogicClientAvatar*, int32_t) {}

String LogicShopCycleItem_Chest::getDebugString() const
{
    return String::format("FreeChest=%d", m_chest);
}
