/*
 * Sorts the card units available at a given level into one list per rarity and draws from those
 * lists. The lists hold card data ids, not cards, so a caller builds the card itself. create fills
 * them once, and the other methods only read.
 */
#include "logic/cards/LogicSpellSet.h"

#include "foundation/data/tables/LogicRarityData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicMersenneTwister.h"

LogicSpellSet* LogicSpellSet::create(int32_t level)
{
    LogicSpellSet* set = new LogicSpellSet();
    for (int32_t index = 0; index < LogicUnitData::UNIT_COUNT; ++index) {
        const LogicUnitData* unit = LogicStaticData::getUnit(index);
        // The rarity range is checked here because it becomes the array index below. For level 3,
        // a unit available at level 4 is left out.
        if (unit == nullptr || !unit->isCard() || unit->m_availableAtLevel < 0 || unit->m_availableAtLevel > level ||
            unit->m_rarity < 0 || unit->m_rarity >= RARITY_COUNT) {
            continue;
        }
        set->m_spells[unit->m_rarity].add(unit->m_cardDataId);
    }
    return set;
}

int32_t LogicSpellSet::getRandomSpell(LogicMersenneTwister& random, const LogicRarityData& rarity) const
{
    const LogicArrayList<int32_t>& spells = getSpells(rarity.m_index);
    // Returning before rand leaves the generator's sequence where it was.
    if (spells.size() == 0) {
        Debugger::warning(String("LogicSpellSet::getRandomSpell() - No spell found for rarity: ", rarity.m_name));
        return -1;
    }
    // The one word whose absolute value stays negative would index before the
    // list; folding it keeps the pick inside.
    int32_t index = random.rand(spells.size());
    index = index < 0 ? -index : index;
    return spells.get(index);
}

const LogicArrayList<int32_t>& LogicSpellSet::getSpells(int32_t rarity) const
{
    // A static empty list lets the method return a reference even for a bad rarity.
    static const LogicArrayList<int32_t> none;
    return rarity >= 0 && rarity < RARITY_COUNT ? m_spells[rarity] : none;
}
