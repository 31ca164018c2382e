#pragma once

#include <cstdint>

namespace kv {

class Component;
class GameObject;
class GameWorld;
class ObjectRegistry;

// Category of a type id (0 physical, 1 visual, 2 joint, 3 trigger,
// 4 action, 5 behaviour, 6 simple animation); -1 outside 0..37.
int componentCategory(int type);

// Constructs the class of a type id with its defaults (or zeroed blocks);
// null outside 0..37. Defined with the component types.
Component* constructComponent(int type, GameObject* owner, bool withDefaults);

// Builds a component, gives it its id and files it in the registry; null
// (no id taken, nothing filed) for a type outside 0..37. The caller adds it
// to its owner.
Component* createComponent(ObjectRegistry& registry, GameObject* owner, int type, int32_t requestedId,
                           bool withDefaults);

// Unfiles, unlinks (with a world: every link aimed at it is cleared) and deletes.
void destroyComponent(ObjectRegistry& registry, GameWorld* world, Component* component);

} // namespace kv
