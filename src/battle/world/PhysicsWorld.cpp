/*
 * Runs a fixed-point Box2D world at a constant step and builds its bodies and fixtures from float
 * outlines. init must come first: without a world, stepping and drawing do nothing and the body
 * makers return null. createFixtures also needs setResources and a body from createBody. Outlines
 * are scaled, turned and moved as floats and become 16.16 at the end through fx.
 */
#include "battle/world/PhysicsWorld.h"

#include "battle/common/BattlePhaseClock.h"
#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/objects/GameObject.h"
#include "battle/world/DebugLineBatch.h"
#include "battle/world/ResourceSource.h"
#include "foundation/resources/ShapeOutline.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"

#include <vector>

namespace kv {

PhysicsWorld::~PhysicsWorld()
{
    deinit();
}

void PhysicsWorld::init(GameWorld* owner, WorldMatch* match)
{
    // Makes a repeated init start afresh instead of leaking the earlier world.
    deinit();
    // -642908 / 65536 is about -9.81.
    m_world = new b2World(b2Vec2(b2Fixed(), b2Fixed::fromRaw(-642908)));
    m_collisionListener.attach(m_world, match, owner);
    m_world->SetContactListener(&m_collisionListener);
    m_world->SetDestructionListener(&m_destructionListener);
    m_world->SetDebugDraw(&m_debugDraw);
}

void PhysicsWorld::drawDebug()
{
    DebugLineBatch* batch = m_debugDraw.lineBatch();
    if (m_world == nullptr || batch == nullptr) {
        return;
    }
    // The drawer's lines go into this same batch, so they must fall between begin and end.
    batch->begin(2.0f);
    m_world->DrawDebugData();
    batch->end();
}

void PhysicsWorld::createGroundBody()
{
    if (m_world == nullptr) {
        return;
    }
    b2BodyDef def;
    // A default definition gives a static body at the origin, with no fixtures.
    m_groundBody = m_world->CreateBody(&def);
}

// Deleting the world frees its bodies, so b2Body pointers held elsewhere dangle afterwards. The
// resources and the drawer's batch stay set for a later init. Calling it twice is harmless, since
// deleting null does nothing.
void PhysicsWorld::deinit()
{
    m_collisionListener.attach(nullptr, nullptr, nullptr);
    delete m_world;
    m_world = nullptr;
    m_groundBody = nullptr;
}

void PhysicsWorld::step()
{
    if (m_world != nullptr) {
        {
            const BattlePhaseClock::Scope clock(&BattlePhaseClock::Counts::physics);
            m_world->Step(b2Fixed::fromRaw(STEP_DT), 8, 1, 1);
        }
        // Box2D locks the world during Step, so bodies cannot be made or destroyed in its
        // callbacks; delivery waits until it returns. The inner block has closed the clock scope
        // by then, so this time is not counted as physics.
        m_collisionListener.dispatch();
    }
}

static b2Fixed fx(float v)
{
    return b2Fixed::fromRaw(fixed(v));
}

// Float rotation of the vertices (a circle's centre only) before they turn into 16.16.
static void rotateOutline(ShapeOutline& outline, float angle)
{
    if (angle == 0.0f) {
        return;
    }
    float c = 1.0f;
    float s = 0.0f;
    outlineRotation(angle, c, s);
    // A circle's second vertex carries the radius in x and must not turn: (2, 0) at 90 degrees
    // would become (0, 2), a radius of 0.
    const int32_t n = outline.isCircle() ? (outline.count() > 0 ? 1 : 0) : outline.count();
    ShapeOutline::Vertex* v = outline.vertices();
    for (int32_t i = 0; i < n; ++i) {
        // The copy keeps the old x for the y formula after v[i].x is overwritten.
        const ShapeOutline::Vertex p = v[i];
        v[i].x = p.x * c - p.y * s;
        v[i].y = p.x * s + p.y * c;
    }
}

b2Body* PhysicsWorld::createChainBody(const ShapeOutline& outline, float baseX, float baseY, float collisionGroup)
{
    // A chain needs two vertices; the outline holds at most its capacity.
    if (m_world == nullptr || outline.count() < 2) {
        return nullptr;
    }
    std::vector<b2Vec2> points(static_cast<size_t>(outline.count()));
    for (int32_t i = 0; i < outline.count(); ++i) {
        points[static_cast<size_t>(i)] =
            b2Vec2(fx(outline.vertices()[i].x + baseX), fx(outline.vertices()[i].y + baseY));
    }
    b2ChainShape chain;
    chain.CreateChain(points.data(), outline.count());
    // 655 / 65536 is about 0.01, a thin skin; createFixtures gives polygons the same.
    chain.m_radius = b2Fixed::fromRaw(655);
    b2BodyDef def;
    b2Body* body = m_world->CreateBody(&def);
    if (body == nullptr) {
        return nullptr;
    }
    b2FixtureDef fixture;
    fixture.shape = &chain;
    // Friction is about 0.8 and, below, restitution about 0.1.
    fixture.friction = b2Fixed::fromRaw(52428);
    fixture.restitution = b2Fixed::fromRaw(6553);
    fixture.density = b2Fixed();
    fixture.filter.categoryBits = 0x0007;
    fixture.filter.maskBits = 0xFFFF;
    // A collisionGroup of 1 gives group -1, which HoverRayCastClosestCallback passes through; 0
    // leaves the terrain ungrouped.
    fixture.filter.groupIndex = static_cast<int16_t>(tickCount(-collisionGroup));
    body->CreateFixture(&fixture);
    return body;
}

b2Body* PhysicsWorld::createBody(GameObject* object, float x, float y, float angle)
{
    if (m_world == nullptr) {
        return nullptr;
    }
    // The object must not be null, but its physical component may be; damping and rotation then
    // keep Box2D's defaults.
    const CompPhysical* physical = static_cast<const CompPhysical*>(object->physical);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = b2Vec2(fx(x), fx(y));
    def.angle = fx(angle);
    if (physical != nullptr) {
        def.linearDamping = fx(physical->saved().linearDamping);
        def.angularDamping = fx(physical->saved().angularDamping);
        def.fixedRotation = (physical->saved().flags & CompPhysical::FLAG_FIXED_ROTATION) != 0;
    }
    def.userData = object;
    return m_world->CreateBody(&def);
}

void PhysicsWorld::destroyBody(b2Body* body)
{
    if (m_world == nullptr || body == nullptr) {
        return;
    }
    // DestroyBody can still call the listeners, for example to end contacts, and the body then no
    // longer leads to its object. Its fixtures keep their own user data.
    body->SetUserData(nullptr);
    m_world->DestroyBody(body);
}

void PhysicsWorld::createFixtures(GameObject* object, b2Body* body, float offsetX, float offsetY, float scaleX,
                                  float scaleY, float angle)
{
    if (m_resources == nullptr || body == nullptr) {
        return;
    }
    CompPhysical* physical = static_cast<CompPhysical*>(object->physical);
    const int32_t count = m_resources->outlineCount(object->resourceIndex);
    for (int32_t i = 0; i < count; ++i) {
        const ShapeOutline* source = m_resources->outline(object->resourceIndex, i);
        if (source == nullptr || source->count() == 0) {
            continue;
        }
        // Work on a copy, as the resource's outline is shared and const. Scaling comes before
        // rotation so that it follows the outline's own axes.
        ShapeOutline outline(*source);
        outline.scale(scaleX, scaleY);
        rotateOutline(outline, angle);
        outline.translate(offsetX, offsetY);
        // Mirroring comes last, so the offset is mirrored along with the shape. The flag is
        // written into the component's saved state.
        if (object->side == 1) {
            outline.mirror();
            if (physical != nullptr) {
                physical->saved().flags |= CompPhysical::FLAG_MIRRORED;
            }
        }

        b2CircleShape circle;
        b2PolygonShape polygon;
        const b2Shape* shape = nullptr;
        const ShapeOutline::Vertex* v = outline.vertices();
        if (outline.isCircle()) {
            if (outline.count() < 2) {
                continue;
            }
            circle.m_p = b2Vec2(fx(v[0].x), fx(v[0].y));
            circle.m_radius = fx(v[1].x);
            shape = &circle;
        } else {
            b2Vec2 points[8];
            // Vertices past the eighth are ignored, which keeps the loop inside points.
            const int32_t n = outline.count() < 8 ? outline.count() : 8;
            for (int32_t k = 0; k < n; ++k) {
                points[k] = b2Vec2(fx(v[k].x), fx(v[k].y));
            }
            polygon.Set(points, n);
            polygon.m_radius = b2Fixed::fromRaw(655);
            shape = &polygon;
        }

        b2FixtureDef def;
        def.shape = shape;
        def.userData = object;
        if (physical != nullptr) {
            def.friction = fx(physical->saved().friction);
            def.restitution = fx(physical->saved().restitution);
            def.density = fx(physical->saved().density);
            def.filter.categoryBits = physical->getCategoryBits();
            def.filter.maskBits = physical->getMaskBits();
        }
        def.filter.groupIndex = 0;
        // A collision class on the outline overrides the component's filter. Class 2 still meets
        // terrain: 0x000E & 0x0007 is 0x0006, and the terrain's mask accepts all categories.
        if (source->flag(ShapeOutline::FLAG_COLLISION_CLASS) == 1) {
            def.filter.categoryBits = 0x0002;
            def.filter.maskBits = 0x000F;
        } else if (source->flag(ShapeOutline::FLAG_COLLISION_CLASS) == 2) {
            def.filter.categoryBits = 0x0004;
            def.filter.maskBits = 0x000E;
        }
        const bool sensorFlag = physical != nullptr && (physical->saved().flags & CompPhysical::FLAG_SENSOR) != 0;
        if (sensorFlag || source->flag(ShapeOutline::FLAG_SENSOR) == 1) {
            def.isSensor = true;
            // Sensors still add mass in Box2D, so the component's density gives way to about 0.1.
            def.density = b2Fixed::fromRaw(6553);
        }
        // CreateFixture clones the shape, so the local circle or polygon may go out of scope.
        b2Fixture* fixture = body->CreateFixture(&def);
        if (fixture != nullptr) {
            fixture->SetUserTag(source->flag(ShapeOutline::FLAG_KEEP_SIZE));
        }
    }
}

} // namespace kv
