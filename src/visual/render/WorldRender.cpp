#include "visual/render/WorldRender.h"

namespace kv {

// The passes are not in yet: nothing is drawn.
void renderBattleWorld(GameWorld* /*world*/) {}

}  // namespace kv
