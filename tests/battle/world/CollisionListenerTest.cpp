/*
 * Checks how physics contacts become ContactEvents and reach the objects' components and the world
 * listener. During a step the collision listener records events; dispatch then hands them to both
 * sides and empties the list. The fixture's step does both, while tests that call b2World::Step
 * directly must call dispatch themselves and can look at the recorded events in between. Recording
 * components keep what each object received, so the tests can compare order, kind and the view
 * from either side.
 */
#include "battle/world/CollisionListener.h"
#include "battle/world/ContactEvent.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "support/BattleWorldFixture.h"
#include "support/RecordingBattleListeners.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using battletest::RecordingContactComponent;
using kv::ContactEvent;

// In watched, body type 0 is static and 2 dynamic, as in Box2D.
class Contacts : public ::testing::Test {
protected:
    Contacts() { scene.world.setListener(&listener); }

    // A body with a component that records what its object receives.
    RecordingContactComponent* watched(int resource, float x, float y, int bodyType, kv::GameObject** object = nullptr)
    {
        kv::GameObject* o = scene.addBody(resource, x, y, bodyType);
        auto* c = new RecordingContactComponent(o);
        o->addComponent(c);
        if (object != nullptr) {
            *object = o;
        }
        return c;
    }
    b2Body* bodyOf(kv::GameObject* o) { return static_cast<kv::CompPhysical*>(o->physical)->getBody(); }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            scene.world.physics().step();
        }
    }
    static std::vector<uint8_t> kinds(const RecordingContactComponent* c)
    {
        // Reduces the received events to their kinds, so that one comparison checks number and
        // order together.
        std::vector<uint8_t> k;
        for (const auto& s : c->seen) {
            k.push_back(s.event.kind);
        }
        return k;
    }

    battletest::BattleWorld scene;
    battletest::RecordingWorldListener listener;
};

TEST_F(Contacts, SensorOverlapGivesOneBeginAtOnceAndOneEnd)
{
    RecordingContactComponent* sensor = watched(battletest::BattleWorld::SENSOR_BOX, 0, 0, 0);
    kv::GameObject* box = nullptr;
    RecordingContactComponent* falling = watched(battletest::BattleWorld::BOX, 0, 0.9f, 2, &box);
    // The box overlaps the sensor from the start, so a single step is enough for the begin. A
    // sensor has no collision response, hence no contact points.
    step();
    ASSERT_EQ(kinds(sensor), std::vector<uint8_t>{ContactEvent::BEGIN});
    EXPECT_EQ(sensor->seen[0].event.sensor, 1);
    EXPECT_EQ(sensor->seen[0].event.pointCount, 0);
    EXPECT_EQ(sensor->seen[0].other, box);
    // Long enough for the box to fall right through and out of the sensor, which gives the end.
    step(120);
    EXPECT_EQ(kinds(sensor), (std::vector<uint8_t>{ContactEvent::BEGIN, ContactEvent::END}));
    EXPECT_EQ(kinds(falling), kinds(sensor));
    EXPECT_EQ(sensor->seen[1].event.sensor, 1);
    // Sensor contacts go to the components only; the world listener hears nothing of them.
    EXPECT_TRUE(listener.contacts.empty());
}

TEST_F(Contacts, SolidContactBeginsAtFirstSolveWithItsImpulseThenImpactsThenEnds)
{
    kv::GameObject* floor = nullptr;
    kv::GameObject* box = nullptr;
    RecordingContactComponent* below = watched(battletest::BattleWorld::BOX, 0, 0, 0, &floor);
    RecordingContactComponent* above = watched(battletest::BattleWorld::BOX, 0, 1.0f, 2, &box);
    // Contacts solved again reach only the components of objects that ask for them.
    floor->levelFlags |= kv::GameObject::LEVEL_SOLVED_CONTACTS;
    // One solve per step: the continuous pass would add solves of its own.
    scene.world.physics().world()->SetContinuousPhysics(false);
    int steps = 0;
    // The step of the first contact is not fixed in advance, so the loop runs until an event
    // arrives. The limit of 60 turns a missing contact into a failed check instead of an endless
    // loop.
    while (above->seen.empty() && steps < 60) {
        step();
        ++steps;
    }
    ASSERT_EQ(kinds(above), std::vector<uint8_t>{ContactEvent::BEGIN});
    const ContactEvent& begin = above->seen[0].event;
    EXPECT_EQ(begin.sensor, 0);
    EXPECT_GT(begin.pointCount, 0);
    // The impulse is known only after solving, so a positive value shows that the begin was
    // recorded from the solve and not at first touch.
    EXPECT_GT(begin.normalImpulse[0].raw(), 0);
    // Two more steps solve the contact twice, which gives the floor its two impacts. The box lacks
    // the level flag and is told of neither.
    step(2);
    // Moving the box far away breaks the contact, so the next step reports the end.
    bodyOf(box)->SetTransform(b2Vec2(b2Fixed::fromInt(20), b2Fixed::fromInt(20)), b2Fixed());
    step();
    const std::vector<uint8_t> expected = {ContactEvent::BEGIN, ContactEvent::IMPACT, ContactEvent::IMPACT,
                                           ContactEvent::END};
    EXPECT_EQ(kinds(below), expected);
    EXPECT_EQ(kinds(above), (std::vector<uint8_t>{ContactEvent::BEGIN, ContactEvent::END}));
    EXPECT_EQ(above->seen[1].event.pointCount, 0);

    // Each side sees its own fixture first and the normal pointing away from it.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(below->seen[i].event.fixtureA->GetUserData(), floor) << i;
    }
    for (size_t i = 0; i < above->seen.size(); ++i) {
        const ContactEvent& mine = above->seen[i].event;
        // The floor received two impacts that the box did not, so the box's event 1, the end,
        // matches the floor's event 3.
        const ContactEvent& theirs = below->seen[i == 0 ? 0 : 3].event;
        EXPECT_EQ(mine.fixtureA->GetUserData(), box) << i;
        EXPECT_EQ(mine.worldManifold().normal.x, -theirs.worldManifold().normal.x);
        EXPECT_EQ(mine.worldManifold().normal.y, -theirs.worldManifold().normal.y);
    }
    // The world listener hears the begin once, with the first point and impulse as floats.
    ASSERT_EQ(listener.contacts.size(), 1u);
    const ContactEvent& seen = above->seen[0].event;
    EXPECT_FLOAT_EQ(listener.contacts[0].impulse, seen.normalImpulse[0].toFloat());
    EXPECT_FLOAT_EQ(listener.contacts[0].point[1], seen.worldManifold().points[0].y.toFloat());
    EXPECT_EQ(listener.contacts[0].point[2], 0.0f);
}

// An event works its world manifold out when first read, yet from the contact
// as it was when kept: the bodies move on in the meantime.
TEST_F(Contacts, KeptEventReadsTheWorldManifoldOfItsMoment)
{
    kv::GameObject* box = nullptr;
    // The lower box is static, so only the upper one moves before the late read.
    scene.addBody(battletest::BattleWorld::BOX, 0, 0, 0);
    watched(battletest::BattleWorld::BOX, 0.3f, 1.0f, 2, &box);
    b2Contact* contact = nullptr;
    for (int steps = 0; contact == nullptr && steps < 60; ++steps) {
        step();
        for (b2Contact* c = scene.world.physics().world()->GetContactList(); c != nullptr; c = c->GetNext()) {
            // The contact list also holds pairs whose bounding boxes merely overlap, so only a
            // touching one is taken; otherwise the earlier value stays.
            contact = c->IsTouching() ? c : contact;
        }
    }
    ASSERT_NE(contact, nullptr);
    b2WorldManifold then;
    // Worked out by Box2D while the bodies are still in place, this is the reference for the late
    // reads.
    contact->GetWorldManifold(&then);
    const int points = contact->GetManifold()->pointCount;
    ASSERT_GT(points, 0);
    ContactEvent kept;
    kept.keep(*contact);
    // Copied before anything has read the manifold, so each copy has to work it out for itself
    // after the bodies have moved.
    ContactEvent otherSide = kept;
    otherSide.swapSides();
    // The move and the turn of about 0.3 radians make a manifold computed from the current bodies
    // differ from the kept one. The step may also destroy the contact, so the pointer is not used
    // after it.
    bodyOf(box)->SetTransform(b2Vec2(b2Fixed::fromInt(3), b2Fixed::fromInt(5)), b2Fixed::fromRaw(20000));
    step();
    const ContactEvent readLate[2] = {kept, otherSide};
    for (int side = 0; side < 2; ++side) {
        const b2WorldManifold& m = readLate[side].worldManifold();
        // Swapping sides turns the normal round but leaves points and separations as they were.
        EXPECT_EQ(m.normal, side == 0 ? then.normal : -then.normal) << side;
        for (int i = 0; i < points; ++i) {
            EXPECT_EQ(m.points[i], then.points[i]) << side << " " << i;
            EXPECT_EQ(m.separations[i], then.separations[i]) << side << " " << i;
        }
    }
    // Read first and swapped after, the normal turns all the same.
    kept.worldManifold();
    kept.swapSides();
    EXPECT_EQ(kept.worldManifold().normal, -then.normal);
}

// Several hundred sensor begins in one step all arrive, in recording order.
TEST_F(Contacts, StormBeyondTheInitialRoomIsDeliveredInRecordingOrder)
{
    std::vector<kv::GameObject*> delivered;
    for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 25; ++j) {
            // Pairs stand 2 apart. Each box is 0.75 from its own sensor and 1.25 from the next,
            // and the 750 events, 30 * 25, show that it meets only its own.
            const float x = -30.0f + 2.0f * static_cast<float>(i);
            const float y = -30.0f + 2.0f * static_cast<float>(j);
            scene.addBody(battletest::BattleWorld::SENSOR_BOX, x, y, 0);
            kv::GameObject* box = nullptr;
            RecordingContactComponent* c = watched(battletest::BattleWorld::BOX, x + 0.75f, y, 2, &box);
            // The box pointer is captured by value because the variable ends with each turn of the
            // loop, while the reaction runs much later. The vector is captured by reference so
            // that all reactions fill the same one.
            c->reaction = [&delivered, box](const ContactEvent&) { delivered.push_back(box); };
        }
    }
    b2World* world = scene.world.physics().world();
    // Stepping the Box2D world directly leaves the events in the list; the fixture's step would
    // already have dispatched them.
    world->Step(b2Fixed::fromRaw(kv::PhysicsWorld::STEP_DT), 8, 1, 1);
    kv::CollisionListener& collisions = scene.world.physics().collisionListener();
    ASSERT_EQ(collisions.events().size(), 750u);
    std::vector<kv::GameObject*> recorded;
    for (const ContactEvent& e : collisions.events()) {
        EXPECT_EQ(e.kind, ContactEvent::BEGIN);
        // The box may be on either side of the contact, so the side with the dynamic body is
        // picked to match what the reactions store.
        recorded.push_back(e.objectA->physical != nullptr &&
                                   static_cast<kv::CompPhysical*>(e.objectA->physical)->saved().bodyType == 2
                               ? e.objectA
                               : e.objectB);
    }
    collisions.dispatch();
    EXPECT_EQ(delivered, recorded);
    EXPECT_TRUE(collisions.events().empty());
    // Dispatch must leave the listener installed, or later steps would record nothing.
    EXPECT_EQ(world->GetContactListener(), &collisions);
}

TEST_F(Contacts, ObjectDestroyedDuringDispatchCausesNoNewEnds)
{
    kv::GameObject* floor = nullptr;
    kv::GameObject* box = nullptr;
    RecordingContactComponent* below = watched(battletest::BattleWorld::BOX, 0, 0, 0, &floor);
    RecordingContactComponent* above = watched(battletest::BattleWorld::BOX, 0, 1.0f, 2, &box);
    kv::GameWorld& world = scene.world;
    // Destroys the box while its own begin is being delivered. Taking the body out of contact must
    // not queue an end for the floor.
    above->reaction = [&](const ContactEvent&) { world.destroyObject(box); };
    step(30);
    ASSERT_EQ(kinds(below), std::vector<uint8_t>{ContactEvent::BEGIN});
    EXPECT_EQ(kinds(above), std::vector<uint8_t>{ContactEvent::BEGIN});
    EXPECT_TRUE(world.physics().collisionListener().events().empty());
    // The pending removal is carried out here, and the steps after it must not bring a late end
    // either.
    world.flushRemovals();
    step(5);
    EXPECT_EQ(below->seen.size(), 1u);
}

// Terrain without an object: the object's side is called with null, and a
// contact of two bodies without objects records nothing.
TEST_F(Contacts, SidesWithoutObjects)
{
    b2World* world = scene.world.physics().world();
    b2PolygonShape shape;
    // Half sizes: the slab is 20 wide and 1 high, since raw 0x8000 is 0.5. Box2D copies the shape
    // into each fixture, so the same one serves for both bodies.
    shape.SetAsBox(b2Fixed::fromInt(10), b2Fixed::fromRaw(0x8000));
    scene.world.physics().groundBody()->CreateFixture(&shape, b2Fixed());
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = b2Vec2(b2Fixed::fromInt(5), b2Fixed::fromInt(1));
    // This slab meets the ground and neither has an object, which is the pair that must leave no
    // event.
    world->CreateBody(&def)->CreateFixture(&shape, b2Fixed::fromInt(1));
    RecordingContactComponent* box = watched(battletest::BattleWorld::BOX, 0, 1.0f, 2);
    for (int i = 0; i < 30; ++i) {
        world->Step(b2Fixed::fromRaw(kv::PhysicsWorld::STEP_DT), 8, 1, 1);
        // The events have to be read between Step and dispatch, because dispatch empties the list.
        for (const ContactEvent& e : scene.world.physics().collisionListener().events()) {
            EXPECT_TRUE(e.objectA != nullptr || e.objectB != nullptr);
        }
        scene.world.physics().collisionListener().dispatch();
    }
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(box->seen.empty());
    for (const auto& s : box->seen) {
        EXPECT_EQ(s.other, nullptr);
    }
}

} // namespace
