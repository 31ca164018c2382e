#pragma once

#include "battle/world/CollisionListener.h"
#include "battle/world/DestructionListener.h"
#include "battle/world/PhysicsDebug.h"

class b2Body;
class b2World;

namespace kv {

class GameObject;
class GameWorld;
class ResourceSource;
class ShapeOutline;
class WorldMatch;

// The battle's fixed-point physics world with its listeners, the fixed
// step, and the making of bodies and fixtures from resource outlines.
class PhysicsWorld {
public:
    static constexpr int32_t STEP_DT = 1092;  // 1/60 s in 16.16

    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world with gravity -9.81 and both listeners; contacts reach the
    // owner's objects and its world listener.
    void init(GameWorld* owner = nullptr, WorldMatch* match = nullptr);
    void createGroundBody();
    void deinit();
    // One fixed step, then the contacts it collected are delivered.
    void step();
    // The world's debug data as lines of width 2.0 in one batch of the
    // drawer's line batch (none: nothing).
    void drawDebug();

    // A static body at the position and angle (floats, truncated to 16.16)
    // with the damping and fixed rotation of the object's physical component.
    b2Body* createBody(GameObject* object, float x, float y, float angle);
    void destroyBody(b2Body* body);
    // One fixture per collision outline of the object's resource.
    void createFixtures(GameObject* object, b2Body* body, float offsetX, float offsetY, float scaleX, float scaleY,
                        float angle);

    // The terrain of a shape component: an open chain through the outline
    // moved by the base position, on a static body without user data;
    // group index = -collisionGroup truncated. Null for fewer than two vertices.
    b2Body* createChainBody(const ShapeOutline& outline, float baseX, float baseY, float collisionGroup);

    b2World* world() const { return m_world; }
    CollisionListener& collisionListener() { return m_collisionListener; }
    DestructionListener& destructionListener() { return m_destructionListener; }
    b2Body* groundBody() const { return m_groundBody; }
    PhysicsDebug& debugDraw() { return m_debugDraw; }
    void setResources(const ResourceSource* resources) { m_resources = resources; }
    const ResourceSource* resources() const { return m_resources; }

private:
    b2World* m_world = nullptr;
    b2Body* m_groundBody = nullptr;
    CollisionListener m_collisionListener;
    DestructionListener m_destructionListener;
    PhysicsDebug m_debugDraw;
    const ResourceSource* m_resources = nullptr;
};

} // namespace kv
