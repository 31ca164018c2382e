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
};

} // namespace kv
