/*
 * Chooses cards for the shop in two ways. The cycle takes units from a shuffled queue, looked up
 * by rarity and refilled when it runs out, so a pick continues where the last one stopped. Offers
 * instead weigh each unit by deck use, card progress and requests, and draw one that is not in the
 * cycle. Both hold back units above the player's arena.
 */
#include "logic/shop/LogicGameShop.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicRandom.h"
#include "foundation/util/WrapInt.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "logic/shop/LogicShopHome.h"
#include "logic/shop/LogicShopItems.h"

namespace {

// Removes the first count entries.
void gameShopDropFirst(LogicIntArray& queue, int32_t count)
{
    if (count <= 0) {
        return;
    }
    // count must not exceed the queue's size; pickShopCycleSpell keeps to this by refilling once
    // every entry is taken.
    LogicIntArray rest(queue.size() - count);
    for (int32_t i = count; i < queue.size(); ++i) {
        rest.add(queue.get(i));
    }
    queue = rest;
}

} // namespace

int32_t LogicGameShop::getOfferRarityCount() const
{
    return LogicStaticData::RARITY_COUNT;
}

int32_t LogicGameShop::getOfferRarity(int32_t index) const
{
    return index;
}

// Puts each unit in twice and shuffles. The rarity is ignored, so the queue mixes rarities and
// pickShopCycleSpell filters them while taking.
void LogicGameShop::generateShopCycleQueue(LogicRandom& random, int32_t, LogicIntArray& queue)
{
    Debugger::doAssert(queue.size() == 0, "calling generateShopCycleQueue with a non empty list is not OK.");
    queue.clear();
    queue.ensureCapacity(2 * LogicStaticData::UNIT_COUNT);
    for (int32_t unit = 0; unit < LogicStaticData::UNIT_COUNT; ++unit) {
        const LogicUnitData* record = LogicStaticData::getUnit(unit);
        // Records the data does not define count, with level 0.
        const int32_t level = record != nullptr ? record->m_availableAtLevel : 0;
        if (level >= 0) {
            queue.add(unit);
            queue.add(unit);
        }
    }
    const int32_t length = queue.size();
    // Each position swaps with one drawn from the whole queue, so the shuffle takes exactly length
    // draws. Another number or order of draws would change the queue a seed gives.
    for (int32_t i = 0; i < length; ++i) {
        const int32_t j = drawIndex(random, length);
        const int32_t swapped = queue.get(i);
        queue.set(i, queue.get(j));
        queue.set(j, swapped);
    }
}

// Returns a unit or -1. Entries passed over leave the queue along with the chosen one, even when
// nothing is found.
int32_t LogicGameShop::pickShopCycleSpell(LogicShopHome* home, int32_t rarity, bool ownedOnly)
{
    if (home == nullptr || rarity < 0) {
        return -1;
    }
    if (const LogicClientAvatar* avatar = home->getAvatar(); avatar != nullptr) {
        Debugger::doAssert(rarity != LogicStaticData::getLegendaryRarity() ||
                               avatar->getScore() >= LogicStaticData::getShopLegendaryCardShopTrophyLimit(),
                           "Requesting legendaries without reaching legendary trophy limit");
    }
    // Seeded afresh on each call, so a refill does not depend on how many numbers earlier calls
    // drew.
    LogicRandom random(getShopSeed());
    LogicIntArray& queue = getShopCycleForRarity(rarity);
    // Entries are taken from the front; taken ones are dropped once at the
    // end rather than one by one.
    int32_t taken = 0;
    int32_t refills = 0;
    // Up to two available cards that are at max level, or have the cards for it, are passed over;
    // the third available card is taken whatever its state.
    int32_t skipsLeft = 2;
    int32_t result = -1;
    do {
        if (taken == queue.size()) {
            queue.clear();
            taken = 0;
            generateShopCycleQueue(random, rarity, queue);
            ++refills;
            if (queue.size() == 0) {
                // No unit record is available at all: nothing to take.
                break;
            }
        }
        const int32_t unit = queue.get(taken++);
        if (LogicStaticData::getUnitRarity(unit) != rarity || LogicStaticData::getUnit(unit) == nullptr ||
            !isSpellAvailable(home, unit, rarity, ownedOnly)) {
            // continue goes to the loop's condition, so MAX_QUEUE_REFILLS also ends the search
            // when no unit fits.
            continue;
        }
        --skipsLeft;
        const LogicSpell* owned = home->findOwnedSpell(unit);
        if (skipsLeft < 0 || owned == nullptr || (!owned->isMaxLevel() && !owned->hasCardsForMaxLevel())) {
            result = unit;
            break;
        }
    } while (refills <= MAX_QUEUE_REFILLS);
    gameShopDropFirst(queue, taken);
    return result;
}

bool LogicGameShop::isSpellAvailable(LogicShopHome* home, int32_t unit, int32_t rarity, bool ownedOnly)
{
    const LogicUnitData* record = LogicStaticData::getUnit(unit);
    if (home == nullptr || record == nullptr || rarity < 0 || record->m_availableAtLevel < 0 || !record->isPresent()) {
        return false;
    }
    const LogicClientAvatar* avatar = home->getAvatar();
    if (avatar == nullptr || record->m_rarity != rarity || record->m_availableAtLevel > avatar->getArena()) {
        return false;
    }
    // pickShopCycleSpell asserts this limit; here it makes the unit unavailable.
    if (rarity == LogicStaticData::getLegendaryRarity() &&
        avatar->getScore() < LogicStaticData::getShopLegendaryCardShopTrophyLimit()) {
        return false;
    }
    return !ownedOnly || home->ownsSpell(unit);
}

bool LogicGameShop::isInCycle(int32_t unit) const
{
    const LogicShopItems& items = getCycleItems();
    for (int32_t i = 0; i < items.size(); ++i) {
        const LogicShopCycleItem* item = items.get(i);
        if (item->getShopItemType() == LogicShopCycleItem::TYPE_SPELL &&
            static_cast<const LogicShopCycleItem_Spell*>(item)->getSpell() == unit) {
            return true;
        }
        if (item->getShopItemType() == LogicShopCycleItem::TYPE_EPIC_DAY_GIFT &&
            static_cast<const LogicShopCycleItem_EpicDayGift*>(item)->getSpell() == unit) {
            return true;
        }
    }
    return false;
}

// Returns a new LogicSpell that nothing here keeps, so it passes to the caller, or null when no
// unit fits.
LogicSpell* LogicGameShop::pickOfferSpell(LogicShopHome* home, LogicClientAvatar* avatar, LogicRandom* random,
                                          int32_t rarity)
{
    if (avatar == nullptr || random == nullptr) {
        return nullptr;
    }
    const int32_t arena = avatar->getArena();
    LogicIntArray weighted;
    LogicIntArray fallback;
    for (int32_t unit = 0; unit < LogicStaticData::UNIT_COUNT; ++unit) {
        const LogicUnitData* record = LogicStaticData::getUnit(unit);
        if (record == nullptr || !record->isPresent() || record->m_availableAtLevel < 0 ||
            record->m_availableAtLevel > arena || record->m_rarity != rarity || isInCycle(unit)) {
            continue;
        }
        const LogicSpell* inDeck = nullptr;
        const LogicSpell* spell = nullptr;
        if (home != nullptr) {
            inDeck = home->hasSpellInDeck(unit) ? home->findOwnedSpell(unit) : nullptr;
            spell = home->findOwnedSpell(unit);
        }
        int32_t weight = 0;
        if (spell == nullptr) {
            // A card of the current arena is left for the arena's own chests.
            if (record->m_availableAtLevel >= arena) {
                continue;
            }
            // A card the player lacks gets 2 entries and no place in the fallback. Without a home,
            // every card counts as lacking.
            weight = 2;
        } else {
            if (spell->hasCardsForMaxLevel()) {
                continue;
            }
            const int32_t have = spell->getCount();
            const int32_t need = spell->getUpgradeCost();
            // Cards ready to upgrade are offered only when nothing has weight. The test also keeps
            // a zero need out of the division below.
            if (need <= 0 || have >= need) {
                fallback.add(unit);
                continue;
            }
            // True from half of the needed cards: 10 of 20 gives 100 - 50 = 50, while 9 of 20
            // gives 55.
            const bool half = 100 - WrapInt::mul(have, 100) / need <= 50;
            int32_t requests = 0;
            // home cannot be null here, as spell was found through it.
            for (int32_t i = 0; i < home->getRequestHistoryCount(); ++i) {
                requests += home->getRequestHistoryItem(i) == unit ? 1 : 0;
            }
            const bool deck = inDeck != nullptr;
            // A deck card at 10 of 20 weighs 1 + 2 + 1 = 4 with one request and 6 with two. A card
            // outside the deck, below half and with fewer than two requests weighs 0 and stays in
            // the fallback alone.
            weight = (half && deck && requests > 0 ? 1 : 0) + (deck && half ? 2 : 0) + (deck ? 1 : 0) +
                     (!deck && half ? 1 : 0) + (requests >= 2 ? 2 : 0);
            fallback.add(unit);
        }
        // One entry per point of weight, so a weight of 4 fills four places in the list drawn
        // from.
        for (int32_t i = 0; i < weight; ++i) {
            weighted.add(unit);
        }
    }
    const LogicIntArray& list = weighted.size() > 0 ? weighted : fallback;
    if (list.size() == 0) {
        return nullptr;
    }
    auto* spell = new LogicSpell();
    spell->setDataId(list.get(drawIndex(*random, list.size())));
    return spell;
}
