// The world: list orders, the locked step, destruction order, queries, the
// parts of the step (forces, damping, motion limits, sleeping, continuous
// collision) and debug drawing.

#include "support/physics/SceneTestUtil.h"

#include "physics/collision/b2TimeOfImpact.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/dynamics/joints/b2DistanceJoint.h"
#include "physics/common/b2Draw.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace physics_test;

namespace
{

// Copies the linked list into a vector, so that order and length are checked in one comparison.
std::vector<const b2Body*> listOf(const b2Body* head)
{
    std::vector<const b2Body*> out;
    for (const b2Body* b = head; b; b = b->GetNext())
        out.push_back(b);
    return out;
}

// Tries every structural change from inside the step.
class MeddlingListener : public b2ContactListener
{
public:
    using b2ContactListener::BeginContact;

    // Runs in the middle of Step, while the world is locked. The calls that return something leave
    // their result in a field; the others are judged afterwards by the state of the world.
    void BeginContact(b2Contact* contact) override
    {
        ++calls;
        locked = world->IsLocked();
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        createdBody = world->CreateBody(&bd);
        b2Body* body = contact->GetFixtureB()->GetBody();
        b2CircleShape circle;
        circle.m_radius = fx(0.5);
        createdFixture = body->CreateFixture(&circle, fx(1.0));
        body->DestroyFixture(body->GetFixtureList());
        body->SetTransform(vec(50.0, 50.0), b2Fixed());
        body->SetType(b2_staticBody);
        b2MassData md{fx(9.0), b2Vec2(), fx(9.0)};
        body->SetMassData(&md);
        world->DestroyBody(body);
        b2DistanceJointDef jd;
        // Still reads the body that was just passed to DestroyBody, which works because the
        // refused call leaves it alive.
        jd.Initialize(body, other, body->GetPosition(), other->GetPosition());
        createdJoint = world->CreateJoint(&jd);
        world->DestroyJoint(joint);
    }

    b2World* world = nullptr;
    b2Body* other = nullptr;
    b2Joint* joint = nullptr;
    int calls = 0;
    bool locked = false;
    // The three pointers start at a non-null marker that is not dereferenced, so a nullptr found
    // later must have been returned by the refused call and can't be a leftover initial value.
    b2Body* createdBody = reinterpret_cast<b2Body*>(1);
    b2Fixture* createdFixture = reinterpret_cast<b2Fixture*>(1);
    b2Joint* createdJoint = reinterpret_cast<b2Joint*>(1);
};

// Writes one letter per announcement, so the string shows both order and state: a capital means
// the object was still attached to the world when its goodbye came, a small letter that it had
// already been taken apart.
class GoodbyeRecorder : public b2DestructionListener
{
public:
    void SayGoodbye(b2Joint* joint) override
    {
        // Still linked when announced.
        log += world->GetJointList() != nullptr && joint->GetBodyA() != nullptr ? "J" : "j";
    }
    void SayGoodbye(b2Fixture* fixture) override
    {
        // Announced before its proxies leave the broad phase.
        log += fixture->m_proxyCount > 0 ? "F" : "f";
    }

    b2World* world = nullptr;
    std::string log;
};

// Gathers fixtures and ends the query by returning false once stopAfter are found. With stopAfter
// = 1 the first report already compares 1 < 1 and stops.
class CollectingQuery : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        found.push_back(fixture);
        return static_cast<int32_t>(found.size()) < stopAfter;
    }
    std::vector<b2Fixture*> found;
    int32_t stopAfter = 1000;
};

class WorldRayRecorder : public b2RayCastCallback
{
public:
    enum Mode
    {
        e_closest,
        e_ignore,
        e_stop,
        e_all
    };

    // The return value steers the rest of the cast: the hit's own fraction shortens the ray to
    // that hit, −1 passes over the fixture, 0 ends the cast, and 1 goes on at full length. Hits
    // are recorded before the mode is looked at, so ignored fixtures are listed too.
    b2Fixed ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, b2Fixed fraction) override
    {
        hits.push_back(fixture);
        points.push_back(point);
        switch (mode)
        {
        case e_closest:
            return fraction;
        case e_ignore:
            return fx(-1.0);
        case e_stop:
            return b2Fixed();
        default:
            return fx(1.0);
        }
    }
    Mode mode = e_closest;
    std::vector<b2Fixture*> hits;
    std::vector<b2Vec2> points;
};

// Turns each drawing call into a letter, so a whole frame can be compared as one string. Capitals
// stand for solid shapes, small letters for outlines and the rest.
class CountingDraw : public b2Draw
{
public:
    void DrawPolygon(const b2Vec2*, int32_t, const b2Color&) override { log += "p"; }
    void DrawSolidPolygon(const b2Vec2*, int32_t, const b2Color& color) override
    {
        log += "P";
        // The green channel alone is kept, as a raw fixed-point number: 1.0 is stored as 65536.
        colors.push_back(color.g.raw());
    }
    void DrawCircle(const b2Vec2&, b2Fixed, const b2Color&) override { log += "c"; }
    void DrawSolidCircle(const b2Vec2&, b2Fixed, const b2Vec2&, const b2Color&) override { log += "C"; }
    void DrawParticles(const b2Vec2*, b2Fixed, const b2ParticleColor*, int32_t) override { log += "x"; }
    void DrawSegment(const b2Vec2&, const b2Vec2&, const b2Color&) override { log += "s"; }
    void DrawTransform(const b2Transform&) override { log += "t"; }
    std::string log;
    std::vector<int32_t> colors;
};

}  // namespace

TEST(PhysicsWorld, BodyListsNewestFirstAndStaticApart)
{
    auto world = makeWorld();
    b2Body* ground = addGround(world.get());
    b2Body* a = addBox(world.get(), 0.0, 1.0, 0.5, 0.5);
    b2Body* wall = addBox(world.get(), 5.0, 1.0, 0.5, 0.5, 0.0, b2_staticBody);
    b2Body* b = addBox(world.get(), 0.0, 3.0, 0.5, 0.5, 0.0, b2_kinematicBody);
    b2Body* c = addCircle(world.get(), 0.0, 5.0, 0.5);

    // The kinematic body shares the list with the dynamic ones; static bodies have their own list
    // and their own count.
    EXPECT_EQ(listOf(world->GetBodyList()), (std::vector<const b2Body*>{c, b, a}));
    EXPECT_EQ(listOf(world->GetStaticBodyList()), (std::vector<const b2Body*>{wall, ground}));
    EXPECT_EQ(world->GetBodyCount(), 3);
    EXPECT_EQ(world->GetStaticBodyCount(), 2);

    world->DestroyBody(b);
    world->DestroyBody(ground);
    EXPECT_EQ(listOf(world->GetBodyList()), (std::vector<const b2Body*>{c, a}));
    EXPECT_EQ(listOf(world->GetStaticBodyList()), (std::vector<const b2Body*>{wall}));
    EXPECT_EQ(world->GetBodyCount(), 2);
    EXPECT_EQ(world->GetStaticBodyCount(), 1);
    // Removing b from the middle must mend the backward links as well, which the forward walk in
    // listOf would not notice.
    EXPECT_EQ(c->m_prev, nullptr);
    EXPECT_EQ(a->m_prev, c);
}

TEST(PhysicsWorld, ContactsAreListedNewestFirstInPairOrder)
{
    auto world = makeWorld();
    addGround(world.get());
    for (int i = 0; i < 4; ++i)
        addBox(world.get(), i * 0.99, 0.5, 0.5, 0.5);
    step(world.get());
    // Four boxes on the ground make four contacts, and neighbours 0.99 apart with a width of 1.0
    // overlap and add three more.
    ASSERT_EQ(world->GetContactCount(), 7);

    // The broad phase hands pairs over in ascending proxy order and each new
    // contact goes to the head, so the list runs in descending pair order.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
    {
        // A fixture can own several proxies, one per child shape, so the contact's child index
        // picks the one that took part in the pair.
        const int32_t idA = c->GetFixtureA()->m_proxies[c->GetChildIndexA()].proxyId;
        const int32_t idB = c->GetFixtureB()->m_proxies[c->GetChildIndexB()].proxyId;
        // Ordered by size, because which fixture ends up as A does not have to follow the proxy
        // order.
        pairs.emplace_back(std::min(idA, idB), std::max(idA, idB));
    }
    EXPECT_TRUE(std::is_sorted(pairs.rbegin(), pairs.rend()));

    // Each body's edge list is newest first as well.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
    {
        const b2Contact* previous = nullptr;
        for (b2ContactEdge* e = b->GetContactList(); e; e = e->next)
        {
            if (previous)
            {
                bool before = false;
                // Searches the world list from the previous contact onwards. Finding the current
                // one there shows that the body's edges keep the same newest-first order as the
                // world.
                for (const b2Contact* c = previous->m_next; c; c = c->m_next)
                    before = before || c == e->contact;
                EXPECT_TRUE(before);
            }
            previous = e->contact;
        }
    }
}

namespace
{

// Logs each callback as a letter with the body concerned, so the phases of a step and the order of
// bodies within them can be read from one sequence.
class OrderListener : public b2ContactListener
{
public:
    using b2ContactListener::BeginContact;

    void BeginContact(b2Contact* c) override { log.push_back({'B', dynamicOf(c)}); }
    void PreSolve(b2Contact* c, const b2Manifold*) override { log.push_back({'P', dynamicOf(c)}); }
    void PostSolve(b2Contact* c, const b2ContactImpulse*) override { log.push_back({'S', dynamicOf(c)}); }

    // Either fixture may belong to the ground, so the dynamic side is looked up. With two dynamic
    // bodies it would return that of fixture A.
    static const b2Body* dynamicOf(b2Contact* c)
    {
        const b2Body* a = c->GetFixtureA()->GetBody();
        return a->GetType() == b2_dynamicBody ? a : c->GetFixtureB()->GetBody();
    }

    std::vector<std::pair<char, const b2Body*>> log;
};

}  // namespace

TEST(PhysicsWorld, StepOrderAndIslandOrder)
{
    auto world = makeWorld();
    OrderListener listener;
    world->SetContactListener(&listener);
    addGround(world.get());
    // Both already overlap the ground: their new fixtures are paired at the
    // start of the step, updated by Collide, then solved island by island.
    b2Body* older = addBox(world.get(), -5.0, 0.49, 0.5, 0.5);
    b2Body* newer = addBox(world.get(), 5.0, 0.49, 0.5, 0.5);
    ASSERT_EQ(world->GetContactCount(), 0);
    // Creating a fixture sets this flag but makes no contacts yet; the next step finds the pairs
    // and clears it.
    ASSERT_NE(world->m_flags & b2World::e_newFixture, 0u);

    step(world.get());
    EXPECT_EQ(world->m_flags & b2World::e_newFixture, 0u);
    ASSERT_EQ(world->GetContactCount(), 2);
    EXPECT_TRUE(world->GetContactList()->IsTouching());

    // Collide walks the contact list (newest contact first: the pairs came in
    // ascending proxy order), then islands are seeded in body-list order.
    using Log = std::vector<std::pair<char, const b2Body*>>;
    // Begin and PreSolve come together for each contact because both are raised while that contact
    // is updated. The PostSolve entries follow in a block, since solving starts once all contacts
    // have been updated.
    EXPECT_EQ(listener.log, (Log{{'B', newer}, {'P', newer}, {'B', older}, {'P', older}, {'S', newer}, {'S', older}}));

    // In the second step the boxes are already touching, so the begin entries must be gone while
    // the rest keeps its order.
    listener.log.clear();
    step(world.get());
    EXPECT_EQ(listener.log, (Log{{'P', newer}, {'P', older}, {'S', newer}, {'S', older}}));
}

TEST(PhysicsWorld, StructuralChangesAreRefusedDuringTheStep)
{
    auto world = makeWorld();
    addGround(world.get());
    // Starts above its resting height near 0.5, so touching begins during one of the looped steps,
    // after the listener has been installed.
    b2Body* box = addBox(world.get(), 0.0, 0.6, 0.5, 0.5);
    b2Body* other = addBox(world.get(), 5.0, 5.0, 0.5, 0.5);
    b2DistanceJointDef jd;
    jd.Initialize(other, addBox(world.get(), 7.0, 5.0, 0.5, 0.5), other->GetPosition(), vec(7.0, 5.0));
    b2Joint* joint = world->CreateJoint(&jd);

    MeddlingListener listener;
    listener.world = world.get();
    listener.other = other;
    listener.joint = joint;
    world->SetContactListener(&listener);

    for (int i = 0; i < 20 && listener.calls == 0; ++i)
        step(world.get());
    // The loop ends with the step that made the first call, so exactly one contact may have begun
    // in that step.
    ASSERT_EQ(listener.calls, 1);
    EXPECT_TRUE(listener.locked);
    EXPECT_FALSE(world->IsLocked());
    EXPECT_EQ(listener.createdBody, nullptr);
    EXPECT_EQ(listener.createdFixture, nullptr);
    EXPECT_EQ(listener.createdJoint, nullptr);

    // Nothing changed.
    EXPECT_EQ(world->GetBodyCount(), 3);
    EXPECT_EQ(world->GetJointCount(), 1);
    EXPECT_EQ(box->GetType(), b2_dynamicBody);
    EXPECT_EQ(box->m_fixtureCount, 1);
    // Had the transform to (50, 50) gone through, y would be far above 1.0; the mass checks below
    // do the same for DestroyFixture and SetMassData.
    EXPECT_LT(box->GetPosition().y, fx(1.0));
    EXPECT_GT(box->GetMass(), b2Fixed());
    EXPECT_NE(box->GetMass(), fx(9.0));
    EXPECT_EQ(world->GetJointList(), joint);

    // Outside the step the same calls work.
    b2BodyDef bd;
    EXPECT_NE(world->CreateBody(&bd), nullptr);
}

TEST(PhysicsWorld, DestroyBodyAnnouncesJointsThenFixtures)
{
    auto world = makeWorld();
    GoodbyeRecorder recorder;
    recorder.world = world.get();
    world->SetDestructionListener(&recorder);

    addGround(world.get());
    b2Body* body = addBox(world.get(), 0.0, 0.5, 0.5, 0.5);
    b2CircleShape circle;
    circle.m_radius = fx(0.25);
    body->CreateFixture(&circle, fx(1.0));
    b2Body* a = addBox(world.get(), 3.0, 3.0, 0.5, 0.5);
    b2Body* b = addBox(world.get(), -3.0, 3.0, 0.5, 0.5);
    b2RevoluteJointDef rd;
    // The doomed body is bodyA in this joint and bodyB in the next, so both sides of a joint are
    // covered when its edges are unlinked.
    rd.Initialize(body, a, body->GetPosition());
    world->CreateJoint(&rd);
    b2DistanceJointDef dd;
    dd.Initialize(b, body, b->GetPosition(), body->GetPosition());
    b2Joint* survivor = nullptr;
    world->CreateJoint(&dd);
    b2DistanceJointDef keep;
    keep.Initialize(a, b, a->GetPosition(), b->GetPosition());
    survivor = world->CreateJoint(&keep);
    step(world.get());
    ASSERT_GT(world->GetContactCount(), 0);

    world->DestroyBody(body);
    // Two joints and then the box and the circle, with capitals throughout: nothing may be torn
    // down before its goodbye.
    EXPECT_EQ(recorder.log, "JJFF");
    EXPECT_EQ(world->GetJointCount(), 1);
    EXPECT_EQ(world->GetJointList(), survivor);
    EXPECT_EQ(world->GetContactCount(), 0);
    // What remains is one proxy each for the ground, a and b.
    EXPECT_EQ(world->GetProxyCount(), 3);
    // Each neighbour had two joint edges. The one to the destroyed body must be gone from both
    // lists, leaving the surviving joint as the single entry.
    EXPECT_EQ(a->GetJointList()->joint, survivor);
    EXPECT_EQ(b->GetJointList()->joint, survivor);
    EXPECT_EQ(a->GetJointList()->next, nullptr);

    // Joint destruction wakes both bodies.
    a->SetAwake(false);
    b->SetAwake(false);
    world->DestroyJoint(survivor);
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(b->IsAwake());
    EXPECT_EQ(a->GetJointList(), nullptr);
    EXPECT_EQ(world->GetJointCount(), 0);

    // Only the joint types 1 to 11 exist.
    b2JointDef unknown;
    unknown.bodyA = a;
    unknown.bodyB = b;
    // Tries the values just outside both ends of the range and a negative one. A refused type
    // returns null and must not raise the joint count.
    for (const int32_t type : {0, 12, -1})
    {
        unknown.type = static_cast<b2JointType>(type);
        EXPECT_EQ(world->CreateJoint(&unknown), nullptr) << type;
    }
    EXPECT_EQ(world->GetJointCount(), 0);
}

TEST(PhysicsWorld, QueryAABBStopsAtFirstFalse)
{
    auto world = makeWorld();
    for (int i = 0; i < 5; ++i)
        addBox(world.get(), i * 2.0, 0.0, 0.5, 0.5);
    b2AABB box;
    // The area ends at x = 5.0, so the boxes at 0, 2 and 4 are hit, while the one at 6 begins at
    // 5.5.
    box.lowerBound = vec(-1.0, -1.0);
    box.upperBound = vec(5.0, 1.0);

    CollectingQuery all;
    world->QueryAABB(&all, box);
    EXPECT_EQ(all.found.size(), 3u);

    CollectingQuery one;
    one.stopAfter = 1;
    world->QueryAABB(&one, box);
    EXPECT_EQ(one.found.size(), 1u);
    // Nothing moved between the two queries, so the tree is walked in the same order and the first
    // hit must agree.
    EXPECT_EQ(one.found[0], all.found[0]);
}

TEST(PhysicsWorld, RayCastAnswersClipIgnoreStopAndContinue)
{
    auto world = makeWorld();
    b2Body* near = addBox(world.get(), 2.0, 0.0, 0.5, 0.5, 0.0, b2_staticBody);
    b2Body* mid = addBox(world.get(), 5.0, 0.0, 0.5, 0.5, 0.0, b2_staticBody);
    b2Body* far = addBox(world.get(), 8.0, 0.0, 0.5, 0.5, 0.0, b2_staticBody);
    const b2Vec2 p1 = vec(0.0, 0.1);
    const b2Vec2 p2 = vec(10.0, 0.1);

    WorldRayRecorder all;
    all.mode = WorldRayRecorder::e_all;
    world->RayCast(&all, p1, p2);
    EXPECT_EQ(all.hits.size(), 3u);

    WorldRayRecorder ignore;
    ignore.mode = WorldRayRecorder::e_ignore;
    world->RayCast(&ignore, p1, p2);
    // Ignoring a fixture must not shorten the ray, so the ones behind it are still reported.
    EXPECT_EQ(ignore.hits.size(), 3u);

    WorldRayRecorder stop;
    stop.mode = WorldRayRecorder::e_stop;
    world->RayCast(&stop, p1, p2);
    EXPECT_EQ(stop.hits.size(), 1u);

    // Clipping: whatever the visiting order, the last report is the nearest.
    WorldRayRecorder closest;
    // Each answer cuts the ray at the hit just reported, so a later report has to be nearer. The
    // number of hits depends on the visiting order, which is why the last one is checked and not
    // the count.
    world->RayCast(&closest, p1, p2);
    ASSERT_FALSE(closest.hits.empty());
    EXPECT_EQ(closest.hits.back()->GetBody(), near);
    const b2Vec2 hit = closest.points.back();
    // The near face is at 2.0 − 0.5 = 1.5, inside the accepted span of 1.47 to 1.51.
    EXPECT_NEAR(toDouble(hit.x), 1.49, 0.02);
    // ((1 - f) × y1 + f × y2) rounds each product down.
    EXPECT_NEAR(hit.y.raw(), fx(0.1).raw(), 1);
    (void)mid;
    (void)far;
}

TEST(PhysicsWorld, ZeroStepUpdatesContactsOnly)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.5, 0.5, 0.5);
    step(world.get());
    // Keeps the inverse of the last real step. Box2D scales the impulses carried over from one
    // step to the next by the ratio of the step lengths, so an empty step must not overwrite it.
    const b2Fixed invDt0 = world->m_inv_dt0;
    EXPECT_EQ(invDt0, kDt.reciprocal());
    const b2Vec2 p = box->GetPosition();
    const b2Vec2 v = box->GetLinearVelocity();

    // The force must vanish without ever reaching the velocity: a step of no or negative length
    // skips the integration but still clears forces.
    box->ApplyForceToCenter(vec(10.0, 0.0), true);
    for (const int32_t dt : {0, -1092})
    {
        world->Step(raw(dt), 8, 1, 1);
        EXPECT_EQ(box->GetPosition(), p);
        EXPECT_EQ(box->GetLinearVelocity(), v);
        EXPECT_EQ(world->m_inv_dt0, invDt0);
        EXPECT_EQ(box->m_force, b2Vec2());
    }
    EXPECT_EQ(world->GetContactCount(), 1);
}

TEST(PhysicsWorld, FreeFallGainsGravityTimesStep)
{
    auto world = makeWorld();
    b2Body* body = addCircle(world.get(), 0.0, 10.0, 0.5);
    step(world.get());
    // h × (1.0 × −10) = (1092 × −655360) >> 16, times the damping reciprocal 1.0.
    EXPECT_EQ(body->GetLinearVelocity().y.raw(), -10920);
    EXPECT_EQ(body->GetLinearVelocity().x.raw(), 0);
    // Position is advanced with the new velocity: 1092 × −10920 is −11924640, and shifting right
    // by 16 rounds down to −182.
    EXPECT_EQ(body->GetPosition().y.raw(), 10 * 65536 - 182);
    EXPECT_EQ(body->m_xf0.p.y, fx(10.0));  // the transform before the step

    // Damping divides by (1 + h × damping).
    auto damped = makeWorld();
    b2Body* d = addCircle(damped.get(), 0.0, 10.0, 0.5);
    d->SetLinearDamping(fx(2.0));
    d->SetGravityScale(fx(0.5));
    step(damped.get());
    const b2Fixed dampL = (fx(1.0) + kDt * fx(2.0)).reciprocal();
    // Multiplies in the same order as the step so that the rounding matches: gravity halves to
    // −5.0, the step makes it −5460 raw, and the damping factor of about 0.968 leaves roughly
    // −5284.
    EXPECT_EQ(d->GetLinearVelocity().y, (kDt * (fx(0.5) * fx(-10.0))) * dampL);
}

TEST(PhysicsWorld, MotionPerStepIsCapped)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    // h × v = 38011 squares to 22046 exactly: not limited.
    b2Body* free = addCircle(world.get(), 0.0, 0.0, 0.5);
    // This is the smallest raw speed that reaches the limit case: 2281217 × 1092 >> 16 is 38011,
    // while one less gives 38010.
    free->SetLinearVelocity(b2Vec2(raw(2281217), b2Fixed()));
    // h × v = 38012 squares to 22047: scaled down to about 0.58 per step.
    b2Body* capped = addCircle(world.get(), 0.0, 10.0, 0.5);
    capped->SetLinearVelocity(b2Vec2(raw(2281277), b2Fixed()));
    step(world.get());

    EXPECT_EQ(free->GetLinearVelocity().x.raw(), 2281217);
    // Uncapped motion is exactly h × v, so no scaling may touch even the last bit.
    EXPECT_EQ(free->GetPosition().x.raw(), 38011);
    EXPECT_LT(capped->GetLinearVelocity().x.raw(), 2281277);
    // The limiter works on the velocity and the position follows from it, so rounding can move the
    // result by a few raw units.
    EXPECT_NEAR(capped->GetPosition().x.raw(), 38010, 3);

    // Rotation likewise: at most 0.2 pi per step.
    b2Body* spinner = addCircle(world.get(), 0.0, 20.0, 0.5);
    // At 100.0 the body would turn by about 1.67 in a step, well above 0.2 pi, which is about
    // 0.628 or 41177 raw.
    spinner->SetAngularVelocity(fx(100.0));
    step(world.get());
    EXPECT_LT(spinner->GetAngularVelocity(), fx(100.0));
    EXPECT_NEAR(spinner->GetAngle().raw(), 41177, 3);
}

TEST(PhysicsWorld, ForcesAreClearedUnlessAsked)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    b2Body* body = addCircle(world.get(), 0.0, 0.0, 0.5);
    body->ApplyForce(vec(4.0, 0.0), body->GetWorldCenter() + vec(0.0, 1.0), true);
    // The force acts 1.0 above the centre, so the torque is 0 × 0 − 1 × 4 = −4.
    EXPECT_EQ(body->m_torque, b2Cross(vec(0.0, 1.0), vec(4.0, 0.0)));
    step(world.get());
    EXPECT_EQ(body->m_force, b2Vec2());
    EXPECT_EQ(body->m_torque.raw(), 0);
    EXPECT_GT(body->GetLinearVelocity().x.raw(), 0);

    world->SetAutoClearForces(false);
    body->ApplyForceToCenter(vec(4.0, 0.0), true);
    step(world.get());
    // With automatic clearing off, the force outlives the step and would act again in the next one
    // until it is cleared.
    EXPECT_EQ(body->m_force, vec(4.0, 0.0));
}

TEST(PhysicsWorld, OneRestlessBodyKeepsItsIslandAwake)
{
    auto world = makeWorld();
    addGround(world.get());
    // Two islands on one static ground: a stack whose top may not sleep,
    // and a lone box. The ground joins both.
    addBox(world.get(), -5.0, 0.5, 0.5, 0.5);
    b2Body* top = addBox(world.get(), -5.0, 1.5, 0.5, 0.5);
    // A body that may not sleep holds the shortest rest time of its island at zero, and sleep is
    // decided for the island as a whole, so the box beneath it stays awake too.
    top->SetSleepingAllowed(false);
    b2Body* lone = addBox(world.get(), 5.0, 0.5, 0.5, 0.5);

    step(world.get(), 120);
    EXPECT_FALSE(lone->IsAwake());
    // Static bodies are not in this list, so the loop sees the two stacked boxes and the lone one.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
    {
        if (b != lone)
        {
            EXPECT_TRUE(b->IsAwake());
        }
    }
    // The ground was solved in both islands and left without its flag.
    EXPECT_EQ(world->GetStaticBodyList()->m_flags & b2Body::e_islandFlag, 0);
    EXPECT_LT(lone->GetPosition().y, fx(0.52));
    EXPECT_LT(top->GetPosition().y, fx(1.54));

    top->SetSleepingAllowed(true);
    // 40 steps add up to 40 × 1092 = 43680 raw of rest, enough to pass the half second of 32768
    // now that the top box may sleep.
    step(world.get(), 40);
    EXPECT_FALSE(top->IsAwake());
}

TEST(PhysicsWorld, SleepingStopsAfterHalfASecondOfRest)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.6, 0.5, 0.5);
    // Counts the steps until sleep. 30 × 1092 = 32760 is still 8 short of half a second, so 31 is
    // the earliest possible, and the fall from 0.6 comes on top. The bound of 600 keeps the loop
    // finite if the box never settles.
    int32_t steps = 0;
    while (box->IsAwake() && steps < 600)
    {
        step(world.get());
        ++steps;
    }
    ASSERT_FALSE(box->IsAwake());
    // At least 32768 of accumulated rest at 1092 per step.
    EXPECT_GE(steps, 31);
    // Falling asleep zeroes the velocity and restarts the rest timer, so a body woken later has to
    // earn the full half second again.
    EXPECT_EQ(box->GetLinearVelocity(), b2Vec2());
    EXPECT_EQ(box->m_sleepTime.raw(), 0);

    // Asleep, it stays put; SetAllowSleeping(false) wakes everything.
    const b2Vec2 p = box->GetPosition();
    step(world.get(), 10);
    EXPECT_EQ(box->GetPosition(), p);
    world->SetAllowSleeping(false);
    EXPECT_TRUE(box->IsAwake());
    step(world.get(), 60);
    EXPECT_TRUE(box->IsAwake());
}

// Rest means w × w below 80 and v · v below 7 (raw); the raw speeds on either
// side of each limit, drifting freely, decide whether a lone body sleeps.
TEST(PhysicsWorld, SleepTolerancesAreExclusiveLimits)
{
    struct Case
    {
        int32_t v, w;
        bool sleeps;
    };
    // The limits apply to the shifted squares: 2289² >> 16 is 79 and 2290² >> 16 is 80; 677² >> 16
    // is 6 and 678² >> 16 is 7. The negative spin shows that the sign plays no part, and the last
    // case holds both speeds just below their limits.
    const Case cases[] = {{0, 2289, true}, {0, 2290, false}, {0, -2290, false},
                          {677, 0, true},  {678, 0, false},  {677, 2289, true}};
    for (const Case& c : cases)
    {
        auto world = std::make_unique<b2World>(b2Vec2());
        b2Body* box = addBox(world.get(), 0.0, 0.0, 0.5, 0.5);
        box->SetLinearVelocity(b2Vec2(raw(c.v), b2Fixed()));
        box->SetAngularVelocity(raw(c.w));
        // Without gravity or contacts the speeds stay as set, and 40 steps exceed the 31 that
        // sleeping needs, so the tolerances alone decide.
        step(world.get(), 40);
        EXPECT_EQ(box->IsAwake(), !c.sleeps) << c.v << " " << c.w;
    }
}

// An island without contacts or joints counts as solved only once a position
// pass has run: with no position iterations a resting lone body stays awake.
TEST(PhysicsWorld, LoneBodySleepsOnlyAfterAPositionPass)
{
    for (const int32_t positionIterations : {1, 0})
    {
        auto world = std::make_unique<b2World>(b2Vec2());
        b2Body* box = addBox(world.get(), 0.0, 0.0, 0.5, 0.5);
        for (int32_t i = 0; i < 40; ++i)
            world->Step(kDt, 8, positionIterations, 1);
        // Both runs last long enough for the rest timer, so the position pass is the one thing
        // that separates them.
        EXPECT_EQ(box->IsAwake(), positionIterations == 0) << positionIterations;
    }
}

// A ball rattling between two walls a hair apart finds a time of impact on
// each wall again and again: each contact is swept at most nine times a step.
TEST(PhysicsWorld, ContactStopsSubSteppingAfterNineImpactsInAStep)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    b2BodyDef bd;
    b2Body* walls = world->CreateBody(&bd);
    b2EdgeShape edge;
    for (const double x : {-0.112, 0.112})
    {
        edge.Set(vec(x, -1.0), vec(x, 1.0));
        walls->CreateFixture(&edge, b2Fixed());
    }
    // With radius 0.1 between walls at ±0.112 the ball has 0.012 of room on each side, while its
    // speed of 30.0 carries it about 0.5 in a step. Full restitution keeps it bouncing through
    // that whole distance.
    b2Body* ball = addCircle(world.get(), 0.0, 0.0, 0.1);
    ball->GetFixtureList()->SetRestitution(fx(1.0));
    ball->SetLinearVelocity(vec(30.0, 0.0));
    // A single step, because the counter being read belongs to the current step.
    step(world.get());
    int32_t most = 0;
    for (b2Contact* c = world->GetContactList(); c != nullptr; c = c->GetNext())
        most = std::max(most, c->m_toiCount);
    // Demands exactly 9 and not merely at most 9, so the test also fails if the scene stops
    // producing enough impacts to reach the limit.
    EXPECT_EQ(most, 9);
}

TEST(PhysicsWorld, ContinuousCollisionStopsFastBodiesAtThinWalls)
{
    for (const bool continuous : {true, false})
    {
        auto world = std::make_unique<b2World>(b2Vec2());
        world->SetContinuousPhysics(continuous);
        b2BodyDef bd;
        b2Body* wall = world->CreateBody(&bd);
        b2EdgeShape edge;
        edge.Set(vec(0.0, -2.0), vec(0.0, 2.0));
        wall->CreateFixture(&edge, b2Fixed());

        b2Body* ball = addCircle(world.get(), -1.0, 0.1, 0.1);
        // About 0.567 per step, just under the motion cap of 0.58. Without the sweep the ball goes
        // from −1.0 to −0.43 and then to 0.13, so no step ends with it overlapping the wall.
        ball->SetLinearVelocity(vec(34.0, 0.0));
        step(world.get(), 10);

        if (continuous)
            EXPECT_LT(ball->GetPosition().x, b2Fixed()) << "tunnelled";
        else
            EXPECT_GT(ball->GetPosition().x, b2Fixed()) << "the scene no longer needs the sweep";
    }
}

// The continuous pass keeps its list of sweepable contacts between steps.
// Here the contact of a fast ball and a thin plank exists before the change
// that makes it sweepable; the change alone must bring it into the list.
TEST(PhysicsWorld, ContactTurnedSweepableAfterItExistsIsSwept)
{
    // Three ways to make an existing contact eligible. Box2D does not sweep two ordinary dynamic
    // bodies against each other, but does so once one of them is a bullet or not dynamic; a sensor
    // has to become solid first.
    enum Change
    {
        e_bullet,
        e_sensorOff,
        e_plankKinematic
    };
    for (const Change change : {e_bullet, e_sensorOff, e_plankKinematic})
    {
        // The unchanged run is the control: there the ball must pass the plank, or stopping in the
        // other run would say nothing about the sweep.
        for (const bool changed : {true, false})
        {
            auto world = std::make_unique<b2World>(b2Vec2());
            const BallAndPlank scene = buildBallAndPlank(world.get());
            b2Body* ball = scene.ball;
            b2Body* plank = scene.plank;
            // A sensor is never swept, whatever the other body.
            if (change == e_sensorOff)
                plank->SetType(b2_staticBody);
            ball->GetFixtureList()->SetSensor(change == e_sensorOff);

            step(world.get());
            // The contact has to exist, with the ball still short of the plank, before the change
            // is made. Otherwise it would be created already eligible, and updating the kept list
            // would go untested.
            ASSERT_EQ(world->GetContactCount(), 1) << change;
            ASSERT_LT(ball->GetPosition().x, fx(-0.15)) << change;
            if (changed && change == e_bullet)
                ball->SetBullet(true);
            if (changed && change == e_sensorOff)
                ball->GetFixtureList()->SetSensor(false);
            if (changed && change == e_plankKinematic)
                plank->SetType(b2_kinematicBody);
            step(world.get(), 3);

            if (changed)
                EXPECT_LT(ball->GetPosition().x, plank->GetPosition().x) << change << " tunnelled";
            else
                EXPECT_GT(ball->GetPosition().x, plank->GetPosition().x) << change << " needs no sweep";
        }
    }
}

TEST(PhysicsWorld, SubSteppingStopsAfterTheFirstImpact)
{
    auto world = std::make_unique<b2World>(b2Vec2());
    world->SetSubStepping(true);
    b2BodyDef bd;
    b2Body* wall = world->CreateBody(&bd);
    b2EdgeShape edge;
    edge.Set(vec(0.0, -2.0), vec(0.0, 2.0));
    wall->CreateFixture(&edge, b2Fixed());
    b2Body* ball = addCircle(world.get(), -0.5, 0.1, 0.1);
    ball->SetLinearVelocity(vec(34.0, 0.0));

    // One full step would take the ball from −0.5 to about 0.07, so it meets the wall within this
    // call and the pass is left unfinished.
    step(world.get());
    EXPECT_FALSE(world->m_stepComplete);
    // The next steps finish the pass before solving normally again.
    step(world.get(), 5);
    EXPECT_TRUE(world->m_stepComplete);
    EXPECT_LT(ball->GetPosition().x, b2Fixed());
}

TEST(PhysicsWorld, StepTimingsOnlyWhileProfiling)
{
    auto world = makeWorld();
    buildPyramid(world.get(), 10);
    b2Body* ball = addCircle(world.get(), -8.0, 3.0, 0.1);
    ball->SetBullet(true);
    ball->SetLinearVelocity(vec(40.0, 0.0));

    // These counters are global and may already hold values from other tests, so their starting
    // values are saved and compared against.
    const int32_t toiCalls = b2_toiCalls;
    const float toiTime = b2_toiTime;
    for (int32_t i = 0; i < 20; ++i)
    {
        step(world.get());
        const b2Profile& p = world->GetProfile();
        EXPECT_EQ(p.step + p.collide + p.solve + p.solveInit + p.solveVelocity + p.solvePosition + p.broadphase +
                      p.solveTOI,
                  0.0f);
    }
    // Shows that sweeps did run in the unprofiled steps; without that, an unchanged time would be
    // no evidence.
    EXPECT_GT(b2_toiCalls, toiCalls) << "the scene no longer sweeps";
    EXPECT_EQ(b2_toiTime, toiTime);

    world->SetProfiling(true);
    // The sweep has its own global switch besides the world's, and both are needed for the checks
    // below. It is turned off again after the loop so that it does not leak into other tests.
    b2_toiProfiling = true;
    float stepTotal = 0.0f;
    float solveTotal = 0.0f;
    for (int32_t i = 0; i < 20; ++i)
    {
        step(world.get());
        stepTotal += world->GetProfile().step;
        solveTotal += world->GetProfile().solveVelocity;
    }
    b2_toiProfiling = false;
    EXPECT_GT(stepTotal, 0.0f);
    EXPECT_GT(solveTotal, 0.0f);
    EXPECT_GT(b2_toiTime, toiTime);
}

TEST(PhysicsWorld, DebugDrawFollowsTheFlags)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 2.0, 0.5, 0.5);
    addCircle(world.get(), 3.0, 2.0, 0.5);
    b2RevoluteJointDef rd;
    rd.Initialize(box, world->GetStaticBodyList(), box->GetPosition());
    world->CreateJoint(&rd);
    CountingDraw draw;
    world->SetDebugDraw(&draw);

    draw.SetFlags(b2Draw::e_shapeBit);
    world->DrawDebugData();
    // The newer circle is drawn before the box, as in the body list, and the ground is absent
    // because static shapes have a flag of their own.
    EXPECT_EQ(draw.log, "CP");
    EXPECT_EQ(draw.colors, (std::vector<int32_t>{65536}));  // awake dynamic: (0.3, 1.0, 0.3)

    draw.log.clear();
    draw.SetFlags(b2Draw::e_staticShapeBit | b2Draw::e_jointBit | b2Draw::e_aabbBit | b2Draw::e_centerOfMassBit);
    world->DrawDebugData();
    // The new flags replace the old ones, so no solid shape appears. The string also fixes the
    // order of the drawing passes, ending with outline polygons and then transforms.
    EXPECT_EQ(draw.log, "scpptt");

    world->SetDebugDraw(nullptr);
    // Has to return quietly when no drawer is set.
    world->DrawDebugData();
}

// Reaches the two callbacks through their data pointer, so the counts can live on the test's own
// stack.
struct AllocationCount
{
    int32_t allocations = 0;
    int32_t frees = 0;
};

void* countingAlloc(int32_t size, void* data)
{
    ++static_cast<AllocationCount*>(data)->allocations;
    return std::malloc(static_cast<size_t>(size));
}

void countingFree(void* p, void* data)
{
    ++static_cast<AllocationCount*>(data)->frees;
    std::free(p);
}

TEST(PhysicsWorld, CrowdedWorldReusesItsScratchBetweenSteps)
{
    auto world = makeWorld();
    buildPyramid(world.get(), 20);
    // The first step is a warm-up in which the scratch memory may grow to the size this island
    // needs; the second one is measured.
    step(world.get());
    // The island outgrows the fixed scratch stack.
    ASSERT_GT(world->m_stackAllocator.GetMaxAllocation(), b2_stackSize);

    AllocationCount count;
    // Installed after the scene is built and warmed up, so just the allocations of one settled
    // step are counted.
    b2SetAllocFreeCallbacks(countingAlloc, countingFree, &count);
    step(world.get());
    // Taken out before the checks and before the world is destroyed, since count is a local and
    // the callbacks must not keep a pointer to it.
    b2SetAllocFreeCallbacks(nullptr, nullptr, nullptr);
    EXPECT_EQ(count.allocations, 0);
    EXPECT_EQ(count.frees, 0);
    // Every scratch block taken during the step must have been handed back by its end.
    EXPECT_EQ(world->m_stackAllocator.GetEntryCount(), 0);
}

TEST(PhysicsWorld, DestructorReleasesChainsAndEverythingElse)
{
    auto world = makeWorld();
    b2BodyDef bd;
    b2Body* ground = world->CreateBody(&bd);
    b2ChainShape chain;
    // Four vertices form three edges, and each edge is a child with its own proxy, hence the count
    // of 3 below.
    const b2Vec2 points[4] = {vec(-5.0, 1.0), vec(-1.0, 0.0), vec(1.0, 0.0), vec(5.0, 1.0)};
    chain.CreateChain(points, 4);
    ground->CreateFixture(&chain, b2Fixed());
    EXPECT_EQ(world->GetProxyCount(), 3);
    // The circles fall onto the chain from different heights, so the world is destroyed while
    // contacts still exist and must be released along with the bodies.
    for (int i = 0; i < 5; ++i)
        addCircle(world.get(), i * 0.5 - 1.0, 2.0 + i, 0.2);
    step(world.get(), 60);
    EXPECT_GT(world->GetContactCount(), 0);
    // The sanitizer's leak check fails the run if a chain's vertices stay.
    world.reset();
}
