#include "app/fight/AutoPlay.h"

#include "app/fight/StateProtoFootball.h"
#include "app/server/ClientLogicHookTarget.h"
#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerDefault.h"
#include "battle/match/Match.h"
#include "battle/match/MatchPlayer.h"
#include "battle/runner/BattleRunner.h"
#include "engine/ui/state/StateMachine.h"

namespace kv {

namespace {

bool g_autoPlayEnabled = false;
// A touch id no mouse or finger uses.
constexpr int32_t kAutoPlayTouch = 9;
// The local battles' frames step several ticks at times: the last one seen.
int32_t g_lastFrameTick = -1;

// The pace the built-in opponent keeps against an experienced player
// (its opponent's rating value): a person plays briskly.
constexpr int32_t kBriskPaceRating = 1000;

StateProtoFootball* topBattleScreen()
{
    if (f::StateMachine::topStateId() != StateProtoFootball::Id || f::StateMachine::isTransitioning()) {
        return nullptr;
    }
    return dynamic_cast<StateProtoFootball*>(f::StateMachine::topState());
}

}  // namespace

AutoPlay::AutoPlay() = default;
AutoPlay::~AutoPlay() = default;

void AutoPlay::reset()
{
    m_adviser.reset();
    m_match = nullptr;
    m_player = -1;
}

void AutoPlay::tick(StateProtoFootball& screen, Match& m)
{
    const int32_t player = m.localPlayer;
    if (player < 0 || player >= Match::MAX_PLAYERS) {
        return;
    }
    // One adviser a battle, seeded as the server seeds its own players.
    if (m_adviser == nullptr || m_match != &m || m_seed != m.seed || m_player != player) {
        const uint32_t seed = m.seed * 31u + static_cast<uint32_t>(player) + 1u;
        auto adviser = std::make_unique<AiPlayerDefault>(m, player, seed, -1);
        adviser->random.setSeed(seed);
        adviser->mode = 7;
        adviser->paceRating = kBriskPaceRating;
        adviser->adviseOnly = true;
        m_adviser = std::move(adviser);
        m_match = &m;
        m_seed = m.seed;
        m_player = player;
    }
    if (m.state != Match::RUNNING) {
        return;
    }
    // It thinks every tick, as the opponent does; it plays from tick 420
    // on, after the pre-match overlay has gone, and a screen that is not on
    // top takes no input.
    AiDecision decision;
    m_adviser->adviceUnit = -1;
    m_adviser->think(m, decision, 1.0f / 60.0f);
    const int32_t unit = m_adviser->adviceUnit;
    if (unit < 0 || topBattleScreen() != &screen) {
        return;
    }
    const MatchPlayer& own = m.players[player];
    int32_t slot = -1;
    for (int32_t k = 0; k < 4 && slot < 0; ++k) {
        if (own.deck.hand[k] == unit) {
            slot = k;
        }
    }
    // Only what it can pay now: a launch waiting for its mana would go out
    // at whichever frame the mana is seen, not at a tick of its own.
    if (slot < 0 || own.mana < MatchPlayer::unitManaCost(unit)) {
        return;
    }
    screen.selectCardSlot(slot);
    if (screen.slingAtGround(kAutoPlayTouch, m_adviser->adviceWindow)) {
        ++m_plays;
    }
}

void setAutoPlayEnabled(bool enabled)
{
    g_autoPlayEnabled = enabled;
    autoPlay().reset();
    g_lastFrameTick = -1;
    ClientLogicHookTarget::setBattleTickHook(enabled ? autoPlayTick : nullptr);
}

AutoPlay& autoPlay()
{
    static AutoPlay player;
    return player;
}

void autoPlayTick()
{
    if (!g_autoPlayEnabled) {
        return;
    }
    // Every tick, whatever is on top: the adviser's timers must see them all.
    StateProtoFootball* screen = battleScreen();
    Match* m = battleRunner().currentMatch();
    if (screen == nullptr || m == nullptr || m->mode == 2 || m->mode == 3) {
        return;
    }
    autoPlay().tick(*screen, *m);
}

void autoPlayFrame()
{
    // The session's battles play from their ticks; the local ones step in
    // the frame, so they play from it.
    Match* m = battleRunner().currentMatch();
    if (!g_autoPlayEnabled || m == nullptr || m->mode != 2 || m->tick == g_lastFrameTick) {
        return;
    }
    g_lastFrameTick = m->tick;
    if (StateProtoFootball* screen = battleScreen()) {
        autoPlay().tick(*screen, *m);
    }
}

}  // namespace kv
