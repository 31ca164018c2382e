// Bodies and fixtures: mass computation, type changes, teleporting,
// activity, filtering and the body and fixture state records.

#include "support/physics/SceneTestUtil.h"

#include "physics/dynamics/joints/b2DistanceJoint.h"
#include "physics/common/b2StateStream.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace physics_test;

namespace
{

// Adds a circle given in body coordinates. The shape can be a local variable because Box2D clones
// it into the fixture. A density of 0 gives a fixture that adds no mass.
b2Fixture* addCircleFixture(b2Body* body, const b2Vec2& center, double radius, double density)
{
    b2CircleShape circle;
    circle.m_p = center;
    circle.m_radius = fx(radius);
    return body->CreateFixture(&circle, fx(density));
}

// Makes a dynamic body with no fixtures, so a test can add its own and watch the mass data change.
b2Body* addDynamic(b2World* world, const b2Vec2& position = b2Vec2())
{
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = position;
    return world->CreateBody(&bd);
}

// Compares addresses along the GetNext chain. The world keeps static and non-static bodies in
// separate lists, so the caller chooses the list by passing its head.
bool inList(const b2Body* head, const b2Body* body)
{
    for (const b2Body* b = head; b; b = b->GetNext())
    {
        if (b == body)
            return true;
    }
    return false;
}

}  // namespace

TEST(PhysicsBody, DynamicBodyWithoutMassGetsUnitMass)
{
    auto world = makeWorld();
    b2Body* body = addDynamic(world.get(), vec(1.0, 2.0));
    // Density 0 makes the summed mass 0, and a dynamic body then gets mass 1.0, which is raw 65536
    // in 16.16 fixed point. The inertia stays 0 and so does its inverse. The circle's offset of
    // 0.5 carries no weight, so the centre of mass remains at the body's origin, (1, 2).
    addCircleFixture(body, vec(0.5, 0.0), 0.5, 0.0);
    body->ResetMassData();

    EXPECT_EQ(body->m_mass.raw(), 65536);
    EXPECT_EQ(body->m_invMass.raw(), 65536);
    EXPECT_EQ(body->m_I.raw(), 0);
    EXPECT_EQ(body->m_invI.raw(), 0);
    EXPECT_EQ(body->GetLocalCenter(), b2Vec2());
    EXPECT_EQ(body->GetWorldCenter(), vec(1.0, 2.0));
}

TEST(PhysicsBody, CentreOfMassFollowsTheProductRules)
{
    auto world = makeWorld();

    // Symmetric pair: the weighted sum cancels exactly.
    b2Body* pair = addDynamic(world.get());
    addCircleFixture(pair, vec(1.0, 0.0), 0.5, 1.0);
    addCircleFixture(pair, vec(-1.0, 0.0), 0.5, 1.0);
    EXPECT_EQ(pair->GetLocalCenter(), b2Vec2());
    EXPECT_GT(pair->m_invI.raw(), 0);

    // One fixture off centre: invMass × (m × 1.0), which the reciprocal's
    // rounding may leave short of 1.0.
    b2Body* single = addDynamic(world.get());
    addCircleFixture(single, vec(1.0, 0.0), 0.5, 1.0);
    b2MassData md;
    single->GetFixtureList()->GetShape()->ComputeMass(&md, fx(1.0));
    const b2Fixed invMass = md.mass.reciprocal();
    EXPECT_EQ(single->m_mass, md.mass);
    EXPECT_EQ(single->m_invMass, invMass);
    // The grouping of the products matters: each fixed-point multiplication rounds, so (invMass *
    // mass) * 1.0 could differ in the last bits. These checks compare exact values, and a
    // reordering in the body code would show here.
    EXPECT_EQ(single->GetLocalCenter().x, invMass * (md.mass * fx(1.0)));
    EXPECT_EQ(single->GetLocalCenter().y.raw(), 0);
    const b2Fixed lc = single->GetLocalCenter().x;
    // ComputeMass gives the inertia about the body's origin. Subtracting mass times the squared
    // distance to the centre moves it to the centre of mass, which is the value the body stores
    // and inverts.
    EXPECT_EQ(single->m_I, md.I - md.mass * (lc * lc));
    EXPECT_EQ(single->m_invI, single->m_I.reciprocal());
}

TEST(PhysicsBody, RecentringKeepsTheOldCentresVelocity)
{
    auto world = makeWorld();
    b2Body* body = addDynamic(world.get());
    // The spin must be set before the fixture is added, while the centre is still at the origin.
    // Adding the circle moves the centre to about (1, 0), and a body turning at 2 rad/s has a
    // velocity of about (0, 2) there.
    body->SetAngularVelocity(fx(2.0));
    addCircleFixture(body, vec(1.0, 0.0), 0.5, 1.0);

    // v += cross(w, c - oldCentre) = ((-w) × dy, w × dx).
    const b2Vec2 c = body->GetWorldCenter();
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2((-fx(2.0)) * c.y, fx(2.0) * c.x));
}

TEST(PhysicsBody, FixedRotationAndSetMassData)
{
    auto world = makeWorld();
    b2Body* body = addDynamic(world.get());
    addCircleFixture(body, b2Vec2(), 1.0, 1.0);
    body->SetAngularVelocity(fx(1.0));
    body->SetFixedRotation(true);
    EXPECT_EQ(body->GetAngularVelocity().raw(), 0);
    EXPECT_EQ(body->m_I.raw(), 0);
    EXPECT_EQ(body->m_invI.raw(), 0);

    // The rotation lock has to go first, because SetMassData takes over an inertia only when the
    // body is free to rotate.
    body->SetFixedRotation(false);
    b2MassData md;
    md.mass = fx(-3.0);  // not positive: becomes 1.0
    md.center = vec(0.5, 0.0);
    md.I = fx(2.0);
    body->SetMassData(&md);
    EXPECT_EQ(body->m_mass.raw(), 65536);
    EXPECT_EQ(body->m_invMass.raw(), 65536);
    // The inertia passed in is about the body's origin, so it is reduced by mass times squared
    // offset: 2.0 - 1.0 × 0.25 = 1.75. The mass used is the corrected 1.0, not the -3.0 that was
    // passed.
    EXPECT_EQ(body->m_I, fx(2.0) - fx(1.0) * (fx(0.5) * fx(0.5)));
    EXPECT_EQ(body->GetLocalCenter(), vec(0.5, 0.0));

    // Only dynamic bodies take mass data.
    b2BodyDef bd;
    bd.type = b2_kinematicBody;
    b2Body* kinematic = world->CreateBody(&bd);
    kinematic->SetMassData(&md);
    EXPECT_EQ(kinematic->m_mass.raw(), 0);
}

TEST(PhysicsBody, SetTypeStaticStopsAndMovesTheBody)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.6, 0.5, 0.5);
    box->SetLinearVelocity(vec(1.0, 0.0));
    box->SetAngularVelocity(fx(0.5));
    step(world.get(), 3);
    ASSERT_GT(world->GetContactCount(), 0);
    ASSERT_GT(box->m_sweep.alpha0.raw() + box->GetLinearVelocity().x.raw(), 0);
    box->ApplyForceToCenter(vec(5.0, 0.0), true);
    // Force and island flag are set by hand just before the type change, so the zero checks below
    // show that SetType clears them and not merely that they were never set.
    box->m_flags |= b2Body::e_islandFlag;

    box->SetType(b2_staticBody);

    EXPECT_EQ(box->GetType(), b2_staticBody);
    EXPECT_EQ(box->GetLinearVelocity(), b2Vec2());
    EXPECT_EQ(box->GetAngularVelocity().raw(), 0);
    EXPECT_EQ(box->m_force, b2Vec2());
    EXPECT_EQ(box->m_torque.raw(), 0);
    EXPECT_EQ(box->m_sweep.alpha0.raw(), 0);
    // Equal previous and current transforms leave no motion to interpolate, so a body that has
    // just become static is drawn at rest.
    EXPECT_EQ(box->m_xf0, box->m_xf);
    EXPECT_EQ(box->m_flags & b2Body::e_islandFlag, 0);
    EXPECT_EQ(box->m_mass.raw(), 0);
    EXPECT_EQ(box->m_invMass.raw(), 0);
    EXPECT_EQ(box->GetContactList(), nullptr);
    EXPECT_EQ(world->GetContactCount(), 0);
    EXPECT_TRUE(inList(world->GetStaticBodyList(), box));
    EXPECT_FALSE(inList(world->GetBodyList(), box));
    // The ground and the box. A type change moves the body between the two lists, and both counts
    // must follow.
    EXPECT_EQ(world->GetStaticBodyCount(), 2);
    EXPECT_EQ(world->GetBodyCount(), 0);

    // And back: at the head of the non-static list again.
    box->SetType(b2_dynamicBody);
    EXPECT_EQ(world->GetBodyList(), box);
    EXPECT_EQ(world->GetBodyCount(), 1);
    EXPECT_EQ(world->GetStaticBodyCount(), 1);
    EXPECT_GT(box->m_mass.raw(), 0);
}

TEST(PhysicsBody, SetTransformTeleportsWithoutInterpolatedMotion)
{
    auto world = makeWorld();
    b2Body* box = addBox(world.get(), 0.0, 5.0, 0.5, 0.5);
    step(world.get(), 5);
    // The previous and current transforms must differ here, as they do for a falling box.
    // Otherwise the equality check after the teleport would pass without SetTransform doing
    // anything.
    ASSERT_NE(box->m_xf0, box->m_xf);

    box->SetTransform(vec(3.0, 4.0), fx(0.25));
    EXPECT_EQ(box->GetPosition(), vec(3.0, 4.0));
    EXPECT_EQ(box->m_xf0, box->m_xf);
    // Both ends of the sweep are set to the new place. If the old centre or angle stayed behind,
    // the body would seem to have travelled from there during the step.
    EXPECT_EQ(box->m_sweep.c0, box->m_sweep.c);
    EXPECT_EQ(box->m_sweep.a0.raw(), fx(0.25).raw());
    EXPECT_EQ(box->GetAngle(), fx(0.25));

    // The fat box follows the body.
    const b2AABB aabb = box->GetFixtureList()->GetAABB(0);
    EXPECT_LT(aabb.lowerBound.x, fx(3.0));
    EXPECT_GT(aabb.upperBound.x, fx(3.0));
}

// The rotation a body remembers is always the one of the angle asked: after
// creation, after a teleport the cache was not told of, for a new angle and
// for the angle its last step's transform was made at.
TEST(PhysicsBody, RememberedRotationIsTheAnglesRotation)
{
    auto world = makeWorld();
    b2Body* box = addBox(world.get(), 0.0, 5.0, 0.5, 0.5, 0.7);
    const auto same = [](const b2Rot& a, const b2Rot& b) { return a.s == b.s && a.c == b.c; };
    EXPECT_TRUE(same(box->RotationAt(fx(0.7)), b2Rot(fx(0.7))));
    box->SetTransform(vec(0.0, 5.0), fx(-2.5));
    EXPECT_TRUE(same(box->RotationAt(fx(-2.5)), b2Rot(fx(-2.5))));
    EXPECT_TRUE(same(box->RotationAt(fx(1.25)), b2Rot(fx(1.25))));
    // The same angle is asked for twice on purpose: the first call meets a new angle, the second
    // can use the remembered one, and both must equal a rotation computed from scratch.
    EXPECT_TRUE(same(box->RotationAt(fx(1.25)), b2Rot(fx(1.25))));
    box->SetAngularVelocity(fx(3.0));
    step(world.get(), 3);
    EXPECT_TRUE(same(box->RotationAt(box->GetAngle()), b2Rot(box->GetAngle())));
    EXPECT_TRUE(same(box->RotationAt(box->GetAngle()), box->GetTransform().q));
}

TEST(PhysicsBody, WakingRulesOfTheSetters)
{
    auto world = makeWorld();
    b2Body* body = addBox(world.get(), 0.0, 0.0, 0.5, 0.5);
    body->SetAwake(false);

    // 255 raw squares to 0 by the product rule: no wake-up.
    body->SetLinearVelocity(b2Vec2(raw(255), raw(-255)));
    EXPECT_FALSE(body->IsAwake());
    body->SetAngularVelocity(raw(255));
    EXPECT_FALSE(body->IsAwake());
    // 256 × 256 is 65536, which scales back to raw 1, so the squared speed is above 0 and the body
    // wakes. 255 × 255 is 65025, which falls short of one raw unit and becomes 0.
    body->SetLinearVelocity(b2Vec2(raw(256), raw(0)));
    EXPECT_TRUE(body->IsAwake());

    body->SetAwake(false);
    // The fixture is not a sensor yet, so this call changes nothing and must not wake the body.
    // Only the real change below does.
    body->GetFixtureList()->SetSensor(false);
    EXPECT_FALSE(body->IsAwake());
    body->GetFixtureList()->SetSensor(true);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_TRUE(body->GetFixtureList()->IsSensor());

    // Falling asleep clears the motion.
    body->SetLinearVelocity(vec(1.0, 1.0));
    body->ApplyTorque(fx(3.0), true);
    body->SetAwake(false);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2());
    EXPECT_EQ(body->m_torque.raw(), 0);
    EXPECT_EQ(body->m_sleepTime.raw(), 0);

    // A sleeping body ignores forces unless asked to wake.
    body->ApplyForceToCenter(vec(1.0, 0.0), false);
    EXPECT_EQ(body->m_force, b2Vec2());
    body->ApplyLinearImpulse(vec(2.0, 0.0), body->GetWorldCenter() + vec(0.0, 1.0), true);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(body->m_invMass * fx(2.0), b2Fixed()));
    // The impulse acts one unit above the centre, so the cross product is 0 × 0 - 1 × 2 = -2 and
    // the body starts to turn clockwise.
    EXPECT_EQ(body->GetAngularVelocity(), body->m_invI * b2Cross(vec(0.0, 1.0), vec(2.0, 0.0)));

    // Static bodies ignore velocities.
    b2BodyDef bd;
    // A default b2BodyDef describes a static body, so no type needs to be set.
    b2Body* ground = world->CreateBody(&bd);
    ground->SetLinearVelocity(vec(1.0, 0.0));
    EXPECT_EQ(ground->GetLinearVelocity(), b2Vec2());
}

TEST(PhysicsBody, InactiveBodiesHaveNoProxiesOrContacts)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.5, 0.5, 0.5);
    step(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);
    const int32_t proxies = world->GetProxyCount();

    box->SetActive(false);
    EXPECT_FALSE(box->IsActive());
    EXPECT_EQ(world->GetContactCount(), 0);
    EXPECT_EQ(world->GetProxyCount(), proxies - 1);
    // The fixture itself survives deactivation, but its proxy is removed from the broad phase, and
    // without a proxy it cannot form pairs.
    EXPECT_EQ(box->GetFixtureList()->m_proxyCount, 0);

    // Inactive bodies take no part in the step.
    const b2Vec2 p = box->GetPosition();
    step(world.get(), 10);
    EXPECT_EQ(box->GetPosition(), p);

    box->SetActive(true);
    EXPECT_EQ(world->GetProxyCount(), proxies);
    // SetActive restores the proxy at once, but contacts are created only when the next step looks
    // for new pairs.
    EXPECT_EQ(world->GetContactCount(), 0);
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 1);
}

TEST(PhysicsBody, DestroyFixtureRemovesItsContactsAndMass)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* body = addBox(world.get(), 0.0, 0.5, 0.5, 0.5);
    b2Fixture* second = addCircleFixture(body, vec(0.0, 2.0), 0.5, 1.0);
    step(world.get());
    ASSERT_EQ(body->m_fixtureCount, 2);
    ASSERT_EQ(world->GetContactCount(), 1);

    // New fixtures go to the head of the body's list, so the box, which was added first, comes
    // after the circle.
    b2Fixture* box = second->GetNext();
    body->DestroyFixture(box);
    EXPECT_EQ(body->m_fixtureCount, 1);
    EXPECT_EQ(body->GetFixtureList(), second);
    EXPECT_EQ(world->GetContactCount(), 0);
    // The circle alone centres the mass on it.
    b2MassData md;
    second->GetShape()->ComputeMass(&md, fx(1.0));
    // The same product order as in the body's own mass sum: first mass × centre, then × the
    // inverse mass. Writing a plain 2.0 could miss by the rounding of the reciprocal.
    EXPECT_EQ(body->GetLocalCenter().y, md.mass.reciprocal() * (md.mass * fx(2.0)));

    // A fixture of another body is left alone (freeing it would leave that
    // body's list dangling).
    b2Body* other = addBox(world.get(), 5.0, 5.0, 0.5, 0.5);
    body->DestroyFixture(other->GetFixtureList());
    EXPECT_EQ(other->m_fixtureCount, 1);
    EXPECT_EQ(body->m_fixtureCount, 1);
    ASSERT_NE(other->GetFixtureList(), nullptr);
    EXPECT_EQ(other->GetFixtureList()->GetBody(), other);
}

TEST(PhysicsBody, JointsWithoutCollideConnectedKeepBodiesApart)
{
    auto world = makeWorld();
    b2Body* a = addBox(world.get(), 0.0, 0.0, 0.5, 0.5);
    // Both boxes are 1 wide and their centres are 0.5 apart, so they overlap and the first step
    // must create a contact.
    b2Body* b = addBox(world.get(), 0.5, 0.0, 0.5, 0.5);
    b2BodyDef bd;
    b2Body* ground = world->CreateBody(&bd);
    b2BodyDef kd;
    kd.type = b2_kinematicBody;
    b2Body* kinematic = world->CreateBody(&kd);
    EXPECT_TRUE(a->ShouldCollide(b));
    // At least one of the two bodies has to be dynamic, since neither a static nor a kinematic
    // body can be pushed by a contact.
    EXPECT_FALSE(ground->ShouldCollide(kinematic));
    EXPECT_TRUE(ground->ShouldCollide(a));

    world->SetGravity(b2Vec2());
    step(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);

    b2DistanceJointDef jd;
    jd.Initialize(a, b, a->GetPosition(), b->GetPosition());
    b2Joint* joint = world->CreateJoint(&jd);
    ASSERT_NE(joint, nullptr);
    EXPECT_FALSE(a->ShouldCollide(b));
    // Asked both ways round, because the joint has to be found from either body's list of joints.
    EXPECT_FALSE(b->ShouldCollide(a));

    // The existing contact was flagged and goes at the next step.
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 0);

    world->DestroyJoint(joint);
    EXPECT_TRUE(a->ShouldCollide(b));
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 0);  // nothing asked the broad phase again
    // Refilter touches the fixture's proxies so that the broad phase reports their pairs again.
    // Without it, two bodies that do not move far enough to update their proxies would stay
    // without a contact after the joint is gone.
    a->GetFixtureList()->Refilter();
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 1);
}

TEST(PhysicsBody, FilterChangesTakeEffectAtTheNextStep)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.5, 0.5, 0.5);
    step(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);

    b2Filter filter;
    // Each side's mask must accept the other's category, so a refusal by the box alone is enough:
    // 0x0002 & 0x0001 is 0.
    filter.maskBits = 0x0002;  // no longer accepts the ground's category 1
    box->GetFixtureList()->SetFilterData(filter);
    // SetFilterData only marks the contact. It is tested against the filter and destroyed during
    // the next step, so code that changes a filter still sees the old contact until then.
    EXPECT_NE(world->GetContactList()->m_flags & b2Contact::e_filterFlag, 0u);
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 0);

    filter.maskBits = 0xFFFF;
    // Unlike the removal of a joint, a filter change also asks for the pairs again, so the contact
    // returns with no separate call to Refilter.
    box->GetFixtureList()->SetFilterData(filter);
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 1);
}

TEST(PhysicsBody, ResetContactsDropsAndRebuildsThem)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.5, 0.5, 0.5);
    step(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);

    box->ResetContacts();
    EXPECT_EQ(box->GetContactList(), nullptr);
    EXPECT_EQ(world->GetContactCount(), 0);
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 1);

    // A rebuilt proxy pairs again too.
    box->RefreshFixtureProxies(box->GetFixtureList());
    // Still one proxy each for the ground and the box: the old proxy is replaced, not kept beside
    // the new one.
    EXPECT_EQ(world->GetProxyCount(), 2);
    step(world.get());
    EXPECT_EQ(world->GetContactCount(), 1);
}

TEST(PhysicsBody, BodyRecordRoundTrip)
{
    auto world = makeWorld();
    b2Body* body = addBox(world.get(), 1.5, -2.25, 0.5, 0.25, 0.3);
    body->SetLinearVelocity(vec(3.0, -1.0));
    body->SetAngularVelocity(fx(-0.75));
    body->ApplyForce(vec(1.0, 2.0), vec(0.0, 1.0), true);
    body->SetLinearDamping(fx(0.1));
    body->SetAngularDamping(fx(0.2));
    body->SetGravityScale(fx(-0.5));
    // These three fields are written directly with unusual values, so that a field left out of the
    // record or read in the wrong order shows up in the comparisons.
    body->m_islandIndex = 7;
    body->m_sweep.alpha0 = raw(1234);
    body->m_sleepTime = raw(99);
    int userData = 0;
    body->SetUserData(&userData);

    // Larger than the record, so a write that grew too long would show in the position check and
    // not as a failed stream.
    std::array<uint8_t, 200> buffer{};
    b2StateStream out(buffer.data(), static_cast<int64_t>(buffer.size()));
    body->Write(&out);
    ASSERT_FALSE(out.HasFailed());
    ASSERT_EQ(out.GetPosition(), b2Body::e_recordSize);
    EXPECT_EQ(buffer[0], 2);  // type byte
    // The flags take two bytes with the high byte first. The flags set here all lie in the low
    // byte, so the first one is 0.
    EXPECT_EQ(buffer[1], 0);  // flags, big-endian
    EXPECT_EQ(buffer[2], body->m_flags & 0xFF);

    // The copy has no fixtures and would have unit mass by itself. Matching mass and inertia below
    // therefore come from the record, not from a new calculation.
    b2Body* copy = addDynamic(world.get());
    b2StateStream in(static_cast<const uint8_t*>(buffer.data()), b2Body::e_recordSize);
    copy->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(copy->m_type, body->m_type);
    EXPECT_EQ(copy->m_flags, body->m_flags);
    EXPECT_EQ(copy->m_islandIndex, 7);
    EXPECT_EQ(copy->m_xf, body->m_xf);
    EXPECT_EQ(copy->m_xf0, body->m_xf);  // not in the record: the restored body shows no motion
    EXPECT_EQ(copy->m_sweep, body->m_sweep);
    EXPECT_EQ(copy->m_linearVelocity, body->m_linearVelocity);
    EXPECT_EQ(copy->m_angularVelocity, body->m_angularVelocity);
    EXPECT_EQ(copy->m_force, body->m_force);
    EXPECT_EQ(copy->m_torque, body->m_torque);
    EXPECT_EQ(copy->m_mass, body->m_mass);
    EXPECT_EQ(copy->m_invMass, body->m_invMass);
    EXPECT_EQ(copy->m_I, body->m_I);
    EXPECT_EQ(copy->m_invI, body->m_invI);
    EXPECT_EQ(copy->m_linearDamping, body->m_linearDamping);
    EXPECT_EQ(copy->m_angularDamping, body->m_angularDamping);
    EXPECT_EQ(copy->m_gravityScale, body->m_gravityScale);
    EXPECT_EQ(copy->m_sleepTime, body->m_sleepTime);
    EXPECT_EQ(copy->GetUserData(), nullptr);

    // Cut short, or a type byte that is no body type: refused, body unchanged.
    b2Body* target = addDynamic(world.get(), vec(9.0, 9.0));
    // The missing byte is at the very end, yet the position must stay at (9, 9): the record is
    // taken over as a whole or not at all.
    b2StateStream cut(static_cast<const uint8_t*>(buffer.data()), b2Body::e_recordSize - 1);
    target->Read(&cut);
    EXPECT_TRUE(cut.HasFailed());
    EXPECT_EQ(target->GetPosition(), vec(9.0, 9.0));

    // The body types run from 0 to 2, with dynamic as 2, so 3 is the first value outside the
    // range.
    buffer[0] = 3;
    b2StateStream badType(static_cast<const uint8_t*>(buffer.data()), b2Body::e_recordSize);
    target->Read(&badType);
    EXPECT_TRUE(badType.HasFailed());
    EXPECT_EQ(target->GetPosition(), vec(9.0, 9.0));
}

TEST(PhysicsBody, FixtureRecordLayoutAndRoundTrip)
{
    auto world = makeWorld();
    b2Body* body = addDynamic(world.get());
    b2CircleShape circle;
    circle.m_radius = fx(0.5);
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = fx(2.5);
    fd.friction = fx(0.75);
    fd.restitution = fx(0.125);
    fd.isSensor = true;
    fd.filter.categoryBits = 0x1234;
    fd.filter.maskBits = 0xFEDC;
    fd.filter.groupIndex = -1;
    b2Fixture* fixture = body->CreateFixture(&fd);
    fixture->SetUserTag(101);

    std::array<uint8_t, 32> buffer{};
    b2StateStream out(buffer.data(), static_cast<int64_t>(buffer.size()));
    fixture->Write(&out);
    ASSERT_EQ(out.GetPosition(), b2Fixture::e_recordSize);

    // Fixed-point values are stored as value × 65536, big-endian: 2.5 gives 163840, or 0x00028000.
    // The fields add up to 12 + 1 + 1 + 4 + 2 + 4 = 24 bytes.
    const std::vector<uint8_t> expected = {
        0x00, 0x02, 0x80, 0x00,  // density 2.5
        0x00, 0x00, 0xC0, 0x00,  // friction 0.75
        0x00, 0x00, 0x20, 0x00,  // restitution 0.125
        0x01,                    // sensor
        101,                     // tag
        0x12, 0x34, 0xFE, 0xDC,  // category, mask
        0xFF, 0xFF,              // group -1
        0x00, 0x00, 0x00, 0x01,  // proxy count
    };
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 24), expected);

    b2Fixture* copy = addCircleFixture(addDynamic(world.get()), b2Vec2(), 0.5, 1.0);
    int tag = 0;
    // Gives the copy a pointer first, so the null check after Read shows that reading a record
    // clears user data.
    copy->SetUserData(&tag);
    // Byte 12 follows the three 4-byte values for density, friction and restitution.
    buffer[12] = 7;  // any non-zero sensor byte reads as true
    b2StateStream in(static_cast<const uint8_t*>(buffer.data()), 24);
    copy->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(copy->GetDensity(), fx(2.5));
    EXPECT_EQ(copy->GetFriction(), fx(0.75));
    EXPECT_EQ(copy->GetRestitution(), fx(0.125));
    EXPECT_TRUE(copy->IsSensor());
    EXPECT_EQ(copy->GetUserTag(), 101);
    EXPECT_EQ(copy->GetFilterData().categoryBits, 0x1234);
    EXPECT_EQ(copy->GetFilterData().maskBits, 0xFEDC);
    EXPECT_EQ(copy->GetFilterData().groupIndex, -1);
    EXPECT_EQ(copy->m_proxyCount, 1);
    EXPECT_EQ(copy->GetUserData(), nullptr);

    b2StateStream cut(static_cast<const uint8_t*>(buffer.data()), 23);
    b2Fixture* untouched = addCircleFixture(addDynamic(world.get()), b2Vec2(), 0.5, 1.0);
    untouched->Read(&cut);
    EXPECT_TRUE(cut.HasFailed());
    // The density lies in the first four bytes and was fully present in the 23, so keeping 1.0
    // shows that no field is applied from an incomplete record.
    EXPECT_EQ(untouched->GetDensity(), fx(1.0));
}
