#include "app/fight/AutoPlay.h"

#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "battle/match/MatchPlayer.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"

namespace kv {

namespace {

bool g_autoPlayEnabled = false;
// A touch id no mouse or finger uses.
constexpr int32_t kAutoPlayTouch = 9;

}  // namespace

void AutoPlay::reset()
{
    m_step = 0;
    m_waitUntilTick = 0;
    m_lastPlayTick = -1000000;
}

void AutoPlay::frame(StateProtoFootball& screen)
{
    Match* m = battleRunner().currentMatch();
    MatchPlayer* own = screen.getLocalMatchPlayer();
    if (m == nullptr || own == nullptr) {
        return;
    }
    if (m->state != Match::RUNNING) {
        m_step = 0;
        return;
    }
    if (m->tick < m_waitUntilTick) {
        return;
    }
    const float w = f::g_screenMetrics.pixelWidthF;
    const float h = f::g_screenMetrics.pixelHeightF;
    // Our half of the field is the left one (the screen mirrors a right-side
    // player); the drag goes forward and a little up.
    const int32_t fromX = static_cast<int32_t>(w * 0.22f);
    const int32_t fromY = static_cast<int32_t>(h * 0.62f);
    const int32_t toX = static_cast<int32_t>(w * 0.34f);
    const int32_t toY = static_cast<int32_t>(h * 0.48f);
    switch (m_step) {
        case 0: {
            if (m->tick - m_lastPlayTick < TicksBetweenPlays) {
                return;
            }
            // The next hand slot whose card we can pay for now.
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t slot = (m_nextSlot + k) % 4;
                const int32_t card = own->deck.hand[slot];
                if (card >= 0 && own->mana >= MatchPlayer::unitManaCost(card)) {
                    screen.selectCardSlot(slot);
                    m_nextSlot = (slot + 1) % 4;
                    m_step = 1;
                    m_waitUntilTick = m->tick + GestureTicks;
                    return;
                }
            }
            return;
        }
        case 1:
            screen.touchDown(kAutoPlayTouch, fromX, fromY, 1.0f);
            m_step = 2;
            m_waitUntilTick = m->tick + GestureTicks;
            return;
        case 2:
            screen.touchMove(kAutoPlayTouch, toX, toY, toX - fromX, toY - fromY, 1.0f);
            m_step = 3;
            m_waitUntilTick = m->tick + GestureTicks;
            return;
        default:
            screen.touchUp(kAutoPlayTouch, toX, toY);
            m_lastPlayTick = m->tick;
            ++m_plays;
            m_step = 0;
            return;
    }
}

void setAutoPlayEnabled(bool enabled)
{
    g_autoPlayEnabled = enabled;
    autoPlay().reset();
}

bool autoPlayEnabled() { return g_autoPlayEnabled; }

AutoPlay& autoPlay()
{
    static AutoPlay player;
    return player;
}

void autoPlayFrame()
{
    if (!g_autoPlayEnabled || f::StateMachine::topStateId() != StateProtoFootball::Id ||
        f::StateMachine::isTransitioning()) {
        return;
    }
    if (auto* screen = dynamic_cast<StateProtoFootball*>(f::StateMachine::topState())) {
        autoPlay().frame(*screen);
    }
}

}  // namespace kv
