#pragma once

#include "logic/shop/LogicShop.h"

// The shop of the client home: one shuffled unit queue per rarity from which
// card items take their unit, and the weighted card pick of special offers.
class LogicGameShop : public LogicShop {
public:
    // Tries before a card pick gives up: six refills of its queue.
    static constexpr int32_t MAX_QUEUE_REFILLS = 5;

    int32_t getOfferRarityCount() const override;
    int32_t getOfferRarity(int32_t index) const override;
    // Every unit whose "AvailableAtLevel" is 0 or more, twice, shuffled; the
    // rarity does not narrow it.
    void generateShopCycleQueue(LogicRandom& random, int32_t rarity, LogicIntArray& queue) override;
    int32_t pickShopCycleSpell(LogicShopHome* home, int32_t rarity, bool ownedOnly) override;
    LogicSpell* pickOfferSpell(LogicShopHome* home, LogicClientAvatar* avatar, LogicRandom* random,
                               int32_t rarity) override;

    // Whether the unit may appear as a card of the rarity for the home.
    static bool isSpellAvailable(LogicShopHome* home, int32_t unit, int32_t rarity, bool ownedOnly);

private:
    // Whether the unit is the card of a card item of today's cycle.
    bool isInCycle(int32_t unit) const;
};
