// Contacts and the contact manager: creation by shape pair, material mixing,
// warm-start carry-over, sensors, filtering, listener events and the
// contact state record.

#include "support/physics/SceneTestUtil.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/dynamics/contacts/b2PolygonAndCircleContact.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <gtest/gtest.h>

#include <array>
#include <typeinfo>
#include <vector>

using namespace physics_test;

namespace
{

// Counts contact events and logs their order as letters, so a test can check both how often and in
// which sequence they arrive. The using declarations keep the base class overloads visible, which
// the overrides would otherwise hide.
class CountingListener : public b2ContactListener
{
public:
    using b2ContactListener::BeginContact;
    using b2ContactListener::EndContact;

    void BeginContact(b2Contact* contact) override
    {
        ++begins;
        // A capital B records that the contact was already marked as touching when the event
        // fired; a small b would reveal an event sent too early.
        events.push_back(contact->IsTouching() ? 'B' : 'b');
    }
    void EndContact(b2Contact*) override
    {
        ++ends;
        events.push_back('E');
    }
    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        ++preSolves;
        events.push_back('P');
        // Switches off as many upcoming pre-solve contacts as the test asked for, one per call,
        // and then leaves contacts alone again.
        if (disableNext > 0)
        {
            --disableNext;
            contact->SetEnabled(false);
        }
    }
    void PostSolve(b2Contact*, const b2ContactImpulse* impulse) override
    {
        ++postSolves;
        lastImpulseCount = impulse->count;
    }

    // lastImpulseCount starts at -1 so that "no post-solve yet" differs from an impulse record
    // with zero points.
    int begins = 0, ends = 0, preSolves = 0, postSolves = 0, lastImpulseCount = -1;
    int disableNext = 0;
    std::vector<char> events;
};

// Returns the body's fixture, which stays owned by the world. Friction is set here, ahead of any
// Create call in the tests, because a contact mixes its friction when it is created.
b2Fixture* circleFixture(b2World* world, double x, double y, double r, double friction = 0.2,
                         b2BodyType type = b2_dynamicBody)
{
    b2Body* body = addCircle(world, x, y, r, type);
    body->GetFixtureList()->SetFriction(fx(friction));
    return body->GetFixtureList();
}

}  // namespace

// Friction mixes as the square root of the product, so 0.5 with 0.5 gives sqrt(0.25) = 0.5, raw
// 32768. Restitution takes the larger of the two values, even if the other one is negative.
TEST(PhysicsContact, MaterialMixing)
{
    EXPECT_EQ(b2Contact::MixFriction(fx(0.5), fx(0.5)).raw(), 32768);
    EXPECT_EQ(b2Contact::MixFriction(fx(0.0), fx(0.9)).raw(), 0);
    EXPECT_EQ(b2Contact::MixFriction(fx(-1.0), fx(0.5)).raw(), 0);  // negative product: 0
    EXPECT_EQ(b2Contact::MixRestitution(fx(0.25), fx(-0.5)), fx(0.25));
    EXPECT_EQ(b2Contact::MixRestitution(fx(-0.25), fx(0.5)), fx(0.5));

    auto world = makeWorld();
    b2Fixture* a = circleFixture(world.get(), 0.0, 0.0, 1.0, 0.5);
    b2Fixture* b = circleFixture(world.get(), 1.0, 0.0, 1.0, 0.5);
    a->SetRestitution(fx(0.3));
    b2Contact* c = b2Contact::Create(a, 0, b, 0, &world->m_blockAllocator);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetFriction().raw(), 32768);
    EXPECT_EQ(c->GetRestitution(), fx(0.3));
    // The circles overlap, yet a fresh contact is merely enabled: touching and the manifold points
    // are not worked out until the first Update.
    EXPECT_EQ(c->m_flags, static_cast<uint32_t>(b2Contact::e_enabledFlag));
    EXPECT_EQ(c->GetManifold()->pointCount, 0);
    EXPECT_EQ(c->m_toiCount, 0);
    b2Contact::Destroy(c, &world->m_blockAllocator);
}

// Contact classes exist for particular shape pairs in a particular order. Create swaps the
// fixtures if the pair is given the other way round, and returns null for pairs without a class,
// such as edges and chains among themselves.
TEST(PhysicsContact, PairClassesByShapeType)
{
    auto world = makeWorld();
    b2BlockAllocator* allocator = &world->m_blockAllocator;
    b2Fixture* circle = circleFixture(world.get(), 0.0, 0.0, 1.0);
    b2Fixture* polygon = addBox(world.get(), 0.5, 0.0, 1.0, 1.0)->GetFixtureList();

    b2Body* edgeBody = addGround(world.get());
    b2Fixture* edge = edgeBody->GetFixtureList();
    b2BodyDef bd;
    b2Body* chainBody = world->CreateBody(&bd);
    b2ChainShape chain;
    // Three points make two edges, so the chain has children 0 and 1.
    const b2Vec2 points[3] = {vec(-1.0, 0.0), vec(0.0, 0.0), vec(1.0, 0.5)};
    chain.CreateChain(points, 3);
    b2Fixture* chainFixture = chainBody->CreateFixture(&chain, b2Fixed());

    // Either order gives the polygon as fixture A.
    for (const bool swapped : {false, true})
    {
        b2Contact* c = swapped ? b2Contact::Create(circle, 0, polygon, 0, allocator)
                               : b2Contact::Create(polygon, 0, circle, 0, allocator);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(typeid(*c), typeid(b2PolygonAndCircleContact));
        EXPECT_EQ(c->GetFixtureA(), polygon);
        EXPECT_EQ(c->GetFixtureB(), circle);
        b2Contact::Destroy(c, allocator);
    }

    // Chain child indexes travel with the fixtures.
    b2Contact* c = b2Contact::Create(circle, 0, chainFixture, 1, allocator);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetFixtureA(), chainFixture);
    // The fixtures were swapped to put the chain first, and the child indexes had to be swapped
    // with them: 1 belongs to the chain, 0 to the circle.
    EXPECT_EQ(c->GetChildIndexA(), 1);
    EXPECT_EQ(c->GetChildIndexB(), 0);
    b2Contact::Destroy(c, allocator);

    // Pairs without a register entry get no contact.
    EXPECT_EQ(b2Contact::Create(edge, 0, edge, 0, allocator), nullptr);
    EXPECT_EQ(b2Contact::Create(chainFixture, 0, edge, 0, allocator), nullptr);
    EXPECT_EQ(b2Contact::Create(chainFixture, 0, chainFixture, 1, allocator), nullptr);
}

// Update recomputes the manifold and then looks up each new point's id key among the old points,
// copying the impulses on a match. This is what lets warm starting continue from the previous
// step.
TEST(PhysicsContact, ImpulsesCarryOverByFeatureId)
{
    auto world = makeWorld();
    b2Body* ground = addBox(world.get(), 0.0, 0.0, 2.0, 0.5, 0.0, b2_staticBody);
    // The box's bottom lies at 0.99 - 0.5 = 0.49, just under the ground's top at 0.5, so a
    // two-point face contact forms without any stepping.
    b2Body* box = addBox(world.get(), 0.0, 0.99, 0.5, 0.5);
    b2Contact* c = b2Contact::Create(ground->GetFixtureList(), 0, box->GetFixtureList(), 0,
                                     &world->m_blockAllocator);
    ASSERT_NE(c, nullptr);

    c->Update(nullptr);
    ASSERT_EQ(c->GetManifold()->pointCount, 2);
    EXPECT_TRUE(c->IsTouching());
    // Four different values, so that swapped points or mixed-up normal and tangent impulses would
    // be noticed.
    c->m_manifold.points[0].normalImpulse = fx(1.5);
    c->m_manifold.points[0].tangentImpulse = fx(-0.5);
    c->m_manifold.points[1].normalImpulse = fx(2.5);
    c->m_manifold.points[1].tangentImpulse = fx(0.25);

    c->Update(nullptr);
    EXPECT_EQ(c->m_manifold.points[0].normalImpulse, fx(1.5));
    EXPECT_EQ(c->m_manifold.points[0].tangentImpulse, fx(-0.5));
    EXPECT_EQ(c->m_manifold.points[1].normalImpulse, fx(2.5));
    EXPECT_EQ(c->m_manifold.points[1].tangentImpulse, fx(0.25));

    // A point whose key is new starts from zero.
    c->m_manifold.points[0].id.key ^= 0x01000000u;
    c->Update(nullptr);
    // The changed key sat in the old manifold, so the recomputed point 0 found no partner there.
    // Point 1 still matches and keeps its impulse.
    EXPECT_EQ(c->m_manifold.points[0].normalImpulse.raw(), 0);
    EXPECT_EQ(c->m_manifold.points[0].tangentImpulse.raw(), 0);
    EXPECT_EQ(c->m_manifold.points[1].normalImpulse, fx(2.5));

    b2Contact::Destroy(c, &world->m_blockAllocator);
}

// A ball of radius 0.25 crosses a sensor box reaching from -1 to 1, so they overlap while its
// centre is between about -1.25 and 1.25. That must give one begin and one end event, but no
// manifold points and no solver callbacks.
TEST(PhysicsContact, SensorsReportOverlapWithoutPoints)
{
    auto world = makeWorld();
    // Without gravity nothing but a contact could change the ball's velocity, which makes the
    // exact comparison at the end valid.
    world->SetGravity(b2Vec2());
    CountingListener listener;
    world->SetContactListener(&listener);

    b2Body* sensorBody = addBox(world.get(), 0.0, 0.0, 1.0, 1.0, 0.0, b2_staticBody);
    sensorBody->GetFixtureList()->SetSensor(true);
    b2Body* ball = addCircle(world.get(), -3.0, 0.0, 0.25);
    ball->SetLinearVelocity(vec(6.0, 0.0));

    bool sawTouching = false;
    for (int i = 0; i < 90; ++i)
    {
        step(world.get());
        for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
        {
            EXPECT_EQ(c->GetManifold()->pointCount, 0);
            // Gathered over all steps, because the contact may be listed before the shapes touch
            // and is gone again after the ball has left.
            sawTouching = sawTouching || c->IsTouching();
        }
    }
    EXPECT_TRUE(sawTouching);
    EXPECT_EQ(listener.begins, 1);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_EQ(listener.preSolves, 0);
    EXPECT_EQ(listener.postSolves, 0);
    // The ball passed straight through.
    EXPECT_EQ(ball->GetLinearVelocity(), vec(6.0, 0.0));
}

TEST(PhysicsContact, ListenerEventsAndOneStepDisabling)
{
    auto world = makeWorld();
    CountingListener listener;
    world->SetContactListener(&listener);
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.6, 0.5, 0.5);

    while (listener.begins == 0)
        step(world.get());
    EXPECT_EQ(listener.events.front(), 'B');
    EXPECT_EQ(listener.events.back(), 'P');  // begin, then pre-solve in the same update
    EXPECT_EQ(listener.postSolves, 1);
    // The box lands flat, so the impulse record covers both corner points.
    EXPECT_EQ(listener.lastImpulseCount, 2);

    // Disabled in PreSolve: not solved this step (keeps falling), enabled
    // again by the next update.
    const b2Fixed vy = box->GetLinearVelocity().y;
    // The pre-solve callback of the next step will disable the contact once and count this back to
    // zero.
    listener.disableNext = 1;
    const int postSolves = listener.postSolves;
    step(world.get());
    EXPECT_EQ(listener.postSolves, postSolves);
    // With the contact out of the solver nothing cancels gravity, so the downward speed grows
    // during this step.
    EXPECT_LT(box->GetLinearVelocity().y, vy);
    // The flag stays cleared after the step; it is the following Update that sets it again, before
    // the listener is asked.
    EXPECT_FALSE(world->GetContactList()->IsEnabled());
    step(world.get());
    EXPECT_TRUE(world->GetContactList()->IsEnabled());
    EXPECT_EQ(listener.postSolves, postSolves + 1);

    // Destroying a touching contact reports its end.
    world->DestroyBody(box);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_EQ(world->GetContactCount(), 0);
}

// The ground is static and the box asleep, so neither side is active and the contact must keep its
// old state, however far the box has been moved.
TEST(PhysicsContact, SleepingPairsAreLeftAlone)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.6, 0.5, 0.5);
    // Caps the wait at 600 steps, so a box that does not fall asleep fails the assertion below
    // instead of looping forever.
    int guard = 0;
    while (box->IsAwake() && ++guard < 600)
        step(world.get());
    ASSERT_FALSE(box->IsAwake());
    ASSERT_EQ(world->GetContactCount(), 1);
    // Taken by value, because a reference into the live contact would change along with it and the
    // comparison would prove nothing.
    const b2Manifold before = *world->GetContactList()->GetManifold();

    // Far away, yet asleep: Collide neither updates nor destroys the contact.
    box->SetTransform(vec(0.0, 20.0), b2Fixed());
    // Moving a body must not wake it; otherwise the following steps would destroy the contact and
    // the test would miss its point.
    ASSERT_FALSE(box->IsAwake());
    step(world.get(), 5);
    ASSERT_EQ(world->GetContactCount(), 1);
    EXPECT_EQ(world->GetContactList()->GetManifold()->pointCount, before.pointCount);
    EXPECT_EQ(world->GetContactList()->GetManifold()->points[0].normalImpulse, before.points[0].normalImpulse);
    EXPECT_EQ(box->GetPosition(), vec(0.0, 20.0));

    // Woken, its boxes no longer overlap and the contact goes.
    box->SetAwake(true);
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 0);
}

// Equal nonzero groups decide by their sign alone. Otherwise both mask tests must pass, A's mask
// against B's category and B's against A's. In the fourth row 0x0002 & 2 passes, but 0x0000 & 1
// does not, so the pair is refused.
TEST(PhysicsContact, FilterGroupsThenCategories)
{
    struct Case
    {
        int16_t groupA, groupB;
        uint16_t categoryA, maskA, categoryB, maskB;
        bool collide;
    };
    const Case cases[] = {
        {3, 3, 1, 0x0000, 1, 0x0000, true},     // same positive group beats the masks
        {-3, -3, 1, 0xFFFF, 1, 0xFFFF, false},  // same negative group never
        {0, 0, 1, 0xFFFF, 2, 0xFFFF, true},
        {0, 0, 1, 0x0002, 2, 0x0000, false},    // B's mask rejects A
        {0, 0, 1, 0x0004, 2, 0x0001, false},    // A's mask rejects B
        {2, -2, 1, 0x0002, 2, 0x0001, true},    // different groups: masks decide
        {-2, 5, 1, 0x0000, 2, 0x0001, false},
    };

    // All cases share this world and its overlapping circles. The expected contact count goes up
    // and down from row to row, so a filter change has to remove an existing contact as well as
    // bring back a missing one.
    auto world = makeWorld();
    b2Fixture* a = circleFixture(world.get(), 0.0, 0.0, 1.0);
    b2Fixture* b = circleFixture(world.get(), 0.5, 0.0, 1.0);
    b2ContactFilter filter;
    for (const Case& c : cases)
    {
        b2Filter fa, fb;
        fa.groupIndex = c.groupA;
        fa.categoryBits = c.categoryA;
        fa.maskBits = c.maskA;
        fb.groupIndex = c.groupB;
        fb.categoryBits = c.categoryB;
        fb.maskBits = c.maskB;
        a->SetFilterData(fa);
        b->SetFilterData(fb);
        EXPECT_EQ(filter.ShouldCollide(a, b), c.collide) << c.groupA << " " << c.groupB;

        // The world honours it too.
        step(world.get());
        EXPECT_EQ(world->GetContactCount(), c.collide ? 1 : 0) << c.groupA << " " << c.groupB;
    }
}

// Writes a contact to a byte record, checks its length and id bytes, reads it into a second
// contact, and finally makes sure that damaged records are rejected as a whole.
TEST(PhysicsContact, RecordLayoutAndRoundTrip)
{
    auto world = makeWorld();
    b2Body* ground = addBox(world.get(), 0.0, 0.0, 2.0, 0.5, 0.0, b2_staticBody);
    b2Body* box = addBox(world.get(), 0.0, 0.99, 0.5, 0.5);
    b2BlockAllocator* allocator = &world->m_blockAllocator;
    b2Contact* c = b2Contact::Create(ground->GetFixtureList(), 0, box->GetFixtureList(), 0, allocator);
    c->Update(nullptr);
    ASSERT_EQ(c->GetManifold()->pointCount, 2);
    // These fields get values that a new contact does not have, so a field left out by Write or
    // Read would show up in the copy.
    c->m_manifold.points[1].normalImpulse = fx(0.75);
    c->m_toiCount = 3;
    c->m_toi = fx(0.5);
    c->SetTangentSpeed(fx(-1.0));
    c->SetUserFlag(true);

    // Larger than the record, so the position of 101 reflects what Write produced and not where
    // the buffer ended.
    std::array<uint8_t, 128> buffer{};
    b2StateStream out(buffer.data(), static_cast<int64_t>(buffer.size()));
    c->Write(&out);
    ASSERT_EQ(out.GetPosition(), 101);

    // The id: four bytes as stored, then the key big-endian (reversed), on
    // any host byte order.
    b2ContactFeature& cf = c->m_manifold.points[0].id.cf;
    cf.indexA = 7;
    cf.indexB = 9;
    cf.typeA = b2ContactFeature::e_face;
    cf.typeB = b2ContactFeature::e_vertex;
    ASSERT_EQ(out.GetPosition(), 101);
    b2StateStream again(buffer.data(), static_cast<int64_t>(buffer.size()));
    // The record is written again from the start, now with the known id in place of the one from
    // the collision.
    c->Write(&again);
    // Index 7, index 9, face (1) and vertex (0) in stored order, followed by the same four bytes
    // reversed.
    const uint8_t idBytes[8] = {7, 9, 1, 0, 0, 1, 9, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buffer[33 + i], idBytes[i]) << i;
    EXPECT_EQ(buffer[12], c->m_manifold.type);

    // Made from the same fixtures but not updated, so the manifold and the other values compared
    // below must have come from the record.
    b2Contact* copy = b2Contact::Create(ground->GetFixtureList(), 0, box->GetFixtureList(), 0, allocator);
    // The skipped id bytes do not matter on reading.
    buffer[33] = 0xEE;
    b2StateStream in(static_cast<const uint8_t*>(buffer.data()), 101);
    copy->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(copy->m_flags, c->m_flags);
    EXPECT_TRUE(copy->HasUserFlag());
    EXPECT_EQ(copy->m_manifold.type, c->m_manifold.type);
    EXPECT_EQ(copy->m_manifold.localNormal, c->m_manifold.localNormal);
    EXPECT_EQ(copy->m_manifold.localPoint, c->m_manifold.localPoint);
    EXPECT_EQ(copy->m_manifold.pointCount, 2);
    for (int i = 0; i < 2; ++i)
    {
        // indexA must read as 7 although its first copy was overwritten with 0xEE, which shows
        // that the id is rebuilt from the key half.
        const b2ContactFeature& got = copy->m_manifold.points[i].id.cf;
        const b2ContactFeature& want = c->m_manifold.points[i].id.cf;
        EXPECT_EQ(got.indexA, want.indexA);
        EXPECT_EQ(got.indexB, want.indexB);
        EXPECT_EQ(got.typeA, want.typeA);
        EXPECT_EQ(got.typeB, want.typeB);
        EXPECT_EQ(copy->m_manifold.points[i].localPoint, c->m_manifold.points[i].localPoint);
        EXPECT_EQ(copy->m_manifold.points[i].normalImpulse, c->m_manifold.points[i].normalImpulse);
        EXPECT_EQ(copy->m_manifold.points[i].tangentImpulse, c->m_manifold.points[i].tangentImpulse);
    }
    EXPECT_EQ(copy->m_toiCount, 3);
    EXPECT_EQ(copy->m_toi, fx(0.5));
    EXPECT_EQ(copy->GetFriction(), c->GetFriction());
    EXPECT_EQ(copy->GetRestitution(), c->GetRestitution());
    EXPECT_EQ(copy->GetTangentSpeed(), fx(-1.0));

    // A point count the writer cannot produce, or a cut record, is refused
    // and leaves the contact as it was.
    b2Contact* target = b2Contact::Create(ground->GetFixtureList(), 0, box->GetFixtureList(), 0, allocator);
    // Byte 32 holds the point count, and a manifold has room for two points.
    buffer[32] = 3;
    b2StateStream bad(static_cast<const uint8_t*>(buffer.data()), 101);
    target->Read(&bad);
    EXPECT_TRUE(bad.HasFailed());
    EXPECT_EQ(target->m_manifold.pointCount, 0);
    // Restores the valid count, so that the missing last byte is the sole reason for the next
    // failure.
    buffer[32] = 2;
    b2StateStream cut(static_cast<const uint8_t*>(buffer.data()), 100);
    target->Read(&cut);
    EXPECT_TRUE(cut.HasFailed());
    // The record carries the user flag, so flags still at their initial value show that the failed
    // read did not apply its first part.
    EXPECT_EQ(target->m_flags, static_cast<uint32_t>(b2Contact::e_enabledFlag));

    // None of the three is in the world's contact list, so they have to be returned to its
    // allocator here, while the world still exists.
    for (b2Contact* x : {c, copy, target})
        b2Contact::Destroy(x, allocator);
}
