/*
 * Holds a stack of gold that is either free or sold for diamonds, with size and price looked up by
 * the player's arena. The free flag is chosen at construction or loaded, and must be right before
 * generateContent() runs, because it decides which table values are used.
 */
#include "logic/shop/LogicShopCycleItem_Gold.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"

LogicShopCycleItem_Gold::LogicShopCycleItem_Gold() : LogicShopCycleItem_Gold(false) {}

LogicShopCycleItem_Gold::LogicShopCycleItem_Gold(bool free) : m_amount(0), m_free(free) {}

void LogicShopCycleItem_Gold::destruct()
{
    LogicShopCycleItem::destruct();
    m_amount = 0;
    m_free = false;
}

void LogicShopCycleItem_Gold::encode(ChecksumEncoder& encoder) const
{
    LogicShopCycleItem::encode(encoder);
    encoder.writeVInt(m_amount);
    encoder.writeBoolean(m_free);
}

bool LogicShopCycleItem_Gold::decode(ByteStream& stream)
{
    LogicShopCycleItem::decode(stream);
    m_amount = stream.readVInt();
    m_free = stream.readBoolean();
    return !stream.hasReadError();
}

void LogicShopCycleItem_Gold::loadFromJSON(const LogicJSONObject* object)
{
    LogicShopCycleItem::loadFromJSON(object);
    m_amount = LogicJSONHelper::getInt(object, "amount", 0);
    m_free = LogicJSONHelper::getBool(object, "free");
}

void LogicShopCycleItem_Gold::saveToJSON(LogicJSONObject* object) const
{
    LogicShopCycleItem::saveToJSON(object);
    LogicJSONHelper::putInt(object, "amount", m_amount);
    LogicJSONHelper::putBool(object, "free", m_free);
}

// An amount of 1 or more means the content is already set, so neither it nor the price is touched.
void LogicShopCycleItem_Gold::generateContent(LogicShopHome*, LogicClientAvatar* avatar, int32_t)
{
    if (avatar == nullptr || m_amount >= 1) {
        return;
    }
    const int32_t arena = avatar->getArena();
    if (m_free) {
        setCost(0, LogicStaticData::getGoldCurrencyType());
        m_amount = LogicStaticData::getArenaShopFreeGold(arena);
    } else {
        // Paid gold is priced in diamonds. If the arena's cost is 20 and its amount 1000, the item
        // sells 1000 gold for 20 diamonds; the free branch would ask the tables for a different
        // amount and price it 0.
        setCost(LogicStaticData::getArenaShopPaidGoldDiamondCost(arena), LogicStaticData::getDiamondCurrencyType());
        m_amount = LogicStaticData::getArenaShopPaidGoldAmount(arena);
    }
}

String LogicShopCycleItem_Gold::getDebugString() const
{
    return String::format("Gold=%d isFree=%s", m_amount, m_free ? "true" : "false");
}
