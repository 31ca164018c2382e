/*
 * Makes random but repeatable plays for one side. think() counts down a wait, picks a hand card,
 * builds an aim window and reports a card only if the match accepts that window. Each draw
 * advances the one seeded generator, so adding or reordering draws changes the battle a seed
 * gives.
 */
#include "battle/runner/RandomPlayer.h"

#include "battle/common/FixedConvert.h"
#include "battle/match/Match.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"

namespace kv {

RandomPlayer::RandomPlayer(int playerIndex, uint32_t seed) : AiPlayer(playerIndex)
{
    random.setSeed(seed);
}

void RandomPlayer::reset(Match&, int32_t)
{
    m_wait = 60;
}

void RandomPlayer::think(Match& match, AiDecision& decision, float)
{
    decision.kind = 0;
    if (--m_wait > 0) {
        return;
    }
    // The new wait is drawn before the card is checked, so an unaffordable card costs a full wait
    // instead of a retry next tick.
    m_wait = 30 + static_cast<int32_t>(random.rand(150));
    const MatchPlayer& me = match.players[side];
    const int32_t unit = me.deck.hand[random.rand(4)];
    if (unit < 0 || me.getManaState(unit, match.getBonusManaPerTick()) != 2) {
        return;
    }
    const int own = team();
    AimWindow w;
    w.anchorX = match.world != nullptr ? fixed(match.world->settings().getFloat(16 + own)) : 0;
    w.anchorY = fixed(BattleConfig::getSlingBottomY()) + 131072 + static_cast<int32_t>(random.rand(6 * 65536));
    const int32_t pull = 65536 + static_cast<int32_t>(random.rand(4 * 65536));
    const int32_t lift = static_cast<int32_t>(random.rand(4 * 65536)) - 2 * 65536;
    // The pull is mirrored: team 0 drags towards smaller x, the other team towards larger x.
    w.dragX = own == 0 ? w.anchorX - pull : w.anchorX + pull;
    w.dragY = w.anchorY - lift;
    if (!match.updateAimWindow(own, unit, w, 0)) {
        return;
    }
    decision.kind = AiDecision::CARD;
    decision.value = unit;
    decision.level = -1;
    decision.baseX = w.anchorX;
    decision.baseY = w.anchorY;
    decision.aimX = w.dragX;
    decision.aimY = w.dragY;
}

} // namespace kv
