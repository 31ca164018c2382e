/*
 * Saves, loads and streams an offer made of the shop item, one reward number and the shared card
 * part. Each form takes the item first, then the reward, then the card part. The stream holds bare
 * values without keys, so encode and decode must keep that same order.
 */
#include "logic/shop/LogicShopItemInfoSpecialOfferChest.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "codec/ByteStream.h"

LogicShopItemInfoSpecialOfferChest::LogicShopItemInfoSpecialOfferChest()
    : LogicShopItemInfoSpecialOfferChest(-1, -1, 0, 0)
{
}

// The reward is not a parameter: it stays -1 until setReward, loadFromJSON or decode fills it.
LogicShopItemInfoSpecialOfferChest::LogicShopItemInfoSpecialOfferChest(int32_t id, int32_t spellId, int32_t countMin,
                                                                       int32_t countMax)
    : LogicShopItemInfoSpellOffer(id, spellId, countMin, countMax), m_reward(-1)
{
}

LogicJSONObject* LogicShopItemInfoSpecialOfferChest::saveToJSON() const
{
    LogicJSONObject* object = LogicShopItemInfo::saveToJSON();
    LogicJSONHelper::putInt(object, "rwd", m_reward);
    saveSpellJSON(object);
    return object;
}

void LogicShopItemInfoSpecialOfferChest::loadFromJSON(const LogicJSONObject* object)
{
    LogicShopItemInfo::loadFromJSON(object);
    m_reward = getRequiredInt(object, "rwd", -1);
    loadSpellJSON(object);
}

void LogicShopItemInfoSpecialOfferChest::encode(ChecksumEncoder& encoder) const
{
    LogicShopItemInfo::encode(encoder);
    encoder.writeVInt(m_reward);
    encodeSpell(encoder);
}

bool LogicShopItemInfoSpecialOfferChest::decode(ByteStream& stream)
{
    LogicShopItemInfo::decode(stream);
    m_reward = stream.readVInt();
    // The result follows the stream's error flag, which decodeSpell also raises for a unit id out
    // of range.
    return decodeSpell(stream);
}

void LogicShopItemInfoSpecialOfferChest::reset()
{
    LogicShopItemInfoSpellOffer::reset();
    m_reward = -1;
}
