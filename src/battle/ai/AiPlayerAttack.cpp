/*
 * A timer-driven opponent: think first handles plans that have come due, then counts ticks until
 * planPeriod is reached, draws one of the first four hand cards and plans it against the first
 * occupied zone. Both the wait and the plan's delay shrink as paceStep grows with the player's
 * rating. The census must be filled by scanBoard before the zone loop reads it.
 */
#include "battle/ai/AiPlayerAttack.h"

#include "battle/match/Match.h"
#include "foundation/util/WrapInt.h"

#include <cmath>

namespace kv {

AiPlayerAttack::AiPlayerAttack(int playerSide, int32_t difficulty, uint32_t seed, int32_t aiKind) : AiPlayer(playerSide)
{
    attackMode = difficulty;
    kind = aiKind;
    random.setSeed(seed);
}

void AiPlayerAttack::reset(Match&, int32_t)
{
    mode = 7;
    deckChoice = 2;
}

int32_t AiPlayerAttack::paceStep(int32_t rating)
{
    const int32_t above = std::max<int32_t>(0, WrapInt::sub(rating, 100));
    const int32_t product = WrapInt::mul(above, 200);
    // A product past the 32-bit range stands for a rating far above the top.
    if (product < 0) {
        return 1000;
    }
    // Rating 1350 gives 1250 * 200 = 250000 and so step 500: a quarter of the rating span already
    // buys half the pace.
    const float root = std::sqrt(static_cast<float>(product));
    return root > 1000.0f ? 1000 : static_cast<int32_t>(root);
}

int32_t AiPlayerAttack::planPeriod(int32_t rating, int32_t difficulty)
{
    // Step 500 gives 480 - 165 = 315 ticks; difficulty 1 takes off 78 and leaves 237, difficulty 2
    // takes off 157 and leaves 158.
    const int32_t period = 480 - paceStep(rating) * 330 / 1000;
    const int32_t reduction = difficulty == 1 ? period / 4 : (difficulty == 2 ? period / 2 : 0);
    return period - reduction;
}

void AiPlayerAttack::think(Match& match, AiDecision& decision, float)
{
    const MatchPlayer& player = match.players[side];
    const int32_t e = paceStep(player.rating);
    decision.live = true;
    runPlannedPlays(match, decision);
    if (ticksSincePlan < planPeriod(player.rating, attackMode) || standingKeyObjects(match) == 0) {
        ticksSincePlan = WrapInt::add(ticksSincePlan, 1);
        return;
    }
    const int32_t choices = std::min<int32_t>(player.deck.count, 4);
    const uint32_t pick = random.rand(choices);
    // An empty deck still takes its draw, so the sequence stays the same.
    if (choices <= 0) {
        return;
    }
    const int32_t unit = player.deck.hand[pick];
    if (unit < 0) {
        return;
    }
    handSlot = player.deck.findVisibleHandSlot(unit);
    if (handSlot < 0) {
        return;
    }
    scanBoard(match);
    // Step 0 plans 120 ticks ahead, step 500 plans 60, and step 1000 makes the play due at once.
    const int32_t due = WrapInt::sub(WrapInt::add(match.tick, 120), e * 12 / 100);
    // The lowest occupied zone wins and zone 9 is not looked at. Census record 0 is the whole
    // field, hence 1 + zone.
    for (int zone = 0; zone < 9; ++zone) {
        bool occupied = false;
        for (int32_t u = 0; u < UNIT_TYPES && !occupied; ++u) {
            occupied = censusCount(1 + zone, ENEMY, u) != 0 || censusCount(1 + zone, NEUTRAL, u) != 0;
        }
        if (!occupied) {
            continue;
        }
        static constexpr int32_t kAttackPlacement[9] = {3, 5, 4, 2, 6, 6, 6, 6, 1};
        static constexpr float kAttackAim[9][2] = {{10.0f, 4.0f}, {10.0f, 4.0f}, {10.0f, 4.0f},
                                                  {10.0f, 4.0f}, {7.0f, 2.42f}, {7.0f, 2.42f},
                                                  {5.0f, 2.6f},  {5.0f, 3.2f},  {10.0f, 4.0f}};
        const int32_t level = zone >= 4 && zone <= 7 ? 127 : -1;
        planPlay(match, due, unit, kAttackPlacement[zone], true, level, kAttackAim[zone][0], kAttackAim[zone][1]);
        return;
    }
}

} // namespace kv
