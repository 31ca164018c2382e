/*
 * An opponent that waits for waitTicks to pass, draws a card from the whole deck and, if that card
 * is visible in the hand, plans it at the first zone holding a target unit. Its mana sets both the
 * wait and the plan's delay through AiPlayerAttack::paceStep. Zone tests read the census, so think
 * calls scanBoard before them.
 */
#include "battle/ai/AiPlayerBlastBomber.h"

#include "battle/ai/AiPlayerAttack.h"
#include "battle/match/Match.h"
#include "foundation/util/WrapInt.h"

namespace kv {

namespace {

// Order does not matter here: zoneHasTargets asks whether at least one of these types is counted.
constexpr int32_t BOMBER_TARGETS[] = {19, 59, 8, 25, 55, 44, 15, 31, 50};

struct BomberAim {
    int32_t placement;
    int32_t level;
    float x;
    float y;
};

// By the first zone (0..8) that holds targets; zones 4 and 5 aim higher at unit 55.
constexpr BomberAim BOMBER_AIMS[9] = {{3, -1, 10.0f, 4.0f},  {5, -1, 10.0f, 4.0f},  {4, -1, 10.0f, 4.0f},
                                      {2, -1, 10.0f, 4.0f},  {6, 127, 7.0f, 2.42f}, {6, 127, 7.0f, 2.42f},
                                      {6, 127, 5.0f, 2.6f},  {6, 127, 5.0f, 3.2f},  {1, -1, 10.0f, 4.0f}};

} // namespace

AiPlayerBlastBomber::AiPlayerBlastBomber(int playerSide, int32_t difficulty, uint32_t seed, int32_t aiKind)
    : AiPlayer(playerSide)
{
    attackMode = difficulty;
    kind = aiKind;
    random.setSeed(seed);
}

void AiPlayerBlastBomber::reset(Match&, int32_t)
{
    handSlot = -1;
    mode = 7;
    deckChoice = 2;
}

int32_t AiPlayerBlastBomber::waitTicks(int32_t mana, int32_t difficulty)
{
    // Mana takes the place of a rating: 1350 gives step 500, so the default wait drops from 480 to
    // 480 - 195 = 285 ticks.
    const int32_t e = AiPlayerAttack::paceStep(mana);
    const int32_t wait = difficulty == 1 ? 450 : (difficulty == 2 ? 420 : 480);
    return wait - 390 * e / 1000;
}

bool AiPlayerBlastBomber::zoneHasTargets(int zone) const
{
    for (const int32_t unit : BOMBER_TARGETS) {
        if (censusCount(1 + zone, ENEMY, unit) != 0 || censusCount(1 + zone, NEUTRAL, unit) != 0) {
            return true;
        }
    }
    return false;
}

void AiPlayerBlastBomber::think(Match& match, AiDecision& decision, float)
{
    decision.live = true;
    const MatchPlayer& player = match.players[side & 3];
    const int32_t e = AiPlayerAttack::paceStep(player.mana);
    runPlannedPlays(match, decision);
    if (ticksSincePlan < waitTicks(player.mana, attackMode) || standingKeyObjects(match) == 0) {
        ticksSincePlan = WrapInt::add(ticksSincePlan, 1);
        return;
    }
    const int32_t n = player.deck.count;
    const uint32_t index = random.rand(n);
    // An empty deck still takes its draw, so the sequence stays the server's.
    if (n <= 0 || n > MatchDeck::CARD_COUNT) {
        return;
    }
    // The draw covers the deck, not the hand, so the card may not be playable yet. These returns
    // leave ticksSincePlan alone, and the next tick can draw again.
    const int32_t card = player.deck.cards[index].unit;
    if (card < 0) {
        return;
    }
    scanBoard(match);
    if (card == 11 && !hasEnemyOnField()) {
        return;
    }
    const int slot = player.deck.findVisibleHandSlot(card);
    handSlot = slot;
    if (slot < 0) {
        return;
    }
    // Step 0 makes the play due in 120 ticks, step 1000 on the current tick.
    const int32_t due = WrapInt::add(match.tick, 120 - 12 * e / 100);
    for (int zone = 0; zone < 9; ++zone) {
        if (!zoneHasTargets(zone)) {
            continue;
        }
        // A copy, because the aim height may be changed for this one play.
        BomberAim aim = BOMBER_AIMS[zone];
        if ((zone == 4 || zone == 5) &&
            (censusCount(1 + zone, ENEMY, 55) != 0 || censusCount(1 + zone, NEUTRAL, 55) != 0)) {
            aim.y = 2.74f;
        }
        planPlay(match, due, card, aim.placement, true, aim.level, aim.x, aim.y);
        runPlannedPlays(match, decision);
        return;
    }
    runPlannedPlays(match, decision);
}

} // namespace kv
