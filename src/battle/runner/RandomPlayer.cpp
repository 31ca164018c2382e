#include "battle/runner/RandomPlayer.h"

#include "battle/common/FixedConvert.h"
#include "battle/match/Match.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"

namespace kv {

RandomPlayer::RandomPlayer(int playerIndex, uint32_t seed) : AiPlayer(playerIndex, 0, 0, seed, -1) {}

void RandomPlayer::think(Match& match, AiDecision& decision, float)
{
    decision.kind = 0;
    ++m_thinkCount;
    if (--m_wait > 0) {
        return;
    }
    m_wait = 30 + static_cast<int32_t>(m_random.rand(150));
    const MatchPlayer& me = match.players[m_playerIndex];
    const int32_t unit = me.deck.hand[m_random.rand(4)];
    if (unit < 0 || me.getManaState(unit, match.getBonusManaPerTick()) != 2) {
        return;
    }
    const int side = m_playerIndex & 1;
    AimWindow w;
    w.anchorX = match.world != nullptr ? fixed(match.world->settings().getFloat(16 + side)) : 0;
    w.anchorY = fixed(BattleConfig::getSlingBottomY()) + 131072 + static_cast<int32_t>(m_random.rand(6 * 65536));
    const int32_t pull = 65536 + static_cast<int32_t>(m_random.rand(4 * 65536));
    const int32_t lift = static_cast<int32_t>(m_random.rand(4 * 65536)) - 2 * 65536;
    w.dragX = side == 0 ? w.anchorX - pull : w.anchorX + pull;
    w.dragY = w.anchorY - lift;
    if (!match.updateAimWindow(side, unit, w, 0)) {
        return;
    }
    decision.kind = 1;
    decision.values[0] = unit;
    decision.values[1] = -1;
    decision.values[2] = w.anchorX;
    decision.values[3] = w.anchorY;
    decision.values[4] = w.dragX;
    decision.values[5] = w.dragY;
}

} // namespace kv
