#include "battle/world/GameWorldListener.h"

namespace kv {

void GameWorldListener::onObjectAdded(GameWorld*, GameObject*) {}
void GameWorldListener::onObjectRemoved(GameWorld*, GameObject*) {}

} // namespace kv
