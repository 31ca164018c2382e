/*
 * Buffers the contact changes of a physics step and replays them to the game objects afterwards.
 * During the step, begin, end and post-solve callbacks feed one event list through record, while
 * PreSolve calls the objects at once. dispatch then delivers each event to both sides and empties
 * the list. Events hold raw object and fixture pointers, so they must be dispatched or cleared
 * before those are destroyed.
 */
#include "battle/world/CollisionListener.h"

#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "battle/world/WorldMatch.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/contacts/b2Contact.h"

namespace kv {

CollisionListener::CollisionListener()
{
    m_events.reserve(INITIAL_EVENTS);
}

CollisionListener::~CollisionListener() = default;

void CollisionListener::attach(b2World* world, WorldMatch* match, GameWorld* owner)
{
    m_world = world;
    m_match = match;
    m_owner = owner;
    // Events left from an earlier world point at its fixtures, so they are dropped.
    m_events.clear();
}

void CollisionListener::record(b2Contact* contact, const b2ContactImpulse* impulse, uint8_t kind, uint8_t sensor)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    GameObject* a = toGameObject(fixtureA->GetUserData());
    GameObject* b = toGameObject(fixtureB->GetUserData());
    if (a == nullptr && b == nullptr) {
        return;
    }
    ContactEvent& e = m_events.emplace_back();
    e.objectA = a;
    e.objectB = b;
    e.kind = kind;
    e.sensor = sensor;
    e.keep(*contact);
    e.fixtureA = fixtureA;
    e.fixtureB = fixtureB;
    // Without an impulse pointCount stays 0, which keeps such an event from the onContact report
    // in dispatch.
    if (impulse != nullptr) {
        e.normalImpulse[0] = impulse->normalImpulses[0];
        e.normalImpulse[1] = impulse->normalImpulses[1];
        e.pointCount = impulse->count;
    }
}

void CollisionListener::BeginContact(b2Contact* contact)
{
    // Sensor contacts are never solved, so their begin is recorded here and not left for
    // PostSolve.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) {
        contact->SetUserFlag(false);
        record(contact, nullptr, ContactEvent::BEGIN, 1);
        return;
    }
    // A solid begin waits for its first solve, so that it carries an impulse.
    contact->SetUserFlag(true);
}

// A solid contact that ends before its first solve gives an END with no BEGIN before it.
void CollisionListener::EndContact(b2Contact* contact)
{
    const uint8_t sensor = contact->GetFixtureA()->IsSensor() ? 1 : (contact->GetFixtureB()->IsSensor() ? 1 : 0);
    record(contact, nullptr, ContactEvent::END, sensor);
}

void CollisionListener::PreSolve(b2Contact* contact, const b2Manifold* oldManifold)
{
    GameObject* a = toGameObject(contact->GetFixtureA()->GetUserData());
    GameObject* b = toGameObject(contact->GetFixtureB()->GetUserData());
    Match* match = m_match != nullptr ? m_match->getMatch() : nullptr;
    // Runs inside the step, because a contact can only be disabled before it is solved; objects
    // opt in through preSolveFlag.
    if (a != nullptr && a->preSolveFlag) {
        a->preSolve(match, b, contact, oldManifold);
    }
    if (b != nullptr && b->preSolveFlag) {
        b->preSolve(match, a, contact, oldManifold);
    }
}

void CollisionListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) {
        return;
    }
    // The flag set at the begin is used up by the first solve: a contact solved three times
    // records one BEGIN and then two IMPACT events.
    if (contact->HasUserFlag()) {
        contact->SetUserFlag(false);
        record(contact, impulse, ContactEvent::BEGIN, 0);
    } else {
        record(contact, impulse, ContactEvent::IMPACT, 0);
    }
}

void CollisionListener::deliver(Match* match, GameObject* object, GameObject* other, const ContactEvent& e)
{
    // The unit rules first, then the object's own components.
    if (m_match != nullptr) {
        m_match->onImpact(object, other, e);
    }
    object->handleContact(match, other, e);
}

void CollisionListener::dispatch()
{
    if (m_world == nullptr) {
        m_events.clear();
        return;
    }
    // Contacts that begin or end while the objects react are not recorded.
    b2ContactListener* installed = m_world->GetContactListener();
    m_world->SetContactListener(nullptr);
    Match* match = m_match != nullptr ? m_match->getMatch() : nullptr;
    // By index: a reaction that records nothing cannot grow the list, but
    // the index stays valid even if it did.
    for (size_t i = 0; i < m_events.size(); ++i) {
        ContactEvent& e = m_events[i];
        if (e.objectA != nullptr) {
            deliver(match, e.objectA, e.objectB, e);
        }
        // This exchanges the fixtures and the normal but not objectA and objectB, so the second
        // delivery names objectB as receiver explicitly, and the listener below still gets the
        // objects in recorded order.
        e.swapSides();
        if (e.objectB != nullptr) {
            deliver(match, e.objectB, e.objectA, e);
        }
        if (e.kind == ContactEvent::BEGIN && e.pointCount > 0 && m_owner != nullptr) {
            // Reversing the normal does not move the points, so the position is the same after the
            // swap.
            const b2Vec2& at = e.worldManifold().points[0];
            const float point[3] = {at.x.toFloat(), at.y.toFloat(), 0.0f};
            m_owner->listener().onContact(e.objectA, e.objectB, point, e.normalImpulse[0].toFloat());
        }
    }
    m_events.clear();
    m_world->SetContactListener(installed);
}

} // namespace kv
