#pragma once

namespace kv {

class GameObject;
class GameWorld;

// How the battle world reports to the visual side. The base does nothing,
// which is also what a headless world uses.
class GameWorldListener {
public:
    virtual ~GameWorldListener() = default;
    virtual void onObjectAdded(GameWorld* world, GameObject* object);
    virtual void onObjectRemoved(GameWorld* world, GameObject* object);
    // A solid contact began: its first point (x, y, 0) and first normal impulse.
    virtual void onContact(GameObject* a, GameObject* b, const float point[3], float impulse);
    // The level is loaded, linked and its towers placed.
    virtual void onWorldCreated(GameWorld* world);
};

} // namespace kv
