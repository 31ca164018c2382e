/*
 * Holds the fields that shop items of different kinds share and turns a saved or sent kind id back
 * into an object. createByType maps the ids to classes; decoding, JSON loading and clone go
 * through it and must deal with its null for an unknown id. The two stored forms differ: the
 * binary one has five base fields, while the JSON one adds the four payment amounts.
 */
#include "logic/shop/LogicShopCycleItem.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Gems.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_SpecialChest.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "codec/ByteStream.h"

LogicShopCycleItem::LogicShopCycleItem()
{
    init();
}

LogicShopCycleItem::~LogicShopCycleItem() = default;

void LogicShopCycleItem::init()
{
    m_extraInt = 0;
    m_day = 0;
    // Index -1 lies outside the day's list, so a fresh item reads as not purchased. loadFromJSON
    // fills a missing "si" or "curr" with 0 instead of -1.
    m_slotIndex = -1;
    m_cost = 0;
    m_currency = -1;
    m_paidDiamonds = 0;
    m_freeDiamonds = 0;
    m_paidGold = 0;
    m_freeGold = 0;
}

void LogicShopCycleItem::destruct()
{
    init();
}

void LogicShopCycleItem::encode(ChecksumEncoder& encoder) const
{
    // decode reads in this same order and clone depends on the pair, so a field added here needs
    // its read there too.
    encoder.writeVInt(m_extraInt);
    encoder.writeVInt(m_slotIndex);
    encoder.writeVInt(m_day);
    encoder.writeVInt(m_cost);
    encoder.writeVInt(m_currency);
}

bool LogicShopCycleItem::decode(ByteStream& stream)
{
    m_extraInt = stream.readVInt();
    m_slotIndex = stream.readVInt();
    m_day = stream.readVInt();
    m_cost = stream.readVInt();
    m_currency = stream.readVInt();
    // One check at the end covers the five reads. After a failure the fields may be half filled,
    // so callers drop the item.
    return !stream.hasReadError();
}

void LogicShopCycleItem::loadFromJSON(const LogicJSONObject* object)
{
    m_extraInt = LogicJSONHelper::getInt(object, "ei", 0);
    m_slotIndex = LogicJSONHelper::getInt(object, "si", 0);
    m_day = LogicJSONHelper::getInt(object, "day", 0);
    m_cost = LogicJSONHelper::getInt(object, "cost", 0);
    m_currency = LogicJSONHelper::getInt(object, "curr", 0);
    m_paidDiamonds = LogicJSONHelper::getInt(object, "pge", 0);
    m_freeDiamonds = LogicJSONHelper::getInt(object, "fge", 0);
    m_paidGold = LogicJSONHelper::getInt(object, "pgo", 0);
    m_freeGold = LogicJSONHelper::getInt(object, "fgo", 0);
}

void LogicShopCycleItem::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "ei", m_extraInt);
    LogicJSONHelper::putInt(object, "si", m_slotIndex);
    LogicJSONHelper::putInt(object, "day", m_day);
    LogicJSONHelper::putInt(object, "cost", m_cost);
    LogicJSONHelper::putInt(object, "curr", m_currency);
    LogicJSONHelper::putInt(object, "pge", m_paidDiamonds);
    LogicJSONHelper::putInt(object, "fge", m_freeDiamonds);
    LogicJSONHelper::putInt(object, "pgo", m_paidGold);
    LogicJSONHelper::putInt(object, "fgo", m_freeGold);
}

int32_t LogicShopCycleItem::getShopItemType() const
{
    return 0;
}

LogicShopCycleItem* LogicShopCycleItem::createByType(int32_t type)
{
    switch (type) {
    case TYPE_SPELL:
        return new LogicShopCycleItem_Spell();
    case TYPE_GOLD:
        return new LogicShopCycleItem_Gold();
    case TYPE_CHEST:
        return new LogicShopCycleItem_Chest();
    case TYPE_SPECIAL_CHEST:
        return new LogicShopCycleItem_SpecialChest();
    case TYPE_GEMS:
        return new LogicShopCycleItem_Gems();
    case TYPE_EPIC_DAY_GIFT:
        return new LogicShopCycleItem_EpicDayGift();
    default:
        Debugger::error("unknown shop cycle item type");
        return nullptr;
    }
}

// Copies through the binary form, so a subclass field reaches the copy only if encode and decode
// carry it. The base form leaves out the payment amounts.
LogicShopCycleItem* LogicShopCycleItem::clone() const
{
    LogicShopCycleItem* copy = createByType(getShopItemType());
    if (copy == nullptr) {
        return nullptr;
    }
    ByteStream stream(CLONE_STREAM_BYTES);
    encode(stream);
    // Back to the start, since encoding left the offset behind the written bytes.
    stream.resetOffset();
    if (!copy->decode(stream)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void LogicShopCycleItem::setCost(int32_t cost, int32_t currency)
{
    m_cost = cost;
    m_currency = currency;
}

void LogicShopCycleItem::setPurchaseAmounts(int32_t paidDiamonds, int32_t freeDiamonds, int32_t paidGold,
                                            int32_t freeGold)
{
    m_paidDiamonds = paidDiamonds;
    m_freeDiamonds = freeDiamonds;
    m_paidGold = paidGold;
    m_freeGold = freeGold;
}

int32_t LogicShopCycleItem::getGoldCost() const
{
    // A cost of 100 in gold counts as 100 here and as 0 in getDiamondCost, which lets the shop
    // order add both terms.
    return m_currency == LogicStaticData::getGoldCurrencyType() ? m_cost : 0;
}

int32_t LogicShopCycleItem::getDiamondCost() const
{
    return m_currency == LogicStaticData::getDiamondCurrencyType() ? m_cost : 0;
}

String LogicShopCycleItem::getCardDebugString(int32_t spell, int32_t amount) const
{
    return String::format("Spell=%d Amount=%d GoldCost=%d GemCost=%d", spell, amount, getGoldCost(), getDiamondCost());
}

// -1 is the valid value for no unit, so the range runs from -1 to UNIT_COUNT - 1.
bool LogicShopCycleItem::isValidSpellId(int32_t unit)
{
    return unit >= -1 && unit < LogicStaticData::UNIT_COUNT;
}

// Both -2 and UNIT_COUNT come back as -1, so a caller never gets an id past the end of the unit
// table.
int32_t LogicShopCycleItem::checkedSpellId(int32_t unit)
{
    if (isValidSpellId(unit)) {
        return unit;
    }
    Debugger::warning("shop cycle item: unit id outside the unit table read as none");
    return -1;
}
