/*
 * Does the mana arithmetic of one player and looks up the levels of the deck's cards. Costs are
 * whole multiples of the mana slot, and additions wrap instead of overflowing.
 */
#include "battle/match/MatchPlayer.h"

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/util/WrapInt.h"

namespace kv {

int32_t MatchPlayer::manaSlot()
{
    return WrapInt::divide(BattleConfig::getManaTotal(), BattleConfig::getManaSlots());
}

int32_t MatchPlayer::unitManaCost(int32_t unit)
{
    return WrapInt::mul(BattleConfig::getUnit(unit).m_manaCostSlots, manaSlot());
}

// Clears the hand and commitment but keeps the deck's cards and the level.
void MatchPlayer::reset(int32_t playerIndex)
{
    deck.clearHand();
    manaCommitted = 0;
    mana = WrapInt::mul(manaSlot(), BattleConfig::getManaInitiallyFilledSlots());
    index = playerIndex;
}

void MatchPlayer::addTickMana(int32_t perTick, int32_t bonus)
{
    if (mana < BattleConfig::getManaTotal()) {
        mana = WrapInt::add(WrapInt::add(mana, perTick), bonus);
    }
}

bool MatchPlayer::hasManaFor(int32_t amount) const
{
    return static_cast<int64_t>(mana) + manaCommitted >= amount;
}

int MatchPlayer::getManaState(int32_t unit, int32_t bonus) const
{
    const int32_t cost = unitManaCost(unit);
    if (mana >= cost) {
        return 2;
    }
    const int32_t addPerTick = BattleConfig::getManaAddPerTick();
    // A zero rate would divide by zero; such a rule set gains nothing extra.
    const int32_t rate = addPerTick != 0 ? WrapInt::divide(WrapInt::add(addPerTick, bonus), addPerTick) : 1;
    // Integer arithmetic: with a slot of 100, 10 mana per tick and a bonus of 10, the rate is 2. A
    // cost of 300 then counts as nearly playable from 300 - 50 * 2 = 200.
    const int32_t nearly = WrapInt::sub(cost, WrapInt::mul(manaSlot() / 2, rate));
    return mana >= nearly ? 1 : 0;
}

int32_t MatchPlayer::getCardLevel(int32_t unit) const
{
    const int32_t lookup = unit == 15 ? 10 : (unit == 31 ? 30 : unit);
    const MatchDeck::Card* card = deck.findCard(lookup);
    return card != nullptr ? card->level : 0;
}

} // namespace kv
