/*
 * Answers which cards the player holds, using the deck and collection that the home supplies;
 * either may be null and then counts as empty.
 */
#include "logic/shop/LogicShopHome.h"

#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"

LogicSpell* LogicShopHome::findOwnedSpell(int32_t unit) const
{
    // Unit -1 means none, so it is never looked up and counts as not owned.
    if (unit < 0) {
        return nullptr;
    }
    if (LogicSpellDeck* deck = getSpellDeck(); deck != nullptr) {
        if (LogicSpell* spell = deck->getSpellByData(unit); spell != nullptr) {
            return spell;
        }
    }
    LogicSpellCollection* collection = getSpellCollection();
    return collection != nullptr ? collection->getSpellByData(unit) : nullptr;
}

bool LogicShopHome::hasSpellInDeck(int32_t unit) const
{
    LogicSpellDeck* deck = getSpellDeck();
    return unit >= 0 && deck != nullptr && deck->getSpellByData(unit) != nullptr;
}
