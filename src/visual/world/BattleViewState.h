#pragma once

#include <cstdint>

namespace kv {

class GameWorld;

// What the battle world runner decides about the view and the render passes,
// the aim drawing and the previews read each frame. The runner owns it; until
// a world runs it holds the start-up values (player 0, not mirrored).
struct BattleViewState {
    GameWorld* world = nullptr;  // null while no world runs
    int32_t localPlayerIndex = 0;
    bool mirrored = false;
    // Cull modes for front- and back-facing draws: (1, 2) plain, (2, 1) mirrored.
    int32_t cullFront = 1;
    int32_t cullBack = 2;
};

// The runner's view, brought up to date first by the runner's refresh hook.
BattleViewState& battleViewState();
// The stored view as it stands (for the runner itself).
BattleViewState& rawBattleViewState();
void setBattleViewRefresh(void (*refresh)());

// The mirror rule: the field is drawn mirrored exactly when the local side is 1.
void setWorldMirror(int32_t localPlayerIndex);

}  // namespace kv
