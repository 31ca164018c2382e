/*
 * Gives the player a number of free diamonds looked up by arena and keeps it as a shop item. The
 * amount is also the marker for finished generation: once positive, generateContent() returns
 * early, so a loaded or already generated item keeps its number.
 */
#include "logic/shop/LogicShopCycleItem_Gems.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"

LogicShopCycleItem_Gems::LogicShopCycleItem_Gems() : m_amount(0) {}

void LogicShopCycleItem_Gems::destruct()
{
    LogicShopCycleItem::destruct();
    m_amount = 0;
}

void LogicShopCycleItem_Gems::encode(ChecksumEncoder& encoder) const
{
    LogicShopCycleItem::encode(encoder);
    encoder.writeVInt(m_amount);
}

bool LogicShopCycleItem_Gems::decode(ByteStream& stream)
{
    LogicShopCycleItem::decode(stream);
    m_amount = stream.readVInt();
    return !stream.hasReadError();
}

void LogicShopCycleItem_Gems::loadFromJSON(const LogicJSONObject* object)
{
    LogicShopCycleItem::loadFromJSON(object);
    m_amount = LogicJSONHelper::getInt(object, "amount", 0);
}

void LogicShopCycleItem_Gems::saveToJSON(LogicJSONObject* object) const
{
    LogicShopCycleItem::saveToJSON(object);
    LogicJSONHelper::putInt(object, "amount", m_amount);
}

// An amount of 5 loaded from JSON stays 5, along with its loaded price, even if the player has
// since changed arena. If the table gives 0, hasContent() stays false and a later call looks it up
// again.
void LogicShopCycleItem_Gems::generateContent(LogicShopHome*, LogicClientAvatar* avatar, int32_t)
{
    if (avatar == nullptr || m_amount > 0) {
        return;
    }
    setCost(0, LogicStaticData::getGoldCurrencyType());
    m_amount = LogicStaticData::getArenaShopFreeGems(avatar->getArena());
}

String LogicShopCycleItem_Gems::getDebugString() const
{
    return String::format("Gems=%d", m_amount);
}
