/*
 * Holds the single view record that the battle runner writes and drawing code reads, running the
 * refresh hook before each ordinary read.
 */
#include "visual/world/BattleViewState.h"

namespace kv {

namespace {
BattleViewState g_battleViewState;
void (*g_battleViewRefresh)() = nullptr;
bool g_battleViewRefreshing = false;
}

BattleViewState& battleViewState()
{
    // The runner's refresh calls battleViewState() itself while wiring a rebuilt world; the flag
    // lets that inner read return instead of recursing.
    if (g_battleViewRefresh != nullptr && !g_battleViewRefreshing) {
        g_battleViewRefreshing = true;
        g_battleViewRefresh();
        g_battleViewRefreshing = false;
    }
    return g_battleViewState;
}

BattleViewState& rawBattleViewState() { return g_battleViewState; }

void setBattleViewRefresh(void (*refresh)()) { g_battleViewRefresh = refresh; }

void setWorldMirror(int32_t localPlayerIndex)
{
    const bool mirrored = (localPlayerIndex & 1) == 1;
    g_battleViewState.mirrored = mirrored;
    g_battleViewState.cullFront = mirrored ? 2 : 1;
    g_battleViewState.cullBack = mirrored ? 1 : 2;
}

}  // namespace kv
