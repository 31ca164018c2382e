/*
 * Keeps the saved state of a shop offer, which is its id, purchase count and an extra number, and
 * looks up the rest in the static data by that id. Product name, limit and elements are therefore
 * not stored, and changing the id changes them all. create() builds the concrete offer for a type,
 * and clone() relies on it together with encode() and decode().
 */
#include "logic/shop/LogicShopItemInfo.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferChest.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferPack.h"
#include "logic/shop/LogicShopItemInfoSpecialOfferStarterPack.h"
#include "codec/ByteStream.h"

LogicShopItemInfo::LogicShopItemInfo(int32_t id) : m_id(id), m_purchaseCount(0), m_extraInt(0) {}

LogicShopItemInfo::~LogicShopItemInfo() = default;

int32_t LogicShopItemInfo::getLimit() const
{
    return LogicStaticData::getShopItemLimit(m_id);
}

// The caller owns the returned object.
LogicJSONObject* LogicShopItemInfo::saveToJSON() const
{
    auto* object = new LogicJSONObject();
    saveBaseJSON(object);
    return object;
}

void LogicShopItemInfo::saveBaseJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "id", m_id);
    LogicJSONHelper::putInt(object, "cnt", m_purchaseCount);
    LogicJSONHelper::putInt(object, "eid", m_extraInt);
}

// Meant for keys an offer should have: a null object or missing key gives a warning and the
// default, and loading goes on. "eid" is read without it, so leaving that key out is silent.
int32_t LogicShopItemInfo::getRequiredInt(const LogicJSONObject* object, const char* key, int32_t defaultValue)
{
    if (object == nullptr || object->getJSONNumber(key) == nullptr) {
        Debugger::warning(String::format("shop offer: \"%s\" missing", key));
        return defaultValue;
    }
    return LogicJSONHelper::getInt(object, key, defaultValue);
}

void LogicShopItemInfo::loadFromJSON(const LogicJSONObject* object)
{
    // A missing id becomes -1, the same value reset() uses for no item.
    m_id = getRequiredInt(object, "id", -1);
    m_purchaseCount = getRequiredInt(object, "cnt", 0);
    m_extraInt = LogicJSONHelper::getInt(object, "eid", 0);
}

void LogicShopItemInfo::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_id);
    encoder.writeVInt(m_purchaseCount);
    encoder.writeVInt(m_extraInt);
}

// Reads in the order encode() writes; the error flag is checked once, after the last field, so on
// false the fields may hold partial data.
bool LogicShopItemInfo::decode(ByteStream& stream)
{
    m_id = stream.readVInt();
    m_purchaseCount = stream.readVInt();
    m_extraInt = stream.readVInt();
    return !stream.hasReadError();
}

void LogicShopItemInfo::reset()
{
    m_id = -1;
    m_purchaseCount = 0;
    m_extraInt = 0;
}

const String& LogicShopItemInfo::getProductName() const
{
    return LogicStaticData::getShopItemProductName(m_id);
}

// An offer counts as having a product when its name in the static data is not empty.
bool LogicShopItemInfo::hasProduct() const
{
    return getProductName().getByteLength() > 0;
}

int32_t LogicShopItemInfo::getElementCount() const
{
    return LogicStaticData::getShopItemElementCount(m_id);
}

// An element is found by the offer's id plus an index; getElementCount() tells how many the id
// has.
int32_t LogicShopItemInfo::getElementKind(int32_t element) const
{
    return LogicStaticData::getShopItemElementKind(m_id, element);
}

int32_t LogicShopItemInfo::getElementValue(int32_t element) const
{
    return LogicStaticData::getShopItemElementValue(m_id, element);
}

int32_t LogicShopItemInfo::getElementId(int32_t element) const
{
    return LogicStaticData::getShopItemElementId(m_id, element);
}

const String& LogicShopItemInfo::getElementProductName(int32_t element) const
{
    return LogicStaticData::getShopItemElementProductName(m_id, element);
}

// The caller owns the new offer. A new offer type needs its own case here, or clone() returns null
// for it.
LogicShopItemInfo* LogicShopItemInfo::create(int32_t type)
{
    switch (type) {
    case TYPE_SPECIAL_OFFER_CHEST:
        return new LogicShopItemInfoSpecialOfferChest();
    case TYPE_STARTER_PACK:
        return new LogicShopItemInfoSpecialOfferStarterPack();
    case TYPE_SPECIAL_OFFER_PACK:
        return new LogicShopItemInfoSpecialOfferPack();
    default:
        return nullptr;
    }
}

// Copies by writing the offer to a stream and reading it back into a new object of the same type,
// so a field left out of encode() or decode() is lost in the copy. The caller owns the result, and
// null means no offer, an unknown type or a failed read.
LogicShopItemInfo* LogicShopItemInfo::clone(const LogicShopItemInfo* offer)
{
    if (offer == nullptr) {
        return nullptr;
    }
    LogicShopItemInfo* copy = create(offer->getType());
    if (copy == nullptr) {
        return nullptr;
    }
    ByteStream stream(CLONE_STREAM_BYTES);
    offer->encode(stream);
    // Goes back to the start, so decode() reads the bytes just written and not what follows them.
    stream.resetOffset();
    if (!copy->decode(stream)) {
        // A partly read copy is deleted here because the caller gets no pointer to it.
        delete copy;
        return nullptr;
    }
    return copy;
}
