// State records of the mouse, pulley, gear, wheel, friction and motor
// joints: the base record only. What a restore loses is pinned here.

#include "support/physics/JointTestUtil.h"
#include "physics/common/b2BlockAllocator.h"
#include "physics/state/b2WorldState.h"

#include <gtest/gtest.h>

#include <memory>

using namespace physics_test;

namespace
{

// Checks what survives when a pulley, mouse, gear, wheel, friction or motor joint is written to
// its state record and read back. The tests take live joints from an AllSixScene, compare their
// bytes through jointRecord, and rebuild them with CreateEmpty and Read, from whole records and
// from cut ones. For the continuation test, swapInRestoredJoints replaces the joints of a running
// world, PutBack fills in what the records leave out, and body digests tell whether the motion
// stayed the same. The last test expects a whole-world record of such a scene to be refused on
// reading.
constexpr b2JointType kTypes[] = {e_pulleyJoint, e_mouseJoint,    e_gearJoint,
                                  e_wheelJoint,  e_frictionJoint, e_motorJoint};

// The size is a constant of each class, so a type known only at run time has to be mapped to its
// class here.
int32_t recordSize(b2JointType type)
{
    switch (type)
    {
    case e_pulleyJoint:
        return b2PulleyJoint::e_recordSize;
    case e_mouseJoint:
        return b2MouseJoint::e_recordSize;
    case e_gearJoint:
        return b2GearJoint::e_recordSize;
    case e_wheelJoint:
        return b2WheelJoint::e_recordSize;
    case e_frictionJoint:
        return b2FrictionJoint::e_recordSize;
    case e_motorJoint:
        return b2MotorJoint::e_recordSize;
    // No record has a negative size, so a type without a case fails the size comparisons instead
    // of matching by chance.
    default:
        return -1;
    }
}

// The first joint of the type in the world's list.
b2Joint* find(b2World& world, b2JointType type)
{
    for (b2Joint* j = world.GetJointList(); j != nullptr; j = j->GetNext())
        if (j->GetType() == type)
            return j;
    // Null means the scene holds no joint of the type. Callers that use the result without a check
    // rely on the scene holding each type in kTypes.
    return nullptr;
}

// The cast is unchecked: test GetType() first, or take the joint from find() with the matching
// type.
template <typename T>
T* as(b2Joint* j)
{
    return static_cast<T*>(j);
}

// Copies the members a snapshot does not carry, mapping the gear's joints
// and bodies into the restored world. This list is what a restore loses.
struct PutBack
{
    // The lists are paired by index: entry i of a "from" list corresponds to entry i of its "to"
    // list. They are held by reference, so they must outlive this object and be filled before it
    // is called.
    const std::vector<b2Body*>& fromBodies;
    const std::vector<b2Body*>& toBodies;
    const std::vector<b2Joint*>& fromJoints;
    const std::vector<b2Joint*>& toJoints;

    b2Body* body(const b2Body* b) const
    {
        for (size_t i = 0; i < fromBodies.size(); ++i)
            if (fromBodies[i] == b)
                return toBodies[i];
        // A pointer that is not in the list maps to null, not to the old object.
        return nullptr;
    }
    b2Joint* joint(const b2Joint* j) const
    {
        for (size_t i = 0; i < fromJoints.size(); ++i)
            if (fromJoints[i] == j)
                return toJoints[i];
        return nullptr;
    }

    // Both joints must have the same type, since the switch looks at the source alone and casts
    // both. Accumulated impulses are copied along with the parameters because Box2D starts a solve
    // from the impulses of the step before; without them the next step would differ.
    void operator()(b2Joint* from, b2Joint* to) const
    {
        switch (from->GetType())
        {
        case e_mouseJoint:
        {
            auto *s = as<b2MouseJoint>(from), *d = as<b2MouseJoint>(to);
            d->m_localAnchorB = s->m_localAnchorB;
            d->m_targetA = s->m_targetA;
            d->m_frequencyHz = s->m_frequencyHz;
            d->m_dampingRatio = s->m_dampingRatio;
            d->m_beta = s->m_beta;
            d->m_impulse = s->m_impulse;
            d->m_maxForce = s->m_maxForce;
            d->m_gamma = s->m_gamma;
            break;
        }
        case e_pulleyJoint:
        {
            auto *s = as<b2PulleyJoint>(from), *d = as<b2PulleyJoint>(to);
            d->m_groundAnchorA = s->m_groundAnchorA;
            d->m_groundAnchorB = s->m_groundAnchorB;
            d->m_lengthA = s->m_lengthA;
            d->m_lengthB = s->m_lengthB;
            d->m_localAnchorA = s->m_localAnchorA;
            d->m_localAnchorB = s->m_localAnchorB;
            d->m_constant = s->m_constant;
            d->m_ratio = s->m_ratio;
            d->m_impulse = s->m_impulse;
            break;
        }
        case e_gearJoint:
        {
            auto *s = as<b2GearJoint>(from), *d = as<b2GearJoint>(to);
            // A gear refers to two other joints. In swapInRestoredJoints those are replaced and
            // destroyed too, so copying the pointers as they are would leave the gear pointing at
            // freed blocks.
            d->m_joint1 = joint(s->m_joint1);
            d->m_joint2 = joint(s->m_joint2);
            d->m_typeA = s->m_typeA;
            d->m_typeB = s->m_typeB;
            d->m_bodyC = body(s->m_bodyC);
            d->m_bodyD = body(s->m_bodyD);
            d->m_localAnchorA = s->m_localAnchorA;
            d->m_localAnchorB = s->m_localAnchorB;
            d->m_localAnchorC = s->m_localAnchorC;
            d->m_localAnchorD = s->m_localAnchorD;
            d->m_localAxisC = s->m_localAxisC;
            d->m_localAxisD = s->m_localAxisD;
            d->m_referenceAngleA = s->m_referenceAngleA;
            d->m_referenceAngleB = s->m_referenceAngleB;
            d->m_constant = s->m_constant;
            d->m_ratio = s->m_ratio;
            d->m_impulse = s->m_impulse;
            break;
        }
        case e_wheelJoint:
        {
            auto *s = as<b2WheelJoint>(from), *d = as<b2WheelJoint>(to);
            d->m_frequencyHz = s->m_frequencyHz;
            d->m_dampingRatio = s->m_dampingRatio;
            d->m_localAnchorA = s->m_localAnchorA;
            d->m_localAnchorB = s->m_localAnchorB;
            d->m_localXAxisA = s->m_localXAxisA;
            d->m_localYAxisA = s->m_localYAxisA;
            d->m_impulse = s->m_impulse;
            d->m_motorImpulse = s->m_motorImpulse;
            d->m_springImpulse = s->m_springImpulse;
            d->m_maxMotorTorque = s->m_maxMotorTorque;
            d->m_motorSpeed = s->m_motorSpeed;
            d->m_enableMotor = s->m_enableMotor;
            break;
        }
        case e_frictionJoint:
        {
            auto *s = as<b2FrictionJoint>(from), *d = as<b2FrictionJoint>(to);
            d->m_localAnchorA = s->m_localAnchorA;
            d->m_localAnchorB = s->m_localAnchorB;
            d->m_linearImpulse = s->m_linearImpulse;
            d->m_angularImpulse = s->m_angularImpulse;
            d->m_maxForce = s->m_maxForce;
            d->m_maxTorque = s->m_maxTorque;
            break;
        }
        case e_motorJoint:
        {
            auto *s = as<b2MotorJoint>(from), *d = as<b2MotorJoint>(to);
            d->m_linearOffset = s->m_linearOffset;
            d->m_angularOffset = s->m_angularOffset;
            d->m_linearImpulse = s->m_linearImpulse;
            d->m_angularImpulse = s->m_angularImpulse;
            d->m_maxForce = s->m_maxForce;
            d->m_maxTorque = s->m_maxTorque;
            d->m_correctionFactor = s->m_correctionFactor;
            break;
        }
        // Joints of other types keep just what Read gave them.
        default:
            break;
        }
    }
};

// Replaces every joint of the world by CreateEmpty + Read of its record
// (with the unsaved members put back when asked), keeping the order of the
// world's list and of every body's list.
void swapInRestoredJoints(b2World& world, bool putBackOwn)
{
    std::vector<b2Joint*> old;
    for (b2Joint* j = world.GetJointList(); j != nullptr; j = j->GetNext())
        old.push_back(j);

    std::vector<b2Joint*> fresh;
    for (b2Joint* j : old)
    {
        const std::vector<uint8_t> bytes = jointRecord(j);
        b2Joint* r = b2Joint::CreateEmpty(j->GetType(), &world.m_blockAllocator);
        // The records of the six types hold an index and two flags but no bodies, so both ends are
        // taken from the old joint. They must be in place before the joint is linked into the
        // bodies' lists.
        r->m_bodyA = j->m_bodyA;
        r->m_bodyB = j->m_bodyB;
        b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
        r->Read(&in);
        EXPECT_FALSE(in.HasFailed());
        fresh.push_back(r);
    }

    std::vector<b2Body*> bodies;
    for (b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
        bodies.push_back(b);
    // Static bodies sit in a list of their own. They can carry joints too, so leaving them out
    // would keep their joint lists pointing at destroyed joints.
    for (b2Body* b = world.GetStaticBodyList(); b != nullptr; b = b->GetNext())
        bodies.push_back(b);

    if (putBackOwn)
    {
        // This has to run after the loop above, because a gear may refer to a joint at any place
        // in the list, and before the old joints are destroyed, because it reads from them. The
        // bodies themselves stay, so the same list serves both sides and each body maps to itself.
        const PutBack putBack{bodies, bodies, old, fresh};
        for (size_t i = 0; i < old.size(); ++i)
            putBack(old[i], fresh[i]);
    }

    // Unlink without the wake-ups of DestroyJoint, then relink oldest first.
    world.m_jointList = nullptr;
    // LinkJoint counts the joints up again, so the count has to start from zero.
    world.m_jointCount = 0;
    for (b2Body* b : bodies)
        b->m_jointList = nullptr;
    for (b2Joint* j : old)
        b2Joint::Destroy(j, &world.m_blockAllocator);
    // Linking puts a joint at the head of the list, so going backwards restores the order: with
    // J3, J2, J1 in the list, J1 is linked first and J3 ends up at the head again. The test comes
    // before the decrement, so three joints give i = 2, 1, 0 and an empty list gives no pass.
    for (size_t i = fresh.size(); i-- > 0;)
        world.LinkJoint(fresh[i]);
}

uint64_t hashBodies(const std::vector<b2Body*>& bodies)
{
    Digest h(Digest::HighByteFirst);
    for (const b2Body* b : bodies)
        h.addBody(b);
    return h.value();
}

}  // namespace

TEST(PhysicsBaseRecordJoints, BaseRecordOnly)
{
    AllSixScene scene;
    scene.run(30);
    for (b2JointType type : kTypes)
    {
        b2Joint* j = find(scene.world, type);
        ASSERT_NE(j, nullptr) << type;
        EXPECT_EQ(recordSize(type), 6);
        // 258 is 0x00000102, so the index is written high byte first as 0, 0, 1, 2, followed by
        // the collide flag and then the island flag.
        j->m_index = 258;
        j->m_collideConnected = true;
        j->m_islandFlag = false;
        EXPECT_EQ(jointRecord(j), (std::vector<uint8_t>{0, 0, 1, 2, 1, 0})) << type;
        // -2 is 0xFFFFFFFE in two's complement. Both flags are turned round from the first case,
        // so swapped or constant flag bytes would show.
        j->m_index = -2;
        j->m_collideConnected = false;
        j->m_islandFlag = true;
        EXPECT_EQ(jointRecord(j), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE, 0, 1})) << type;
    }
}

TEST(PhysicsBaseRecordJoints, RoundTripKeepsTheBaseAndZeroesTheRest)
{
    AllSixScene scene;
    // The joints need some steps to build up impulses. The EXPECT_NE checks on the original below
    // show that a zero in the restored joint comes from the restore and not from an idle joint.
    scene.run(30);
    b2BlockAllocator& allocator = scene.world.m_blockAllocator;
    for (b2JointType type : kTypes)
    {
        b2Joint* j = find(scene.world, type);
        j->m_index = 7;
        const std::vector<uint8_t> bytes = jointRecord(j);
        ASSERT_EQ(static_cast<int32_t>(bytes.size()), recordSize(type));

        b2Joint* r = b2Joint::CreateEmpty(type, &allocator);
        ASSERT_NE(r, nullptr) << type;
        EXPECT_EQ(r->GetType(), type);
        r->m_bodyA = j->m_bodyA;
        r->m_bodyB = j->m_bodyB;
        // A non-null value is set so that the check below can tell that a successful Read clears
        // the user data.
        int tag = 0;
        r->SetUserData(&tag);
        b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
        r->Read(&in);
        ASSERT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0);
        EXPECT_EQ(jointRecord(r), bytes) << type;
        EXPECT_EQ(r->m_index, 7);
        EXPECT_EQ(r->m_islandFlag, j->m_islandFlag);
        EXPECT_EQ(r->GetCollideConnected(), j->GetCollideConnected());
        EXPECT_EQ(r->GetUserData(), nullptr);

        // Not carried: everything of the type's own.
        switch (type)
        {
        case e_pulleyJoint:
            EXPECT_EQ(as<b2PulleyJoint>(r)->GetRatio(), b2Fixed());
            EXPECT_EQ(as<b2PulleyJoint>(r)->m_constant, b2Fixed());
            EXPECT_EQ(as<b2PulleyJoint>(r)->GetGroundAnchorA(), b2Vec2());
            EXPECT_EQ(as<b2PulleyJoint>(r)->m_impulse, b2Fixed());
            EXPECT_NE(as<b2PulleyJoint>(j)->m_impulse, b2Fixed());
            break;
        case e_mouseJoint:
            EXPECT_EQ(as<b2MouseJoint>(r)->GetTarget(), b2Vec2());
            EXPECT_EQ(as<b2MouseJoint>(r)->GetMaxForce(), b2Fixed());
            EXPECT_EQ(as<b2MouseJoint>(r)->m_impulse, b2Vec2());
            EXPECT_NE(as<b2MouseJoint>(j)->m_impulse, b2Vec2());
            break;
        case e_gearJoint:
            EXPECT_EQ(as<b2GearJoint>(r)->GetJoint1(), nullptr);
            EXPECT_EQ(as<b2GearJoint>(r)->GetJoint2(), nullptr);
            EXPECT_EQ(as<b2GearJoint>(r)->m_bodyC, nullptr);
            EXPECT_EQ(as<b2GearJoint>(r)->m_typeA, e_unknownJoint);
            EXPECT_EQ(as<b2GearJoint>(r)->GetRatio(), b2Fixed());
            EXPECT_EQ(as<b2GearJoint>(r)->m_impulse, b2Fixed());
            break;
        case e_wheelJoint:
            EXPECT_EQ(as<b2WheelJoint>(r)->GetLocalAxisA(), b2Vec2());
            EXPECT_FALSE(as<b2WheelJoint>(r)->IsMotorEnabled());
            EXPECT_EQ(as<b2WheelJoint>(r)->m_springImpulse, b2Fixed());
            EXPECT_NE(as<b2WheelJoint>(j)->m_springImpulse, b2Fixed());
            break;
        case e_frictionJoint:
            EXPECT_EQ(as<b2FrictionJoint>(r)->GetMaxForce(), b2Fixed());
            EXPECT_EQ(as<b2FrictionJoint>(r)->m_linearImpulse, b2Vec2());
            EXPECT_NE(as<b2FrictionJoint>(j)->m_linearImpulse, b2Vec2());
            break;
        case e_motorJoint:
            EXPECT_EQ(as<b2MotorJoint>(r)->GetLinearOffset(), b2Vec2());
            EXPECT_EQ(as<b2MotorJoint>(r)->GetCorrectionFactor(), b2Fixed());
            EXPECT_EQ(as<b2MotorJoint>(r)->m_linearImpulse, b2Vec2());
            EXPECT_NE(as<b2MotorJoint>(j)->m_linearImpulse, b2Vec2());
            break;
        default:
            break;
        }
        // The joint was never linked into the world, so it goes straight back to the allocator and
        // not through DestroyJoint.
        b2Joint::Destroy(r, &allocator);
    }
}

TEST(PhysicsBaseRecordJoints, CutRecordsFailAndChangeNothing)
{
    AllSixScene scene;
    for (b2JointType type : kTypes)
    {
        b2Joint* j = find(scene.world, type);
        // Four different bytes, so an index taken over in part would not pass for the old value.
        j->m_index = 0x01020304;
        std::vector<uint8_t> bytes = jointRecord(j);
        // Tries each length from 0 to one byte short. At a cut of 4 the index is complete and only
        // the flags are missing, yet the joint must still keep its old index of 99.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            b2Joint* r = b2Joint::CreateEmpty(type, &scene.world.m_blockAllocator);
            r->m_index = 99;
            r->m_collideConnected = false;
            r->m_islandFlag = true;
            int tag = 0;
            r->SetUserData(&tag);
            b2StateStream in(bytes.data(), static_cast<int64_t>(cut));
            r->Read(&in);
            EXPECT_TRUE(in.HasFailed()) << type << " cut " << cut;
            EXPECT_EQ(r->m_index, 99);
            EXPECT_FALSE(r->m_collideConnected);
            EXPECT_TRUE(r->m_islandFlag);
            // A failed Read leaves the user data alone, while a successful one clears it.
            EXPECT_EQ(r->GetUserData(), &tag);
            b2Joint::Destroy(r, &scene.world.m_blockAllocator);
        }
        // Any non-zero flag byte reads as true.
        bytes[4] = 2;
        // Neither 2 nor 0x80 has its lowest bit set, so a reader that looked at that bit alone
        // would give false here.
        bytes[5] = 0x80;
        b2Joint* r = b2Joint::CreateEmpty(type, &scene.world.m_blockAllocator);
        b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
        r->Read(&in);
        EXPECT_TRUE(r->m_collideConnected);
        EXPECT_TRUE(r->m_islandFlag);
        EXPECT_EQ(r->m_index, 0x01020304);
        b2Joint::Destroy(r, &scene.world.m_blockAllocator);
    }
}

TEST(PhysicsBaseRecordJoints, FactoryBlocksFitAndAreReturned)
{
    AllSixScene scene;
    b2BlockAllocator& allocator = scene.world.m_blockAllocator;
    for (b2JointType type : kTypes)
    {
        const int32_t size = b2Joint::GetClassSize(type);
        ASSERT_GT(size, static_cast<int32_t>(sizeof(b2Joint))) << type;
        // Box2D's block allocator keeps free lists only for sizes up to this limit; for a larger
        // block the free count below would mean nothing.
        ASSERT_LE(size, b2_maxBlockSize) << type;
        b2Joint* j = b2Joint::CreateEmpty(type, &allocator);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->GetBodyA(), nullptr);
        EXPECT_EQ(j->m_next, nullptr);
        // Taken after the joint is created, since creating it may itself change the free list. The
        // difference is then the one block that Destroy gives back.
        const int32_t freeBefore = allocator.GetFreeCount(size);
        b2Joint::Destroy(j, &allocator);
        EXPECT_EQ(allocator.GetFreeCount(size), freeBefore + 1) << type;
    }
    // Joints made by CreateEmpty never enter the world's list, so the scene still has its own 11.
    EXPECT_EQ(scene.world.GetJointCount(), 11);
    // Destroying through the world returns every block too.
    while (scene.world.GetJointList() != nullptr)
        scene.world.DestroyJoint(scene.world.GetJointList());
    // Taking the head each time removes the newest joint first, so a gear goes before the joints
    // it refers to.
    EXPECT_EQ(scene.world.GetJointCount(), 0);
}

TEST(PhysicsBaseRecordJoints, RestoredJointsContinueOnceTheUnsavedMembersAreBack)
{
    // Twin worlds; in the second every joint is replaced by one made empty
    // and read from its record, in the same list and edge order.
    AllSixScene original;
    AllSixScene copy;
    AllSixScene bare;
    original.run(45);
    copy.run(45);
    bare.run(45);
    // The twins must agree before the swap, or a difference at the end would say nothing about the
    // restore.
    ASSERT_EQ(hashBodies(copy.bodies), hashBodies(original.bodies));

    swapInRestoredJoints(copy.world, true);
    swapInRestoredJoints(bare.world, false);
    ASSERT_EQ(copy.world.GetJointCount(), original.world.GetJointCount());

    for (int i = 0; i < 90; ++i)
    {
        // All three worlds get the same arguments, so they can drift apart only through their
        // replaced joints.
        original.world.Step(kDt, 8, 3, 1);
        copy.world.Step(kDt, 8, 3, 1);
        bare.world.Step(kDt, 8, 3, 1);
    }
    // With exactly the members PutBack lists restored the run goes on bit
    // for bit; without them (a plain restore) it does not.
    EXPECT_EQ(hashBodies(copy.bodies), hashBodies(original.bodies));
    // This is the control: if the bare world matched as well, the equality above would not show
    // that the members put back matter.
    EXPECT_NE(hashBodies(bare.bodies), hashBodies(original.bodies));
    const b2Joint* a = original.world.GetJointList();
    const b2Joint* b = copy.world.GetJointList();
    for (; a != nullptr && b != nullptr; a = a->GetNext(), b = b->GetNext())
        EXPECT_EQ(jointRecord(a), jointRecord(b)) << a->GetType();
    // The loop stops at the end of the shorter list, so both pointers must be null for the lists
    // to have the same length.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST(PhysicsBaseRecordJoints, WorldSnapshotRefusesTheseTypes)
{
    // The world record cannot bring their parameters back, so a world
    // holding one is refused whole and the target stays empty.
    AllSixScene scene;
    scene.run(5);
    std::vector<uint8_t> bytes;
    b2WorldState written;
    // Writing such a world succeeds; the refusal comes when the record is read.
    ASSERT_TRUE(written.Write(&bytes, &scene.world));

    b2World target(vec(0, -10));
    b2WorldState read;
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_NE(read.Read(&in, &target), b2WorldState::e_ok);
    // No count can be negative, so a sum of zero means that each of them is zero.
    EXPECT_EQ(target.GetBodyCount() + target.GetStaticBodyCount() + target.GetJointCount() +
                  target.GetContactCount() + target.GetProxyCount(),
              0);
}
