#pragma once

#include "battle/world/ContactEvent.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <vector>

class b2World;

namespace kv {

class GameObject;
class GameWorld;
class Match;
class WorldMatch;

// The battle world's contact listener. It lets objects veto contacts
// before the solver runs and collects begin, end and impact events during
// a step; the objects see them only after the step, so that game rules
// never change the physics world while it is stepping.
class CollisionListener : public b2ContactListener {
public:
    static constexpr int INITIAL_EVENTS = 512;

    CollisionListener();
    ~CollisionListener() override;
    CollisionListener(const CollisionListener&) = delete;
    CollisionListener& operator=(const CollisionListener&) = delete;

    using b2ContactListener::BeginContact;
    using b2ContactListener::EndContact;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    void attach(b2World* world, WorldMatch* match, GameWorld* owner);
    // Hands the events of the last step to the objects on both sides, in
    // recording order, then empties the list.
    void dispatch();
    // Drops undelivered events (the physics world is going away).
    void clear() { m_events.clear(); }
    // Appends one event; nothing when neither fixture has an object.
    void record(b2Contact* contact, const b2ContactImpulse* impulse, uint8_t kind, uint8_t sensor);

    const std::vector<ContactEvent>& events() const { return m_events; }

private:
    void deliver(Match* match, GameObject* object, GameObject* other, const ContactEvent& e);

    WorldMatch* m_match = nullptr;
    b2World* m_world = nullptr;
    GameWorld* m_owner = nullptr;
    std::vector<ContactEvent> m_events;
};

} // namespace kv
