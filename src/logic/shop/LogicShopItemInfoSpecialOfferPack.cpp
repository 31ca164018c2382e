/*
 * Saves, loads and streams an offer that holds nothing beyond the shop item and the shared card
 * part. The spell offer class provides the card part only as helpers, so each override has to call
 * both halves itself. The item goes first, and decode must read in the order encode writes.
 */
#include "logic/shop/LogicShopItemInfoSpecialOfferPack.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "codec/ByteStream.h"

// An empty offer has id -1, no unit and a count range of 0 to 0.
LogicShopItemInfoSpecialOfferPack::LogicShopItemInfoSpecialOfferPack() : LogicShopItemInfoSpecialOfferPack(-1, -1, 0, 0)
{
}

LogicShopItemInfoSpecialOfferPack::LogicShopItemInfoSpecialOfferPack(int32_t id, int32_t spellId, int32_t countMin,
                                                                     int32_t countMax)
    : LogicShopItemInfoSpellOffer(id, spellId, countMin, countMax)
{
}

LogicJSONObject* LogicShopItemInfoSpecialOfferPack::saveToJSON() const
{
    LogicJSONObject* object = LogicShopItemInfo::saveToJSON();
    saveSpellJSON(object);
    return object;
}

void LogicShopItemInfoSpecialOfferPack::loadFromJSON(const LogicJSONObject* object)
{
    LogicShopItemInfo::loadFromJSON(object);
    loadSpellJSON(object);
}

void LogicShopItemInfoSpecialOfferPack::encode(ChecksumEncoder& encoder) const
{
    LogicShopItemInfo::encode(encoder);
    encodeSpell(encoder);
}

bool LogicShopItemInfoSpecialOfferPack::decode(ByteStream& stream)
{
    LogicShopItemInfo::decode(stream);
    return decodeSpell(stream);
}
