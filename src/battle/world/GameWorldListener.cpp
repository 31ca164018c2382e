#include "battle/world/GameWorldListener.h"

namespace kv {

void GameWorldListener::onObjectAdded(GameWorld*, GameObject*) {}
void GameWorldListener::onObjectRemoved(GameWorld*, GameObject*) {}
void GameWorldListener::onContact(GameObject*, GameObject*, const float*, float) {}
void GameWorldListener::onWorldCreated(GameWorld*) {}

} // namespace kv
