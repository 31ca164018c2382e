/*
 * Holds a chest number and a type value that reach the item through decode() or loadFromJSON(), as
 * there are no setters for them. Generation adds nothing, and the price comes with the base
 * fields.
 */
#include "logic/shop/LogicShopCycleItem_SpecialChest.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "codec/ByteStream.h"

// With -1 the item reports no content until a chest of 0 or more is loaded.
LogicShopCycleItem_SpecialChest::LogicShopCycleItem_SpecialChest() : m_chest(-1), m_type(0) {}

void LogicShopCycleItem_SpecialChest::destruct()
{
    LogicShopCycleItem::destruct();
    m_chest = -1;
    m_type = 0;
}

void LogicShopCycleItem_SpecialChest::encode(ChecksumEncoder& encoder) const
{
    LogicShopCycleItem::encode(encoder);
    encoder.writeVInt(m_chest);
    encoder.writeVInt(m_type);
}

bool LogicShopCycleItem_SpecialChest::decode(ByteStream& stream)
{
    LogicShopCycleItem::decode(stream);
    m_chest = stream.readVInt();
    // This value belongs to the chest and is separate from getShopItemType(), which is the same
    // for the whole class. It is read second, as encode() writes it.
    m_type = stream.readVInt();
    return !stream.hasReadError();
}

void LogicShopCycleItem_SpecialChest::loadFromJSON(const LogicJSONObject* object)
{
    LogicShopCycleItem::loadFromJSON(object);
    m_chest = LogicJSONHelper::getInt(object, "chest", 0);
    m_type = LogicJSONHelper::getInt(object, "type", 0);
}

void LogicShopCycleItem_SpecialChest::saveToJSON(LogicJSONObject* object) const
{
    LogicShopCycleItem::saveToJSON(object);
    LogicJSONHelper::putInt(object, "chest", m_chest);
    LogicJSONHelper::putInt(object, "type", m_type);
}

void LogicShopCycleItem_SpecialChest::generateContent(LogicShopHome*, LogicClientAvatar*, int32_t) {}

String LogicShopCycleItem_SpecialChest::getDebugString() const
{
    return String::format("SpecialChest=%d", m_chest);
}
