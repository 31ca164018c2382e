/*
 * Declares the offer kind of type 2: the shared card part plus one reward number. The number is -1
 * while nothing has been set, and it is saved, streamed and reset together with the rest.
 */
#pragma once

#include "logic/shop/LogicShopItemInfoSpellOffer.h"

class LogicShopItemInfoSpecialOfferChest : public LogicShopItemInfoSpellOffer {
public:
    LogicShopItemInfoSpecialOfferChest();
    LogicShopItemInfoSpecialOfferChest(int32_t id, int32_t spellId, int32_t countMin, int32_t countMax);

    int32_t getType() const override { return TYPE_SPECIAL_OFFER_CHEST; }
    LogicJSONObject* saveToJSON() const override;
    void loadFromJSON(const LogicJSONObject* object) override;
    void encode(ChecksumEncoder& encoder) const override;
    bool decode(ByteStream& stream) override;
    void reset() override;

    int32_t getReward() const { return m_reward; }
    void setReward(int32_t reward) { m_reward = reward; }

private:
    int32_t m_reward;
};
