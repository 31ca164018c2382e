#pragma once

namespace kv {

class GameWorld;

// Draws the running world once per frame (the battle, the chest scene and the
// menu background world all go through it). Null world: draws nothing.
void renderBattleWorld(GameWorld* world);

}  // namespace kv
