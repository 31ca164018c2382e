/*
 * Works on the physics bodies behind game objects: it rebuilds fixture shapes at a new scale,
 * destroys joints, answers contact questions by walking the body's contact edges, and measures
 * gaps, turns vectors and caps speeds in 16.16 fixed point. Functions that take an object look up
 * its body through the physical component and do nothing or return a neutral value when there is
 * none. Those that take a body need a non-null one.
 */
#include "battle/world/BodyHelpers.h"

#include "battle/common/FixedSteps.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ResourceSource.h"
#include "foundation/resources/ShapeOutline.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/dynamics/joints/b2Joint.h"

namespace kv {

namespace {

b2Body* helperBodyOf(const GameObject* object)
{
    return physicalBodyOf(object);
}

b2Fixed halfSize(const GameObject* object)
{
    // Halves the raw integer, so an odd raw value loses its last half: 65537 gives 32768.
    return b2Fixed::fromRaw(object->fixedScale.raw() / 2);
}

b2Fixed absFixed(b2Fixed v)
{
    return v.raw() < 0 ? -v : v;
}

b2Fixed scaledFixed(float v, b2Fixed scale)
{
    return b2Fixed::fromRaw(fixed(v)) * scale;
}

// Both fixtures are tested, the asking body's own included, so an object that itself has the
// wanted side passes on any touching contact.
bool touchesChainOrSide(b2Contact* c, bool sideMatters, int side)
{
    for (b2Fixture* f : {c->GetFixtureA(), c->GetFixtureB()}) {
        if (f->GetType() == b2Shape::e_chain) {
            return true;
        }
        const GameObject* o = toGameObject(f->GetUserData());
        if (sideMatters && o != nullptr && o->side == side) {
            return true;
        }
    }
    return false;
}

} // namespace

// Sizes come from the resource outline and not from the current shape, so repeated calls do not
// compound: scale 2 and then 3 ends at 3 times the outline.
void rescaleFixtures(const ResourceSource& resources, GameObject* object, b2Fixed scale, bool resetMass)
{
    b2Body* body = helperBodyOf(object);
    if (body == nullptr) {
        return;
    }
    const int32_t shapes = resources.outlineCount(object->resourceIndex);
    b2World* world = body->GetWorld();
    // Fixture n from the head (the newest) was made from shape count - 1 - n;
    // kept fixtures count too, so skipping them shifts no other match.
    int32_t n = 0;
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext(), ++n) {
        if (f->GetUserTag() != 0) {
            continue;
        }
        // With three outlines the head fixture reads outline 2 and the third fixture outline 0; an
        // index outside the list must give null, which leaves that fixture as it is.
        const ShapeOutline* source = resources.outline(object->resourceIndex, shapes - 1 - n);
        if (source == nullptr) {
            continue;
        }
        const ShapeOutline::Vertex* v = source->vertices();
        // A circle outline holds its centre in vertex 0 and its radius in the x of vertex 1, hence
        // the need for two vertices.
        if (f->GetType() == b2Shape::e_circle && source->isCircle() && source->count() >= 2) {
            b2CircleShape* circle = static_cast<b2CircleShape*>(f->GetShape());
            circle->m_p = b2Vec2(scaledFixed(v[0].x, scale), scaledFixed(v[0].y, scale));
            circle->m_radius = scaledFixed(v[1].x, scale);
        } else if (f->GetType() == b2Shape::e_polygon && !source->isCircle() && source->count() >= 3) {
            b2PolygonShape* polygon = static_cast<b2PolygonShape*>(f->GetShape());
            const int32_t n = source->count() < b2_maxPolygonVertices ? source->count() : b2_maxPolygonVertices;
            // Box2D polygons must wind counter-clockwise, so a clockwise outline is read
            // backwards: with 4 vertices, slot 0 takes vertex 3.
            const bool reverse = source->isClockwise();
            for (int32_t i = 0; i < n; ++i) {
                const ShapeOutline::Vertex& p = v[reverse ? n - 1 - i : i];
                polygon->m_vertices[i] = b2Vec2(scaledFixed(p.x, scale), scaledFixed(p.y, scale));
            }
            polygon->m_count = n;
            // Normals and centroid derive from the vertices; left stale, collision would still use
            // the old shape's edges.
            polygon->UpdateNormalsAndCentroid();
        } else {
            continue;
        }
        // The broad phase must not change during a step, and an inactive body has no proxies in
        // it. Passing one transform twice refreshes the bounds without any predicted motion.
        if (!world->IsLocked() && body->IsActive()) {
            f->Synchronize(&world->GetContactManager().m_broadPhase, body->GetTransform(), body->GetTransform());
        }
    }
    // When false, the body keeps the mass and inertia of its earlier shapes.
    if (resetMass) {
        body->ResetMassData();
    }
}

void destroyBodyJoints(GameWorld& world, GameObject* object)
{
    b2Body* body = helperBodyOf(object);
    b2World* physics = world.physics().world();
    if (body == nullptr || physics == nullptr) {
        return;
    }
    b2JointEdge* edge = body->GetJointList();
    while (edge != nullptr) {
        b2Joint* joint = edge->joint;
        // The edge lives inside the joint, so the next one is fetched before the joint is
        // destroyed.
        edge = edge->next;
        // Box2D calls the listener only for joints that die with a body, so an explicit destroy is
        // announced by hand, while the joint is still valid.
        world.physics().destructionListener().SayGoodbye(joint);
        physics->DestroyJoint(joint);
    }
}

int32_t getContactState(b2Body* body)
{
    int32_t state = 0;
    for (b2ContactEdge* e = body->GetContactList(); e != nullptr; e = e->next) {
        b2Contact* c = e->contact;
        // A listed contact may only have overlapping bounds, so touching is checked as well.
        if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) {
            continue;
        }
        state |= CONTACT_SOLID;
        const GameObject* other = toGameObject(e->other->GetUserData());
        // The cast folds two tests into one: types 0 to 127 pass, while -1 becomes 255 and fails.
        if (other != nullptr && static_cast<uint8_t>(other->unitType) < 128) {
            state |= CONTACT_UNIT;
        }
    }
    return state;
}

bool isTouchingSolid(b2Body* body)
{
    return (getContactState(body) & CONTACT_SOLID) != 0;
}

// Sensor contacts count here, unlike in getContactState.
bool isTouchingSide(b2Body* body, int side)
{
    for (b2ContactEdge* e = body->GetContactList(); e != nullptr; e = e->next) {
        if (!e->contact->IsTouching()) {
            continue;
        }
        for (b2Fixture* f : {e->contact->GetFixtureA(), e->contact->GetFixtureB()}) {
            const GameObject* o = toGameObject(f->GetUserData());
            if (o != nullptr && o->side == side) {
                return true;
            }
        }
    }
    return false;
}

bool isTouchingGround(b2Body* body)
{
    for (b2ContactEdge* e = body->GetContactList(); e != nullptr; e = e->next) {
        if (e->contact->IsTouching() && touchesChainOrSide(e->contact, true, -5)) {
            return true;
        }
    }
    return false;
}

bool isTouchingChain(b2Body* body)
{
    for (b2ContactEdge* e = body->GetContactList(); e != nullptr; e = e->next) {
        if (e->contact->IsTouching() && touchesChainOrSide(e->contact, false, 0)) {
            return true;
        }
    }
    return false;
}

bool isBottomNear(const GameObject* object, b2Fixed tolerance, b2Fixed height)
{
    const b2Body* body = helperBodyOf(object);
    if (body == nullptr) {
        return false;
    }
    return absFixed(body->GetPosition().y - halfSize(object) - height) < tolerance;
}

b2Vec2 getObjectGap(const GameObject* a, const GameObject* b)
{
    const b2Body* ba = helperBodyOf(a);
    const b2Body* bb = helperBodyOf(b);
    if (ba == nullptr || bb == nullptr) {
        return b2Vec2();
    }
    return gapBetween(ba->GetPosition(), bb->GetPosition(), halfSize(a) + halfSize(b));
}

// The offset shifts the first object before measuring. Both are treated as circles, so the result
// is negative when they overlap, and zero when a body is missing.
b2Fixed getObjectDistance(const GameObject* a, const GameObject* b, const b2Vec2& offset)
{
    const b2Body* ba = helperBodyOf(a);
    const b2Body* bb = helperBodyOf(b);
    if (ba == nullptr || bb == nullptr) {
        return b2Fixed();
    }
    const b2Vec2 d = offset + ba->GetPosition() - bb->GetPosition();
    return d.Length() - halfSize(b) - halfSize(a);
}

b2Vec2 rotateVector(const b2Vec2& v, b2Fixed angle)
{
    constexpr int32_t kPi = 205887;
    constexpr int32_t kTwoPi = 411774;
    // The remainder keeps the sign and stays within one turn, so a single correction is enough:
    // raw 300000 becomes -111774.
    int32_t a = angle.raw() % kTwoPi;
    if (a > kPi) {
        a -= kTwoPi;
    } else if (a <= -kPi) {
        a += kTwoPi;
    }
    const b2Fixed wrapped = b2Fixed::fromRaw(a);
    const b2Fixed c = b2Cos(wrapped);
    const b2Fixed s = b2Sin(wrapped);
    return b2Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

void capSpeed(b2Body* body, b2Fixed maxSpeed, b2Fixed minFactor)
{
    body->SetLinearDamping(b2Fixed());
    const b2Vec2 v = body->GetLinearVelocity();
    const uint64_t square = static_cast<uint64_t>(static_cast<int64_t>(v.x.raw()) * v.x.raw()) +
                            static_cast<uint64_t>(static_cast<int64_t>(v.y.raw()) * v.y.raw());
    const int32_t s = static_cast<int32_t>(integerSqrt(square));
    // Near standstill the velocity is left alone, which also keeps a zero length out of the
    // division; the damping is cleared by then.
    if (s < 5) {
        return;
    }
    // The lower bound wins over the cap: at speed 10 with maximum 5 the ratio is 0.5, but a
    // minFactor of 0.8 leaves speed 8 after this call.
    const b2Fixed f = b2Max(minFactor, b2Min(b2Fixed::div(maxSpeed, b2Fixed::fromRaw(s)), b2Fixed::fromRaw(65536)));
    const b2Vec2 scaled(v.x * f, v.y * f);
    body->SetLinearVelocity(scaled);
}

b2Body* physicalBodyOf(const GameObject* object)
{
    // The cast is unchecked, so the physical slot must hold a CompPhysical.
    return object != nullptr && object->physical != nullptr
               ? static_cast<const CompPhysical*>(object->physical)->getBody()
               : nullptr;
}

} // namespace kv
