#include "visual/world/BattleViewState.h"

namespace kv {

namespace {
BattleViewState g_battleViewState;
}

BattleViewState& battleViewState() { return g_battleViewState; }

void setWorldMirror(int32_t localPlayerIndex)
{
    const bool mirrored = (localPlayerIndex & 1) == 1;
    g_battleViewState.mirrored = mirrored;
    g_battleViewState.cullFront = mirrored ? 2 : 1;
    g_battleViewState.cullBack = mirrored ? 1 : 2;
}

}  // namespace kv
