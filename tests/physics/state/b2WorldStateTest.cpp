// The whole-world state record: write, read into a fresh world, continue,
// and get the uninterrupted run bit for bit; what the record leaves out; and
// refusal of cut, hostile and corrupt records with the world left empty.

#include "support/physics/SceneTestUtil.h"

#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/dynamics/joints/b2DistanceJoint.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/joints/b2RopeJoint.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/joints/b2WeldJoint.h"
#include "physics/state/b2WorldState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace physics_test;

namespace
{

using Bytes = std::vector<uint8_t>;

// Every kind of object the record carries: static, kinematic and dynamic
// bodies; circle, edge, polygon and chain shapes; a sensor; an inactive
// body; a bullet; five joint types; contacts with warm-start impulses.
void buildRichScene(b2World* world)
{
    b2BodyDef gd;
    b2Body* ground = world->CreateBody(&gd);
    b2ChainShape chain;
    const b2Vec2 pts[5] = {vec(-12.0, 4.0), vec(-8.0, 0.0), vec(0.0, -0.5), vec(8.0, 0.0), vec(12.0, 4.0)};
    chain.CreateChain(pts, 5);
    ground->CreateFixture(&chain, b2Fixed());
    b2EdgeShape ledge;
    ledge.Set(vec(-4.0, 6.0), vec(-1.0, 5.0));
    ground->CreateFixture(&ledge, b2Fixed());

    for (int row = 0; row < 4; ++row)
    {
        for (int i = 0; i < 4 - row; ++i)
            addBox(world, 2.0 + i * 1.02 + row * 0.51, 0.2 + row * 1.02, 0.5, 0.5);
    }
    for (int i = 0; i < 6; ++i)
        addCircle(world, -6.0 + i * 0.7, 3.0 + (i % 3) * 0.9, 0.3);

    b2Body* sensor = addBox(world, -3.0, 1.0, 1.0, 0.5, 0.0, b2_staticBody);
    sensor->GetFixtureList()->SetSensor(true);
    sensor->GetFixtureList()->SetUserTag(101);

    b2Body* platform = addBox(world, 6.0, 7.0, 1.5, 0.2, 0.0, b2_kinematicBody);
    platform->SetLinearVelocity(vec(-0.5, 0.0));
    platform->SetAngularVelocity(fx(0.2));

    b2Body* sleeper = addCircle(world, 20.0, 20.0, 0.5);
    sleeper->SetActive(false);

    b2Body* bullet = addCircle(world, -2.5, 5.6, 0.1);
    bullet->SetBullet(true);
    bullet->SetLinearVelocity(vec(30.0, -20.0));

    // A pendulum chain on revolute joints.
    b2Body* previous = ground;
    for (int i = 0; i < 4; ++i)
    {
        b2Body* link = addBox(world, -9.5 + i * 1.0, 10.0, 0.5, 0.1);
        b2RevoluteJointDef rd;
        rd.Initialize(previous, link, vec(-10.0 + i * 1.0, 10.0));
        if (i == 0)
        {
            // A motor, but no limit: the revolute limit state is not carried
            // (see RevoluteLimitStateIsNotCarried).
            rd.enableMotor = true;
            rd.motorSpeed = fx(0.5);
            rd.maxMotorTorque = fx(20.0);
        }
        world->CreateJoint(&rd);
        previous = link;
    }

    b2Body* slider = addBox(world, 9.0, 3.0, 0.4, 0.4);
    b2PrismaticJointDef pd;
    pd.Initialize(ground, slider, vec(9.0, 3.0), vec(0.0, 1.0));
    pd.enableLimit = true;
    pd.lowerTranslation = fx(-1.0);
    pd.upperTranslation = fx(1.0);
    pd.enableMotor = true;
    pd.maxMotorForce = fx(50.0);
    pd.motorSpeed = fx(1.0);
    world->CreateJoint(&pd);

    b2Body* a = addCircle(world, -7.0, 8.0, 0.3);
    b2Body* b = addCircle(world, -6.0, 8.5, 0.3);
    b2DistanceJointDef dd;
    dd.Initialize(a, b, a->GetPosition(), b->GetPosition());
    dd.frequencyHz = fx(4.0);
    dd.dampingRatio = fx(0.5);
    world->CreateJoint(&dd);

    b2WeldJointDef wd;
    wd.Initialize(b, addBox(world, -5.5, 8.5, 0.25, 0.25), vec(-5.75, 8.5));
    world->CreateJoint(&wd);

    b2RopeJointDef rope;
    rope.bodyA = ground;
    rope.bodyB = a;
    rope.localAnchorA = vec(-7.0, 11.0);
    rope.maxLength = fx(3.5);
    world->CreateJoint(&rope);
}

// A small scene for the corruption tests: one contact, one joint.
void buildSmallScene(b2World* world)
{
    addBox(world, 0.0, 0.0, 3.0, 0.5, 0.0, b2_staticBody);
    b2Body* box = addBox(world, 0.0, 1.0, 0.5, 0.5);
    b2Body* ball = addCircle(world, 2.0, 1.0, 0.5);
    b2DistanceJointDef dd;
    dd.Initialize(box, ball, box->GetPosition(), ball->GetPosition());
    world->CreateJoint(&dd);
}

Bytes snapshot(const b2World* world)
{
    b2WorldState state;
    Bytes bytes;
    EXPECT_TRUE(state.Write(&bytes, world));
    return bytes;
}

b2WorldState::Result restore(const Bytes& bytes, b2World* world, b2WorldState* state = nullptr)
{
    b2WorldState local;
    b2StateStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    return (state ? state : &local)->Read(&stream, world);
}

void expectEmpty(b2World* world)
{
    EXPECT_EQ(world->GetBodyList(), nullptr);
    EXPECT_EQ(world->GetStaticBodyList(), nullptr);
    EXPECT_EQ(world->GetBodyCount(), 0);
    EXPECT_EQ(world->GetStaticBodyCount(), 0);
    EXPECT_EQ(world->GetJointCount(), 0);
    EXPECT_EQ(world->GetContactCount(), 0);
    EXPECT_EQ(world->GetProxyCount(), 0);
    // Still a working world.
    addGround(world);
    b2Body* box = addBox(world, 0.0, 2.0, 0.5, 0.5);
    step(world, 30);
    EXPECT_EQ(world->GetContactCount(), 1);
    EXPECT_LT(box->GetPosition().y, fx(2.0));
}

// Byte offsets of the record's later sections, found from the world that
// wrote it (the tail layout is fixed by the counts).
struct Layout
{
    size_t contacts;  // contact count word
    size_t joints;    // joint count word
    size_t words;     // world flags
    size_t buffers;   // query proxy id
};

Layout layoutOf(const b2World* world, const Bytes& bytes)
{
    const b2BroadPhase& bp = world->GetContactManager().m_broadPhase;
    Layout l;
    l.buffers = bytes.size() - (20 + 4 * static_cast<size_t>(bp.GetMoveCount()) +
                                8 * static_cast<size_t>(bp.GetPairCount()));
    l.words = l.buffers - 16;
    size_t jointBytes = 4;
    for (const b2Joint* j = world->GetJointList(); j; j = j->GetNext())
    {
        uint8_t scratch[128];
        b2StateStream s(scratch, sizeof scratch);
        j->Write(&s);
        jointBytes += 9 + static_cast<size_t>(s.GetPosition());
    }
    l.joints = l.words - jointBytes;
    size_t contactBytes = 4;
    for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext())
        contactBytes += 8 + 53 + 24 * static_cast<size_t>(c->GetManifold()->pointCount);
    l.contacts = l.joints - contactBytes;
    return l;
}

void putInt(Bytes* bytes, size_t at, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (24 - 8 * i));
}

int32_t getInt(const Bytes& bytes, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u = (u << 8) | bytes[at + static_cast<size_t>(i)];
    return static_cast<int32_t>(u);
}

}  // namespace

TEST(PhysicsWorldState, WriteReadContinueMatchesTheUninterruptedRun)
{
    auto original = makeWorld();
    buildRichScene(original.get());

    constexpr int kTotal = 240;
    const int checkpoints[] = {0, 1, 45, 130};
    std::vector<std::unique_ptr<b2World>> copies;
    std::vector<int> startedAt;

    for (int i = 0; i <= kTotal; ++i)
    {
        for (const int c : checkpoints)
        {
            if (c != i)
                continue;
            const Bytes bytes = snapshot(original.get());
            auto copy = makeWorld();
            ASSERT_EQ(restore(bytes, copy.get()), b2WorldState::e_ok);
            // Read back, the record is the same bytes.
            EXPECT_EQ(snapshot(copy.get()), bytes) << "at step " << i;
            copies.push_back(std::move(copy));
            startedAt.push_back(i);
        }
        if (i < kTotal)
        {
            step(original.get());
            for (auto& copy : copies)
                step(copy.get());
        }
    }

    const Bytes expected = snapshot(original.get());
    for (size_t k = 0; k < copies.size(); ++k)
    {
        EXPECT_EQ(digestBodies(copies[k].get()), digestBodies(original.get())) << "from step " << startedAt[k];
        EXPECT_EQ(snapshot(copies[k].get()), expected) << "from step " << startedAt[k];
    }
    // The scene did move: contacts, joints, sleeping and a bullet were in play.
    EXPECT_GT(original->GetContactCount(), 10);
    EXPECT_EQ(original->GetJointCount(), 8);
}

// The continuous pass keeps its list of sweepable contacts from step to
// step. A world that has stepped while empty holds an empty, current list;
// the restored contact of a bullet and a plank must still be swept.
TEST(PhysicsWorldState, RestoreIntoAWorldThatHasSteppedSweepsLikeTheOriginal)
{
    auto original = std::make_unique<b2World>(b2Vec2());
    const BallAndPlank scene = buildBallAndPlank(original.get());
    scene.ball->SetBullet(true);
    step(original.get());
    ASSERT_EQ(original->GetContactCount(), 1);

    auto copy = std::make_unique<b2World>(b2Vec2());
    step(copy.get(), 2);
    ASSERT_EQ(restore(snapshot(original.get()), copy.get()), b2WorldState::e_ok);
    step(original.get(), 3);
    step(copy.get(), 3);
    EXPECT_EQ(digestBodies(copy.get()), digestBodies(original.get()));
    EXPECT_LT(scene.ball->GetPosition().x, scene.plank->GetPosition().x) << "the scene no longer sweeps";
}

TEST(PhysicsWorldState, TablesListsAndCounts)
{
    auto world = makeWorld();
    buildRichScene(world.get());
    step(world.get(), 20);
    b2WorldState written;
    Bytes bytes;
    ASSERT_TRUE(written.Write(&bytes, world.get()));

    auto copy = makeWorld();
    b2WorldState read;
    ASSERT_EQ(restore(bytes, copy.get(), &read), b2WorldState::e_ok);
    ASSERT_EQ(read.m_bodies.size(), written.m_bodies.size());
    ASSERT_EQ(read.m_fixtures.size(), written.m_fixtures.size());
    ASSERT_EQ(read.m_joints.size(), written.m_joints.size());

    // Static bodies first, then the others, each in list order.
    size_t index = 0;
    for (const b2Body* head : {copy->GetStaticBodyList(), copy->GetBodyList()})
    {
        for (const b2Body* b = head; b; b = b->GetNext())
            EXPECT_EQ(read.m_bodies[index++], b);
    }
    EXPECT_EQ(index, read.m_bodies.size());
    EXPECT_EQ(copy->GetStaticBodyCount(), world->GetStaticBodyCount());
    EXPECT_EQ(copy->GetBodyCount(), world->GetBodyCount());
    EXPECT_EQ(copy->GetContactCount(), world->GetContactCount());
    EXPECT_EQ(copy->GetJointCount(), world->GetJointCount());
    EXPECT_EQ(copy->GetProxyCount(), world->GetProxyCount());

    // Joints and bodies line up with the originals by index.
    for (size_t j = 0; j < read.m_joints.size(); ++j)
    {
        EXPECT_EQ(read.m_joints[j]->GetType(), written.m_joints[j]->GetType());
        EXPECT_EQ(read.m_joints[j]->GetUserData(), nullptr);
    }
    for (size_t f = 0; f < read.m_fixtures.size(); ++f)
    {
        EXPECT_EQ(read.m_fixtures[f]->GetUserTag(), written.m_fixtures[f]->GetUserTag());
        EXPECT_EQ(read.m_fixtures[f]->GetType(), written.m_fixtures[f]->GetType());
    }

    // An empty world writes empty sections and reads back empty.
    auto empty = makeWorld();
    const Bytes none = snapshot(empty.get());
    auto emptyCopy = makeWorld();
    ASSERT_EQ(restore(none, emptyCopy.get()), b2WorldState::e_ok);
    EXPECT_EQ(emptyCopy->GetBodyCount() + emptyCopy->GetStaticBodyCount() + emptyCopy->GetContactCount(), 0);
    EXPECT_EQ(snapshot(emptyCopy.get()), none);
}

TEST(PhysicsWorldState, FieldsTheRecordDoesNotCarry)
{
    auto world = makeWorld();
    b2BodyDef gd;
    b2Body* ground = world->CreateBody(&gd);
    b2ChainShape chain;
    const b2Vec2 pts[3] = {vec(-3.0, 0.0), vec(0.0, 0.0), vec(3.0, 0.0)};
    chain.CreateChain(pts, 3);
    chain.m_prevVertex = vec(-4.0, 1.0);
    chain.m_nextVertex = vec(4.0, 1.0);
    chain.m_hasPrevVertex = true;
    chain.m_hasNextVertex = true;
    ground->CreateFixture(&chain, b2Fixed());
    b2Body* box = addBox(world.get(), 0.0, 3.0, 0.5, 0.5);
    int owner = 0;
    box->SetUserData(&owner);
    box->GetFixtureList()->SetUserData(&owner);
    world->SetAllowSleeping(false);
    world->SetWarmStarting(false);
    world->SetContinuousPhysics(false);
    world->SetSubStepping(true);
    step(world.get(), 3);
    ASSERT_NE(box->m_xf0, box->m_xf);

    auto copy = makeWorld();
    b2WorldState read;
    ASSERT_EQ(restore(snapshot(world.get()), copy.get(), &read), b2WorldState::e_ok);

    // User data of bodies and fixtures is cleared.
    const b2Body* restoredBox = copy->GetBodyList();
    EXPECT_EQ(restoredBox->GetUserData(), nullptr);
    EXPECT_EQ(restoredBox->GetFixtureList()->GetUserData(), nullptr);
    // xf0 (drawing interpolation) is not carried: it restarts at xf.
    EXPECT_EQ(restoredBox->m_xf0, restoredBox->m_xf);
    EXPECT_EQ(restoredBox->m_xf, box->m_xf);
    // The step settings stay the new world's own.
    EXPECT_TRUE(copy->GetAllowSleeping());
    EXPECT_TRUE(copy->GetWarmStarting());
    EXPECT_TRUE(copy->GetContinuousPhysics());
    EXPECT_FALSE(copy->GetSubStepping());
    EXPECT_TRUE(copy->m_stepComplete);
    // A chain keeps its end flags but not the end neighbours themselves.
    const b2Shape* restoredShape = copy->GetStaticBodyList()->GetFixtureList()->GetShape();
    const b2ChainShape* restoredChain = static_cast<const b2ChainShape*>(restoredShape);
    EXPECT_TRUE(restoredChain->m_hasPrevVertex);
    EXPECT_TRUE(restoredChain->m_hasNextVertex);
    EXPECT_EQ(restoredChain->m_prevVertex, b2Vec2());
    EXPECT_EQ(restoredChain->m_nextVertex, b2Vec2());
    EXPECT_EQ(restoredChain->m_count, 3);
}

TEST(PhysicsWorldState, RevoluteLimitStateIsNotCarried)
{
    // A pendulum resting against its lower limit: the joint keeps its limit
    // impulse from step to step, but a restored joint starts with the limit
    // state inactive and resets that impulse once.
    auto world = makeWorld();
    b2BodyDef gd;
    b2Body* ground = world->CreateBody(&gd);
    b2Body* arm = addBox(world.get(), 1.0, 5.0, 1.0, 0.1);
    b2RevoluteJointDef rd;
    rd.Initialize(ground, arm, vec(0.0, 5.0));
    rd.enableLimit = true;
    rd.lowerAngle = fx(-0.25);
    rd.upperAngle = fx(0.25);
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&rd));
    world->SetAllowSleeping(false);
    step(world.get(), 90);
    ASSERT_EQ(joint->m_limitState, e_atLowerLimit);

    auto copy = makeWorld();
    copy->SetAllowSleeping(false);
    b2WorldState read;
    ASSERT_EQ(restore(snapshot(world.get()), copy.get(), &read), b2WorldState::e_ok);
    const b2RevoluteJoint* restored = static_cast<const b2RevoluteJoint*>(read.m_joints[0]);
    EXPECT_EQ(restored->m_limitState, e_inactiveLimit);
    EXPECT_EQ(restored->m_impulse, joint->m_impulse);

    step(world.get());
    step(copy.get());
    EXPECT_NE(digestBodies(copy.get()), digestBodies(world.get()));
}

TEST(PhysicsWorldState, EveryCutIsRefusedAndLeavesTheWorldEmpty)
{
    auto world = makeWorld();
    buildSmallScene(world.get());
    step(world.get(), 10);
    const Bytes bytes = snapshot(world.get());
    ASSERT_GT(world->GetContactCount(), 0);

    // One target for all cuts: a refused read leaves it empty and reusable.
    auto target = makeWorld();
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        b2WorldState state;
        b2StateStream stream(cut.data(), static_cast<int64_t>(cut.size()));
        const b2WorldState::Result r = state.Read(&stream, target.get());
        ASSERT_NE(r, b2WorldState::e_ok) << "length " << length;
        EXPECT_TRUE(stream.HasFailed());
        EXPECT_TRUE(state.m_bodies.empty() && state.m_fixtures.empty() && state.m_joints.empty());
        ASSERT_EQ(target->GetBodyCount() + target->GetStaticBodyCount() + target->GetJointCount() +
                      target->GetContactCount() + target->GetProxyCount(),
                  0)
            << "length " << length;
        if (length % 97 == 0)
        {
            expectEmpty(target.get());
            target = makeWorld();
        }
    }

    // The whole record still reads into a world that refused the cuts.
    EXPECT_EQ(restore(bytes, target.get()), b2WorldState::e_ok);
    EXPECT_EQ(snapshot(target.get()), bytes);
}

TEST(PhysicsWorldState, HostileAndCorruptRecordsAreRefused)
{
    auto world = makeWorld();
    buildSmallScene(world.get());
    step(world.get(), 10);
    const Bytes good = snapshot(world.get());
    const Layout at = layoutOf(world.get(), good);
    ASSERT_EQ(getInt(good, at.contacts), world->GetContactCount());
    ASSERT_EQ(getInt(good, at.joints), 1);
    ASSERT_EQ(static_cast<uint32_t>(getInt(good, at.words)), world->m_flags);

    // Offsets inside the first (static) body: record, fixture count, the
    // fixture record, one proxy box, then the shape type.
    const size_t firstBody = 4;
    const size_t shapeType = firstBody + 115 + 1 + 24 + 16;
    const size_t firstContact = at.contacts + 4;
    const size_t firstJoint = at.joints + 4;
    const size_t moveCount = at.buffers + 4;

    struct Case
    {
        const char* what;
        size_t offset;
        int32_t value;
        bool byte;
        b2WorldState::Result expected;
    };
    const Case cases[] = {
        {"static count larger than its bytes", 0, 0x7FFFFFFF, false, b2WorldState::e_truncated},
        {"negative static count", 0, -1, false, b2WorldState::e_truncated},
        {"static section holds a dynamic body", firstBody, 2, true, b2WorldState::e_corrupt},
        {"body type out of range", firstBody, 7, true, b2WorldState::e_corrupt},
        {"static body marked as visited by islands", firstBody + 2, good[firstBody + 2] | 0x01, true,
         b2WorldState::e_corrupt},
        {"unknown shape type", shapeType, 9, true, b2WorldState::e_corrupt},
        {"proxy count of a huge fixture", firstBody + 116 + 20, 0x10000000, false, b2WorldState::e_truncated},
        {"contact count larger than its bytes", at.contacts, 1 << 24, false, b2WorldState::e_truncated},
        {"contact refers to a missing fixture", firstContact, 99, false, b2WorldState::e_corrupt},
        {"contact refers to a negative fixture", firstContact + 4, -2, false, b2WorldState::e_corrupt},
        {"contact child index beyond the proxies", firstContact + 8 + 4, 3, false, b2WorldState::e_corrupt},
        {"contact with three manifold points", firstContact + 8 + 29, 3, false, b2WorldState::e_corrupt},
        {"joint refers to a missing body", firstJoint + 1, 42, false, b2WorldState::e_corrupt},
        {"joint between a body and itself", firstJoint + 5, getInt(good, firstJoint + 1), false,
         b2WorldState::e_corrupt},
        {"joint of an unknown type", firstJoint, 0, true, b2WorldState::e_corrupt},
        {"joint of a type whose state the record lacks", firstJoint, 4, true, b2WorldState::e_corrupt},
        {"gear joint, which would have no joints to couple", firstJoint, 6, true, b2WorldState::e_corrupt},
        {"world locked in the record", at.words, 0x6, false, b2WorldState::e_corrupt},
        {"move count beyond its capacity", moveCount, 1 << 30, false, b2WorldState::e_corrupt},
        {"tree capacity larger than its bytes", 0, 0, false, b2WorldState::e_truncated},  // patched below
    };

    // The tree header follows the bodies: find it by skipping them.
    size_t treeHeader = 0;
    {
        // Both body sections end where the first static body's record began
        // plus all bodies; locate it from the node capacity we know.
        const int32_t capacity = world->GetContactManager().m_broadPhase.GetTree().GetNodeCapacity();
        for (size_t i = 0; i + 8 <= good.size(); ++i)
        {
            if (getInt(good, i) == world->GetContactManager().m_broadPhase.GetTree().GetNodeCount() &&
                getInt(good, i + 4) == capacity && i > 300)
            {
                treeHeader = i;
                break;
            }
        }
        ASSERT_NE(treeHeader, 0u);
    }

    for (const Case& c : cases)
    {
        Bytes bad = good;
        if (c.offset == 0 && c.value == 0)
            putInt(&bad, treeHeader + 4, 0x00FFFFFF);  // node capacity
        else if (c.byte)
            bad[c.offset] = static_cast<uint8_t>(c.value);
        else
            putInt(&bad, c.offset, c.value);

        auto target = makeWorld();
        const b2Vec2 gravity = target->GetGravity();
        EXPECT_EQ(restore(bad, target.get()), c.expected) << c.what;
        EXPECT_EQ(target->GetGravity(), gravity) << c.what;
        EXPECT_EQ(target->m_flags, static_cast<uint32_t>(b2World::e_clearForces)) << c.what;
        expectEmpty(target.get());
    }

    // Links of the tree: a leaf made to point at itself fails validation.
    {
        Bytes bad = good;
        putInt(&bad, treeHeader + 16 + 5 * 4, 0);  // node 0's child1
        auto target = makeWorld();
        EXPECT_EQ(restore(bad, target.get()), b2WorldState::e_corrupt);
        expectEmpty(target.get());
    }

    // A buffered move naming a node that is no leaf.
    {
        Bytes bad = good;
        const int32_t moves = getInt(good, moveCount);
        const int32_t root = getInt(good, treeHeader + 8);
        if (moves > 0 && root >= 0)
        {
            putInt(&bad, at.buffers + 20, root);
            auto target = makeWorld();
            EXPECT_EQ(restore(bad, target.get()), b2WorldState::e_corrupt);
            expectEmpty(target.get());
        }
    }
}

TEST(PhysicsWorldState, FlippedBytesNeverBreakTheWorld)
{
    auto world = makeWorld();
    buildSmallScene(world.get());
    step(world.get(), 10);
    const Bytes good = snapshot(world.get());

    uint32_t seed = 0x2468ACE1u;
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };

    int accepted = 0;
    for (int trial = 0; trial < 400; ++trial)
    {
        Bytes bad = good;
        const int flips = 1 + static_cast<int>(next() % 3);
        for (int f = 0; f < flips; ++f)
            bad[next() % bad.size()] ^= static_cast<uint8_t>(1u << (next() % 8));

        auto target = makeWorld();
        b2WorldState state;
        b2StateStream stream(bad.data(), static_cast<int64_t>(bad.size()));
        if (state.Read(&stream, target.get()) == b2WorldState::e_ok)
        {
            // Accepted values may be odd, but the structure holds: stepping,
            // querying and tearing down must stay inside the sanitizer.
            ++accepted;
            step(target.get(), 5);
            for (b2Body* b : state.m_bodies)
                b->SetActive(!b->IsActive());
            step(target.get(), 2);
            if (!state.m_bodies.empty())
                target->DestroyBody(state.m_bodies.back());
            step(target.get());
        }
        else
        {
            ASSERT_EQ(target->GetBodyCount() + target->GetStaticBodyCount() + target->GetJointCount() +
                          target->GetContactCount() + target->GetProxyCount(),
                      0);
        }
    }
    // Most flips land in values, which the record cannot check.
    EXPECT_GT(accepted, 100);
}

TEST(PhysicsWorldState, OnlyEmptyWorldsAreFilled)
{
    auto world = makeWorld();
    buildSmallScene(world.get());
    const Bytes bytes = snapshot(world.get());

    auto busy = makeWorld();
    b2Body* keep = addBox(busy.get(), 1.0, 1.0, 0.5, 0.5);
    EXPECT_EQ(restore(bytes, busy.get()), b2WorldState::e_notEmpty);
    EXPECT_EQ(busy->GetBodyCount(), 1);
    EXPECT_EQ(busy->GetBodyList(), keep);
    EXPECT_EQ(busy->GetProxyCount(), 1);

    // A world whose objects were all destroyed counts as empty.
    busy->DestroyBody(keep);
    EXPECT_EQ(restore(bytes, busy.get()), b2WorldState::e_ok);
    EXPECT_EQ(snapshot(busy.get()), bytes);
}
