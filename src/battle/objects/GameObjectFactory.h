#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class GameObject;
class GameWorld;
class ObjectRegistry;
struct ObjectTransform;

// A new object with its id (0: the registry's next) filed in the registry
// and appended to the list; the scale is also kept as 16.16.
GameObject* createGameObject(ObjectRegistry& registry, std::vector<GameObject*>& list, int32_t resourceIndex,
                             const ObjectTransform& transform, int32_t id);

// Destroys the object with its components (world or none), unfiles it and
// deletes it. The caller takes it out of its list.
void freeGameObject(ObjectRegistry& registry, GameWorld* world, GameObject* object);

// Makes the child part of the parent's unit: its root, the head flag, and
// both render matrices rebuilt.
void attachChildObject(GameObject* child, GameObject* parent);

} // namespace kv
