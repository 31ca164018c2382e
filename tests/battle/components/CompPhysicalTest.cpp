/*
 * Drives the physical component of battle objects against a real physics world and checks the
 * bodies and fixtures it makes. Settings sit in a saved block and a live block: a reset carries
 * saved values into the live ones, so the tests edit the saved block before a reset and the live
 * block when a change must count at once. Starting, stopping and ticking go through the owning
 * object, which reaches the component. Positions and velocities are compared as raw 16.16 numbers,
 * where 0x10000 is 1.0.
 */
#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "support/BattleWorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using battletest::BattleWorld;
using kv::CompPhysical;

// The cast is unchecked: it relies on the object's physical slot holding a CompPhysical, as it
// does for the objects these tests build.
CompPhysical* physicalOf(kv::GameObject* o)
{
    return static_cast<CompPhysical*>(o->physical);
}

TEST(CompPhysical, DefaultsBuildAStaticBodyThatStartTurnsDynamic)
{
    BattleWorld w;
    kv::GameObject* o = w.addBody(BattleWorld::BOX, 1.5f, 2.0f, 2);
    CompPhysical* p = physicalOf(o);
    b2Body* body = p->getBody();
    ASSERT_NE(body, nullptr);
    // The object has already been started by the time addBody returns, so the body is dynamic here
    // and no longer static.
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_EQ(body->GetPosition().x.raw(), 0x18000);
    EXPECT_EQ(body->GetUserData(), o);
    const b2Fixture* f = body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetUserData(), o);
    EXPECT_EQ(f->GetFriction().raw(), kv::fixed(0.2f));
    EXPECT_EQ(f->GetFilterData().categoryBits, 1);
    EXPECT_EQ(f->GetFilterData().maskBits, 3);

    // Without the auto-start bit an automatic start leaves the body static.
    p->saved().flags &= ~CompPhysical::FLAG_STARTED;
    o->stop();
    // The bit was cleared only in the saved block, and this reset brings the change into the live
    // one, so it has to come before the start. The body pointer is used again afterwards, so the
    // reset must keep the existing body.
    o->resetData(&w.world);
    o->start();
    EXPECT_EQ(body->GetType(), b2_staticBody);
    // enable(false) makes the body dynamic even though the auto-start bit is still clear.
    p->enable(false);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
}

TEST(CompPhysical, TemporaryGroupLastsThirtyTicks)
{
    BattleWorld w;
    kv::GameObject* o = w.addBody(BattleWorld::BOX, 0, 0, 2);
    CompPhysical* p = physicalOf(o);
    p->saved().flags |= CompPhysical::FLAG_TEMPORARY_GROUP;
    p->saved().groupValue = 2.0f;
    o->resetData(&w.world);
    const b2Fixture* f = p->getBody()->GetFixtureList();
    // A group value of 2.0 becomes index -2. In Box2D, fixtures that share a negative index do not
    // collide, so members of the temporary group pass through each other.
    EXPECT_EQ(f->GetFilterData().groupIndex, -2);
    for (int i = 0; i < 29; ++i) {
        o->tick(nullptr);
    }
    EXPECT_EQ(f->GetFilterData().groupIndex, -2);
    o->tick(nullptr);  // the component ticks before the counter: ticksAlive 29 here
    EXPECT_EQ(f->GetFilterData().groupIndex, -2);
    // This 31st call is the first in which the component sees ticksAlive at 30, so the group is
    // dropped here and the live value returns to 0.
    o->tick(nullptr);
    EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    EXPECT_EQ(p->live().groupValue, 0.0f);
}

TEST(CompPhysical, OneWayContactLetsOnlyTheForwardDirectionPass)
{
    BattleWorld w;
    kv::GameObject* wall = w.addBody(BattleWorld::BOX, 0, 0, 0, 0);
    physicalOf(wall)->live().flags |= CompPhysical::FLAG_ONE_WAY;
    kv::GameObject* mover = w.addBody(BattleWorld::BOX, 0.5f, 0, 2);
    // The two boxes overlap, so one short step (1092 / 65536, about 1/60) creates the contact that
    // the cases below reuse.
    w.world.physics().world()->Step(b2Fixed::fromRaw(1092), 8, 1, 1);
    b2Contact* contact = w.world.physics().world()->GetContactList();
    ASSERT_NE(contact, nullptr);
    b2Body* body = physicalOf(mover)->getBody();
    struct Case {
        int8_t side;
        int32_t vx;
        bool enabled;
    };
    // Side 0 lets a body with positive x velocity through, side 1 one with negative. At zero
    // velocity the contact stays enabled on both sides, so a resting body is still blocked.
    const Case cases[] = {{0, 0x10000, false}, {0, 0, true}, {0, -0x10000, true},
                          {1, -0x10000, false}, {1, 0, true}, {1, 0x10000, true}};
    for (const Case& c : cases) {
        wall->side = c.side;
        body->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(c.vx), b2Fixed()));
        // Enabled again for each case, because a contact switched off by the previous one would
        // otherwise stay off and hide the result.
        contact->SetEnabled(true);
        wall->physical->onPreSolve(nullptr, mover, contact, nullptr);
        EXPECT_EQ(contact->IsEnabled(), c.enabled) << int(c.side) << " " << c.vx;
    }
}

TEST(CompPhysical, ResetAfterDestroyRebuildsAndDoubleDestroyIsSafe)
{
    BattleWorld w;
    kv::GameObject* o = w.addBody(BattleWorld::CIRCLE, 0, 0, 2);
    CompPhysical* p = physicalOf(o);
    const int32_t before = w.world.physics().world()->GetBodyCount();
    o->destroy(&w.world, &w.world.registry(), 0);
    EXPECT_EQ(p->getBody(), nullptr);
    EXPECT_NE(p->live().flags & CompPhysical::FLAG_DESTROYED, 0u);
    // The body is already gone, so this second call must find nothing to remove and leave the
    // count at before - 1.
    p->destroyPhysics(&w.world);
    EXPECT_EQ(w.world.physics().world()->GetBodyCount(), before - 1);
    // A reset on a destroyed component builds a new body, with the circle shape it had before.
    p->resetData(&w.world);
    ASSERT_NE(p->getBody(), nullptr);
    EXPECT_EQ(p->getBody()->GetFixtureList()->GetType(), b2Shape::e_circle);
    // Creating twice replaces the body rather than leaving one behind.
    o->createPhysics(&w.world);
    o->createPhysics(&w.world);
    // A body left behind by the second createPhysics would raise this sum above before + 1.
    EXPECT_EQ(w.world.physics().world()->GetStaticBodyCount() + w.world.physics().world()->GetBodyCount(),
              before + 1);
}

TEST(CompPhysical, FixturesFollowOutlineClassSensorAndMirror)
{
    BattleWorld w;
    kv::ObjectTransform t;
    // Assembled step by step, with no reset before the density is read: 6553 is 0.1 in 16.16,
    // truncated.
    kv::GameObject* sensor = w.world.createObject(w.world.objects(), BattleWorld::SENSOR_BOX, t, false, 0);
    sensor->addComponent(kv::createComponent(w.world.registry(), sensor, 0, 0, true));
    sensor->createPhysics(&w.world);
    const b2Fixture* fs = physicalOf(sensor)->getBody()->GetFixtureList();
    EXPECT_TRUE(fs->IsSensor());
    EXPECT_EQ(fs->GetDensity().raw(), 6553);
    // A reset applies the component's density to every fixture, the sensor's too.
    sensor->resetData(&w.world);
    EXPECT_EQ(fs->GetDensity().raw(), 0x10000);
    kv::GameObject* classed = w.addBody(BattleWorld::CLASS2_BOX, 5, 0, 0);
    const b2Fixture* fc = physicalOf(classed)->getBody()->GetFixtureList();
    // The category is one bit shifted by the class, 1 << 2 = 4. The mask covers that bit and its
    // neighbours, bits 1 to 3, just as the plain box has category 1 and mask 3 (bits 0 and 1).
    EXPECT_EQ(fc->GetFilterData().categoryBits, 4);
    EXPECT_EQ(fc->GetFilterData().maskBits, 0xE);
    kv::GameObject* left = w.addBody(BattleWorld::CIRCLE, 10, 0, 0, 0);
    kv::GameObject* right = w.addBody(BattleWorld::CIRCLE, 10, 0, 0, 1);
    const auto* c0 = static_cast<const b2CircleShape*>(physicalOf(left)->getBody()->GetFixtureList()->GetShape());
    const auto* c1 = static_cast<const b2CircleShape*>(physicalOf(right)->getBody()->GetFixtureList()->GetShape());
    // The same circle on side 1 has its centre mirrored in x, while the radius stays as it is.
    EXPECT_EQ(c1->m_p.x.raw(), -c0->m_p.x.raw());
    EXPECT_EQ(c1->m_radius, c0->m_radius);
    EXPECT_EQ(physicalOf(right)->mirrored(), 1);
    EXPECT_NE(physicalOf(right)->saved().flags & CompPhysical::FLAG_MIRRORED, 0u);
}

TEST(CompPhysical, StateRecordIsSixtyBytesPlusFourPerHit)
{
    BattleWorld w;
    kv::GameObject* o = w.addBody(BattleWorld::BOX, 0, 0, 2);
    CompPhysical* p = physicalOf(o);
    p->live().friction = 1.0f;
    uint8_t buffer[128];
    b2StateStream out(buffer, sizeof(buffer));
    p->writeState(out);
    // With no hits the record ends with the four-byte hit count at offset 56. One hit adds four
    // bytes, which gives the 64 below.
    EXPECT_EQ(out.GetPosition(), 60);
    // 1.0f has the bit pattern 0x3F800000, stored low byte first; friction starts at offset 12.
    const uint8_t oneLe[4] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(0, std::memcmp(buffer + 12, oneLe, 4));
    p->recentHits().push_back({3, 40});
    b2StateStream out2(buffer, sizeof(buffer));
    p->writeState(out2);
    EXPECT_EQ(out2.GetPosition(), 64);

    // Constructed without defaults, so the state compared below comes from the stream. Writing the
    // copy out again must give the same 64 bytes, which also covers the fields not compared one by
    // one.
    CompPhysical copy(o, false);
    b2StateStream in(static_cast<const uint8_t*>(buffer), out2.GetPosition());
    copy.readState(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(copy.live().flags, p->live().flags);
    ASSERT_EQ(copy.recentHits().size(), 1u);
    EXPECT_EQ(copy.recentHits()[0].tick, 40);
    uint8_t again[128];
    b2StateStream out3(again, sizeof(again));
    copy.writeState(out3);
    ASSERT_EQ(out3.GetPosition(), out2.GetPosition());
    EXPECT_EQ(0, std::memcmp(buffer, again, 64));
    // A hit count past the bytes left is refused without allocating.
    buffer[56] = 0x7F;
    CompPhysical bad(o, false);
    b2StateStream in2(static_cast<const uint8_t*>(buffer), out2.GetPosition());
    bad.readState(in2);
    EXPECT_TRUE(in2.HasFailed());
    EXPECT_TRUE(bad.recentHits().empty());
}

} // namespace

namespace {

TEST(CompPhysical, PlacementOffsetMovesTheBodyOnceAfterLoading)
{
    BattleWorld w;
    kv::GameObject* o = w.addBody(BattleWorld::BOX, 1.0f, 2.0f, 0);
    kv::GameObject* still = w.addBody(BattleWorld::BOX, 5.0f, 5.0f, 0);
    CompPhysical* p = physicalOf(o);
    // The offsets add to the object's place: x is 1.0 + 0.5 = 1.5 (0x18000) and y is 2.0 - 1.0 =
    // 1.0 (0x10000).
    p->placementOffset()[0] = 0.5f;
    p->placementOffset()[1] = -1.0f;
    p->placementOffset()[2] = 0.25f;
    w.world.resetPhysics();
    const b2Body* body = p->getBody();
    EXPECT_EQ(body->GetPosition().x.raw(), 0x18000);
    EXPECT_EQ(body->GetPosition().y.raw(), 0x10000);
    EXPECT_EQ(body->GetAngle(), b2Fixed::fromFloat(0.25f));
    // The previous transform is moved too, so the jump does not look like motion between two
    // ticks.
    EXPECT_FLOAT_EQ(o->previousTransform.position[0], 1.5f);
    // The quaternion holds half the angle, 0.125, and the object's rotation has the opposite sign
    // to the body's.
    EXPECT_NEAR(o->transform.rotation[2], std::sin(-0.125f), 1e-4f);
    EXPECT_EQ(physicalOf(still)->getBody()->GetPosition().x.raw(), 0x50000);
}

} // namespace
