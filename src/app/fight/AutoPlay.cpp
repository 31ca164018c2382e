#include "app/fight/AutoPlay.h"

#include "app/fight/StateProtoFootball.h"

#include <algorithm>
#include <cmath>

#include "battle/ai/AiPlayerDefault.h"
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

AutoPlay::AutoPlay() = default;
AutoPlay::~AutoPlay() = default;

bool AutoPlay::gestureFor(const StateProtoFootball& screen, const Match& m, int32_t unit, const int32_t window[4],
                          int32_t from[2], int32_t to[2])
{
    // The AI pulls from the sling, often far past any window: the same
    // launch comes from the shortest pull along its line, begun on our half
    // of the field where a finger would start.
    const float w = f::g_screenMetrics.pixelWidthF;
    const float h = f::g_screenMetrics.pixelHeightF;
    from[0] = static_cast<int32_t>(w * 0.22f);
    from[1] = static_cast<int32_t>(h * 0.55f);
    float anchor[3];
    screen.groundPoint(from[0], from[1], anchor);
    const int32_t side = m.localPlayer & 1;
    const SlingLaunch wanted = m.computeLaunch(side, unit, AimWindow{window[0], window[1], window[2], window[3]});
    constexpr float kOne = 65536.0f;
    const float pullX = static_cast<float>(window[2] - window[0]) / kOne;
    const float pullY = static_cast<float>(window[3] - window[1]) / kOne;
    const auto windowAt = [&](float k) {
        return AimWindow{static_cast<int32_t>(std::lround(anchor[0] * kOne)),
                         static_cast<int32_t>(std::lround(anchor[1] * kOne)),
                         static_cast<int32_t>(std::lround((anchor[0] + k * pullX) * kOne)),
                         static_cast<int32_t>(std::lround((anchor[1] + k * pullY) * kOne))};
    };
    // Within a hundredth of a unit a second of the launch asked for.
    const auto same = [&](float k) {
        const SlingLaunch l = m.computeLaunch(side, unit, windowAt(k));
        return std::abs(l.velX - wanted.velX) < 655 && std::abs(l.velY - wanted.velY) < 655;
    };
    if (!wanted.valid || !same(1.0f)) {
        return false;
    }
    float lo = 0.0f;
    float hi = 1.0f;
    for (int i = 0; i < 24; ++i) {
        const float mid = 0.5f * (lo + hi);
        (same(mid) ? hi : lo) = mid;
    }
    const AimWindow pull = windowAt(hi);
    if (!screen.screenPointAt(static_cast<float>(pull.dragX) / kOne, static_cast<float>(pull.dragY) / kOne, to)) {
        return false;
    }
    // The drag ends where the battle screen still takes touches.
    const float x = static_cast<float>(to[0]);
    const float y = static_cast<float>(to[1]);
    return x >= w * 0.03f && x <= 0.79f * w && y >= h * 0.04f && y <= 0.93f * h;
}

void AutoPlay::reset()
{
    m_brain.reset();
    m_brainTick = -1;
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
    switch (m_step) {
        case 0: {
            if (m->tick - m_lastPlayTick < TicksBetweenPlays) {
                return;
            }
            // Its own AI, not the battle's adviser (seeded from the clock):
            // seeded from the battle, a seed plays the same every run.
            const int32_t side = m->localPlayer & 1;
            if (!m_brain || m->tick < m_brainTick || m->seed != m_brainSeed) {
                m_brainSeed = m->seed;
                m_brain = std::make_unique<AiPlayerDefault>(*m, side, 0u, -1);
                m_brain->random.setSeed(m->seed * 31u + static_cast<uint32_t>(side) + 1u);
            }
            if (m->tick == m_brainTick) {
                return;
            }
            m_brainTick = m->tick;
            // Not live: it only says what it would play, the battle is left
            // as it is (the play goes through the screen's input).
            AiDecision decision;
            decision.live = false;
            m_brain->decide(*m, decision);
            if ((decision.kind != AiDecision::CARD && decision.kind != AiDecision::HAND_CARD) ||
                own->mana < MatchPlayer::unitManaCost(decision.value)) {
                return;
            }
            const int32_t* hand = own->deck.hand;
            const int32_t* found = std::find(hand, hand + 4, decision.value);
            const int32_t window[4] = {decision.baseX, decision.baseY, decision.aimX, decision.aimY};
            if (found == hand + 4 || !gestureFor(screen, *m, decision.value, window, m_from, m_to)) {
                return;
            }
            screen.selectCardSlot(static_cast<int32_t>(found - hand));
            m_step = 1;
            m_waitUntilTick = m->tick + GestureTicks;
            return;
        }
        case 1:
            screen.touchDown(kAutoPlayTouch, m_from[0], m_from[1], 1.0f);
            m_step = 2;
            m_waitUntilTick = m->tick + GestureTicks;
            return;
        case 2:
            screen.touchMove(kAutoPlayTouch, m_to[0], m_to[1], m_to[0] - m_from[0], m_to[1] - m_from[1], 1.0f);
            m_step = 3;
            m_waitUntilTick = m->tick + GestureTicks;
            return;
        default:
            screen.touchUp(kAutoPlayTouch, m_to[0], m_to[1]);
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
