/*
 * Declares the offer kind of type 7, which has no field of its own. The inherited reset() is
 * enough, since it already clears the item and the card part.
 */
#pragma once

#include "logic/shop/LogicShopItemInfoSpellOffer.h"

class LogicShopItemInfoSpecialOfferPack : public LogicShopItemInfoSpellOffer {
public:
    LogicShopItemInfoSpecialOfferPack();
    LogicShopItemInfoSpecialOfferPack(int32_t id, int32_t spellId, int32_t countMin, int32_t countMax);

    int32_t getType() const override { return TYPE_SPECIAL_OFFER_PACK; }
    LogicJSONObject* saveToJSON() const override;
    void loadFromJSON(const LogicJSONObject* object) override;
    void encode(ChecksumEncoder& encoder) const override;
    bool decode(ByteStream& stream) override;
};
