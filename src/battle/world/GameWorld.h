#pragma once

#include "battle/components/ObjectRegistry.h"
#include "battle/world/GameWorldListener.h"
#include "battle/world/LevelSettings.h"
#include "battle/world/PhysicsWorld.h"
#include "battle/world/SignalManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class GameObject;
class TimedEffectSink;
class WorldMatch;
struct ObjectTransform;

// The world a battle's objects live in: level settings, physics, objects in
// creation order, the id registry, the link records and the listener. It
// grows with the match; what exists here is what loading levels needs.
class GameWorld {
public:
    static constexpr uint32_t FLAG_LOADED = 0x1;
    static constexpr uint32_t FLAG_LOADING = 0x2;
    static constexpr uint32_t FLAG_SETTINGS_LOCKED = 0x4;
    static constexpr uint32_t FLAG_NO_GRAPHICS = 0x20;

    GameWorld();
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Creates the physics world (and a ground body when asked) for the
    // match, or for a scene without one.
    void init(const ResourceSource* resources, bool withGroundBody, WorldMatch* match = nullptr);
    // Destroys and frees every object, then the physics world.
    void shutdown();

    // A new object with the id (0: the next one) appended to the list.
    GameObject* createObject(std::vector<GameObject*>& list, int32_t resourceIndex, const ObjectTransform& transform,
                             bool withVisual, int32_t id);
    GameObject* findObject(const std::string& name) const;
    void attachChild(GameObject* child, GameObject* parent);
    // After a level's links: stop and reset, joints, placement offsets.
    void resetPhysics();
    void notifyObjectAdded(GameObject* object);
    // A slippery (suspend false) or suspend record for the object; 0 when
    // no area-effect lists are installed.
    int addTimedEffect(GameObject* object, bool suspend, int32_t duration);
    void setTimedEffectSink(TimedEffectSink* sink) { m_timedEffects = sink; }
    // Makes the object its own root, takes it out of the simulation and
    // queues it; flushRemovals frees the queue (and drops freed objects
    // from the world's list).
    void destroyObject(GameObject* object);
    void flushRemovals();

    LevelSettings& settings() { return m_settings; }
    const LevelSettings& settings() const { return m_settings; }
    PhysicsWorld& physics() { return m_physics; }
    std::vector<GameObject*>& objects() { return m_objects; }
    const std::vector<GameObject*>& objects() const { return m_objects; }
    ObjectRegistry& registry() { return m_registry; }
    SignalManager& signals() { return m_signals; }
    GameWorldListener& listener() { return m_listener != nullptr ? *m_listener : m_nullListener; }
    void setListener(GameWorldListener* listener) { m_listener = listener; }
    WorldMatch* match() const { return m_match; }
    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

private:
    LevelSettings m_settings;
    PhysicsWorld m_physics;
    std::vector<GameObject*> m_objects;
    std::vector<GameObject*> m_removals;
    uint32_t m_flags = FLAG_NO_GRAPHICS;
    GameWorldListener* m_listener = nullptr;
    WorldMatch* m_match = nullptr;
    TimedEffectSink* m_timedEffects = nullptr;
    GameWorldListener m_nullListener;
    ObjectRegistry m_registry;
    SignalManager m_signals;
};

} // namespace kv
