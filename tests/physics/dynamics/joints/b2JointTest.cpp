/*
 * Tests what the joint kinds share: the factory in b2Joint, the base fields and the byte record.
 * Pair gives a world with two bodies and Defs one definition of each of five kinds, so several
 * tests run the same checks over all() or a list of types. Joints made through the world are
 * linked into it; those from b2Joint::Create or CreateEmpty are not until LinkJoint is called, and
 * the unlinked ones go back to the same block allocator through b2Joint::Destroy. Record tests
 * compare the bytes from jointRecord before and after an operation.
 */
#include "physics/dynamics/joints/b2Joint.h"

#include "support/physics/JointTestUtil.h"
#include "physics/common/b2BlockAllocator.h"
#include "physics/dynamics/joints/b2DistanceJoint.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/joints/b2RopeJoint.h"
#include "physics/dynamics/joints/b2WeldJoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace physics_test;

namespace
{

// Ground and a dynamic box to join.
struct Pair
{
    b2World world{vec(0, -10)};
    b2Body* ground = createBody(world, b2_staticBody, vec(0, 0));
    b2Body* box = createBody(world, b2_dynamicBody, vec(1, 0.5));

    Pair() { addBox(box, 0.25, 0.25); }
};

// A definition of each kind the game creates, between a and b.
struct Defs
{
    b2RevoluteJointDef revolute;
    b2PrismaticJointDef prismatic;
    b2DistanceJointDef distance;
    b2WeldJointDef weld;
    b2RopeJointDef rope;

    Defs(b2Body* a, b2Body* b)
    {
        revolute.Initialize(a, b, vec(0.5, 0.5));
        prismatic.Initialize(a, b, vec(0.5, 0.5), vec(1, 0));
        distance.Initialize(a, b, vec(0, 0), vec(1, 0.5));
        weld.Initialize(a, b, vec(0.5, 0.5));
        // The rope definition is filled in field by field, where the others use Initialize.
        rope.bodyA = a;
        rope.bodyB = b;
        rope.localAnchorB = vec(0.1, 0);
        rope.maxLength = fx(1.5);
    }

    // The pointers lead into this object, so they hold only while it lives. Tests change the
    // definitions through them before creating a joint.
    std::vector<b2JointDef*> all() { return {&revolute, &prismatic, &distance, &weld, &rope}; }
};

int32_t recordSizeOf(b2JointType type)
{
    switch (type)
    {
    case e_revoluteJoint:
        return b2RevoluteJoint::e_recordSize;
    case e_prismaticJoint:
        return b2PrismaticJoint::e_recordSize;
    case e_distanceJoint:
        return b2DistanceJoint::e_recordSize;
    case e_weldJoint:
        return b2WeldJoint::e_recordSize;
    case e_ropeJoint:
        return b2RopeJoint::e_recordSize;
    default:
        // Kinds without a case of their own fall back to the six base bytes.
        return b2Joint::e_baseRecordSize;
    }
}

}  // namespace

TEST(PhysicsJointFactory, RecordSizes)
{
    // The literals pin the layout: a field added to or dropped from a record shows here even when
    // constant and writer change together. The loop below then holds the constants against the
    // bytes really written.
    EXPECT_EQ(b2Joint::e_baseRecordSize, 6);
    EXPECT_EQ(b2RevoluteJoint::e_recordSize, 60);
    EXPECT_EQ(b2PrismaticJoint::e_recordSize, 77);
    EXPECT_EQ(b2DistanceJoint::e_recordSize, 46);
    EXPECT_EQ(b2WeldJoint::e_recordSize, 54);
    EXPECT_EQ(b2RopeJoint::e_recordSize, 34);

    Pair p;
    Defs defs(p.ground, p.box);
    for (b2JointDef* def : defs.all())
    {
        b2Joint* j = p.world.CreateJoint(def);
        ASSERT_NE(j, nullptr) << def->type;
        EXPECT_EQ(static_cast<int32_t>(jointRecord(j).size()), recordSizeOf(def->type)) << def->type;
    }
}

TEST(PhysicsJointFactory, UnknownTypesAndBadBodiesTakeNoBlock)
{
    Pair p;
    b2BlockAllocator& allocator = p.world.m_blockAllocator;

    b2WeldJointDef def;
    def.Initialize(p.ground, p.box, vec(0, 0));
    const int32_t chunks = allocator.GetChunkCount();
    std::vector<int32_t> freeCounts;
    // One count per size in steps of 16. A block taken and not given back would change one of them
    // or the chunk count.
    for (int32_t size = 1; size <= b2_maxBlockSize; size += 16)
        freeCounts.push_back(allocator.GetFreeCount(size));

    for (int32_t type : {0, 12, -1, 1000})
    {
        // The cast brings values outside the joint kinds to the factory, which must refuse them by
        // type without keeping a block.
        def.type = static_cast<b2JointType>(type);
        EXPECT_EQ(b2Joint::Create(&def, &allocator), nullptr) << type;
        EXPECT_EQ(b2Joint::CreateEmpty(static_cast<b2JointType>(type), &allocator), nullptr) << type;
        EXPECT_EQ(b2Joint::GetClassSize(static_cast<b2JointType>(type)), 0) << type;
    }

    // Missing or identical bodies.
    def.type = e_weldJoint;
    // The loop left the type at 1000; it is a weld again here, so the refusals below come from the
    // bodies.
    def.bodyA = nullptr;
    EXPECT_EQ(b2Joint::Create(&def, &allocator), nullptr);
    // Body B is still the box, so both sides now name the same body.
    def.bodyA = p.box;
    EXPECT_EQ(b2Joint::Create(&def, &allocator), nullptr);
    def.bodyB = nullptr;
    EXPECT_EQ(b2Joint::Create(&def, &allocator), nullptr);
    EXPECT_EQ(b2Joint::Create(nullptr, &allocator), nullptr);
    b2Joint::Destroy(nullptr, &allocator);

    EXPECT_EQ(allocator.GetChunkCount(), chunks);
    size_t k = 0;
    for (int32_t size = 1; size <= b2_maxBlockSize; size += 16)
        EXPECT_EQ(allocator.GetFreeCount(size), freeCounts[k++]) << size;
}

TEST(PhysicsJointFactory, CreateSetsTheBaseAndDestroyReturnsTheBlock)
{
    Pair p;
    b2BlockAllocator& allocator = p.world.m_blockAllocator;
    Defs defs(p.ground, p.box);
    int tag = 0;

    for (b2JointDef* def : defs.all())
    {
        def->collideConnected = true;
        def->userData = &tag;
        const int32_t size = b2Joint::GetClassSize(def->type);
        ASSERT_GT(size, 0);
        // Larger blocks would bypass the allocator's free lists, and the count after Destroy would
        // show nothing.
        ASSERT_LE(size, b2_maxBlockSize);

        // Created without the world, so nothing links the joint: list pointers and edges stay
        // null.
        b2Joint* j = b2Joint::Create(def, &allocator);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->GetType(), def->type);
        EXPECT_EQ(j->GetBodyA(), p.ground);
        EXPECT_EQ(j->GetBodyB(), p.box);
        EXPECT_TRUE(j->GetCollideConnected());
        EXPECT_EQ(j->GetUserData(), &tag);
        EXPECT_EQ(j->m_index, 0);
        EXPECT_FALSE(j->m_islandFlag);
        EXPECT_EQ(j->m_prev, nullptr);
        EXPECT_EQ(j->m_next, nullptr);
        for (const b2JointEdge* e : {&j->m_edgeA, &j->m_edgeB})
        {
            EXPECT_EQ(e->other, nullptr);
            EXPECT_EQ(e->joint, nullptr);
            EXPECT_EQ(e->prev, nullptr);
            EXPECT_EQ(e->next, nullptr);
        }
        EXPECT_TRUE(j->IsActive());

        // Taken after creation, while the block is in use, so returning it raises the count by
        // exactly one.
        const int32_t freeBefore = allocator.GetFreeCount(size);
        b2Joint::Destroy(j, &allocator);
        EXPECT_EQ(allocator.GetFreeCount(size), freeBefore + 1) << def->type;
    }
}

TEST(PhysicsJointFactory, CreateEmptyIsAllZero)
{
    Pair p;
    for (b2JointType type : {e_revoluteJoint, e_prismaticJoint, e_distanceJoint, e_weldJoint, e_ropeJoint})
    {
        b2Joint* j = b2Joint::CreateEmpty(type, &p.world.m_blockAllocator);
        ASSERT_NE(j, nullptr) << type;
        EXPECT_EQ(j->GetType(), type);
        EXPECT_EQ(j->GetBodyA(), nullptr);
        EXPECT_EQ(j->GetBodyB(), nullptr);
        EXPECT_EQ(j->GetUserData(), nullptr);
        EXPECT_EQ(j->m_prev, nullptr);
        EXPECT_EQ(j->m_edgeA.joint, nullptr);
        EXPECT_FALSE(j->GetCollideConnected());

        const std::vector<uint8_t> bytes = jointRecord(j);
        // With zero bytes throughout, no recorded field has a start value of its own, so an empty
        // joint brings nothing that could mix with what Read puts in.
        ASSERT_EQ(static_cast<int32_t>(bytes.size()), recordSizeOf(type));
        for (uint8_t b : bytes)
            EXPECT_EQ(b, 0) << type;
        b2Joint::Destroy(j, &p.world.m_blockAllocator);
    }

    b2Joint* rope = b2Joint::CreateEmpty(e_ropeJoint, &p.world.m_blockAllocator);
    EXPECT_EQ(static_cast<b2RopeJoint*>(rope)->GetLimitState(), e_inactiveLimit);
    b2Joint::Destroy(rope, &p.world.m_blockAllocator);
    b2Joint* revolute = b2Joint::CreateEmpty(e_revoluteJoint, &p.world.m_blockAllocator);
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(revolute)->GetLimitState(), e_inactiveLimit);
    b2Joint::Destroy(revolute, &p.world.m_blockAllocator);
}

TEST(PhysicsJointFactory, BaseRecordBytes)
{
    Pair p;
    b2WeldJointDef def;
    def.Initialize(p.ground, p.box, vec(0, 0));
    def.collideConnected = true;
    b2Joint* j = p.world.CreateJoint(&def);
    // 258 is 0x0102, so the four index bytes are 00 00 01 02, high byte first. Then come one byte
    // for collideConnected and one for the island flag.
    j->m_index = 258;
    j->m_islandFlag = false;

    uint8_t buffer[16] = {};
    b2StateStream out(buffer, 16);
    // The qualified call skips the weld's override and writes the base part alone.
    j->b2Joint::Write(&out);
    ASSERT_FALSE(out.HasFailed());
    ASSERT_EQ(out.GetPosition(), 6);
    const uint8_t expected[6] = {0x00, 0x00, 0x01, 0x02, 0x01, 0x00};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buffer[i], expected[i]) << i;

    // The full record starts with the same six bytes.
    const std::vector<uint8_t> full = jointRecord(j);
    ASSERT_GE(full.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(full[i], expected[i]) << i;
}

TEST(PhysicsJointFactory, BaseReadTakesAnyNonZeroAsTrueAndDropsUserData)
{
    Pair p;
    int tag = 0;
    b2RopeJointDef def;
    def.bodyA = p.ground;
    def.bodyB = p.box;
    def.userData = &tag;
    b2Joint* j = p.world.CreateJoint(&def);

    // 0xFFFFFFFE is -2 as a signed index, and 0x02 and 0x80 check that a flag is true for values
    // other than 1.
    const uint8_t bytes[6] = {0xFF, 0xFF, 0xFF, 0xFE, 0x02, 0x80};
    b2StateStream in(static_cast<const uint8_t*>(bytes), 6);
    j->b2Joint::Read(&in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(j->m_index, -2);
    EXPECT_TRUE(j->GetCollideConnected());
    EXPECT_TRUE(j->m_islandFlag);
    // The record carries no user data, and a completed read clears the old pointer.
    EXPECT_EQ(j->GetUserData(), nullptr);
}

TEST(PhysicsJointFactory, TruncatedRecordFailsAndChangesNothing)
{
    Pair p;
    Defs defs(p.ground, p.box);
    for (b2JointDef* def : defs.all())
    {
        int tag = 0;
        def->userData = &tag;
        b2Joint* j = p.world.CreateJoint(def);
        ASSERT_NE(j, nullptr);
        // Stepping first lets the joint build up solver state, so a partial read would have
        // something to overwrite.
        stepPrecise(p.world, 5);
        const std::vector<uint8_t> before = jointRecord(j);

        // A record of a joint in another state, cut short at every length.
        b2Joint* other = b2Joint::CreateEmpty(def->type, &p.world.m_blockAllocator);
        // These base values are not zero, so even a read that gets no further than the base fields
        // can show in the comparison.
        other->m_index = 7;
        other->m_collideConnected = true;
        const std::vector<uint8_t> source = jointRecord(other);
        b2Joint::Destroy(other, &p.world.m_blockAllocator);

        // n runs from an empty stream to one byte short. Read must take in the whole record before
        // it assigns anything, or a cut in the middle would leave a mixed state.
        for (size_t n = 0; n < source.size(); ++n)
        {
            b2StateStream in(source.data(), static_cast<int64_t>(n));
            j->Read(&in);
            EXPECT_TRUE(in.HasFailed()) << def->type << " at " << n;
            EXPECT_EQ(jointRecord(j), before) << def->type << " at " << n;
            // A completed read drops the user data; a failed one must keep it.
            EXPECT_EQ(j->GetUserData(), &tag);
        }

        // A stream that failed earlier is refused as a whole.
        b2StateStream failed(source.data(), static_cast<int64_t>(source.size()));
        // The data is complete this time, so only the earlier failure can cause the refusal.
        failed.SetFailed();
        j->Read(&failed);
        EXPECT_EQ(jointRecord(j), before);

        // Writing into too small a buffer fails the stream.
        std::vector<uint8_t> small(source.size() - 1);
        // One byte short, so the end of the record no longer fits.
        b2StateStream out(small.data(), static_cast<int64_t>(small.size()));
        j->Write(&out);
        EXPECT_TRUE(out.HasFailed());
    }
}

TEST(PhysicsJointFactory, DumpAndShiftOriginChangeNothing)
{
    Pair p;
    Defs defs(p.ground, p.box);
    for (b2JointDef* def : defs.all())
    {
        b2Joint* j = p.world.CreateJoint(def);
        stepPrecise(p.world, 3);
        const std::vector<uint8_t> before = jointRecord(j);
        const b2Vec2 anchorA = j->GetAnchorA();
        const b2Vec2 anchorB = j->GetAnchorB();
        j->Dump();
        // Called on the joint alone, so the bodies stay put. The joints keep their anchors in body
        // space and have nothing to move.
        j->ShiftOrigin(vec(10, -3));
        EXPECT_EQ(jointRecord(j), before) << def->type;
        EXPECT_EQ(j->GetAnchorA(), anchorA) << def->type;
        EXPECT_EQ(j->GetAnchorB(), anchorB) << def->type;
    }
}

// Writing a joint, rebuilding it from the record and stepping on gives the
// same bodies, bit for bit, as never having rebuilt it: everything not in
// the record is recomputed before use.
TEST(PhysicsJointFactory, RestoredJointContinuesTheRun)
{
    for (b2JointType type : {e_distanceJoint, e_weldJoint, e_ropeJoint})
    {
        // Run once per world, so both start from the same state and any later difference comes
        // from the rebuild.
        auto build = [type](b2World& world) {
            b2Body* ground = createBody(world, b2_staticBody, vec(0, 2));
            b2Body* bob = createBody(world, b2_dynamicBody, vec(1.5, 1.0));
            addBox(bob, 0.2, 0.1);
            bob->SetAngularVelocity(fx(1.5));
            if (type == e_distanceJoint)
            {
                b2DistanceJointDef d;
                d.Initialize(ground, bob, vec(0, 2), vec(1.5, 1.0));
                // Soft settings bring the spring terms into the run, not just the accumulated
                // impulse.
                d.frequencyHz = fx(3);
                d.dampingRatio = fx(0.2);
                world.CreateJoint(&d);
            }
            else if (type == e_weldJoint)
            {
                b2WeldJointDef d;
                d.Initialize(ground, bob, vec(1.2, 1.0));
                d.frequencyHz = fx(2);
                d.dampingRatio = fx(0.5);
                world.CreateJoint(&d);
            }
            else
            {
                b2RopeJointDef d;
                d.bodyA = ground;
                d.bodyB = bob;
                d.localAnchorB = vec(0.2, 0);
                d.maxLength = fx(1.8);
                world.CreateJoint(&d);
            }
            return bob;
        };

        b2World straight(vec(0, -10));
        b2World restored(vec(0, -10));
        b2Body* bob1 = build(straight);
        b2Body* bob2 = build(restored);
        stepPrecise(straight, 40);
        stepPrecise(restored, 40);

        b2Joint* old = restored.GetJointList();
        // Record and bodies are taken before DestroyJoint, after which old must not be used.
        const std::vector<uint8_t> bytes = jointRecord(old);
        ASSERT_EQ(static_cast<int32_t>(bytes.size()), recordSizeOf(type));
        b2Body* a = old->GetBodyA();
        b2Body* b = old->GetBodyB();
        restored.DestroyJoint(old);

        b2Joint* j = b2Joint::CreateEmpty(type, &restored.m_blockAllocator);
        ASSERT_NE(j, nullptr);
        // The record holds no bodies, so they are set here, before LinkJoint ties the joint to
        // them.
        j->m_bodyA = a;
        j->m_bodyB = b;
        b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
        j->Read(&in);
        ASSERT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetPosition(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(jointRecord(j), bytes);
        // Linked last, once bodies and fields are in place, so the next step solves a complete
        // joint.
        restored.LinkJoint(j);

        for (int i = 0; i < 80; ++i)
        {
            stepPrecise(straight, 1);
            stepPrecise(restored, 1);
            // Compared for equality after each step, so the first step that diverges is named. A
            // lost impulse, for instance, would change the next warm start and show here.
            ASSERT_EQ(bob1->GetPosition(), bob2->GetPosition()) << type << " step " << i;
            ASSERT_EQ(bob1->GetAngle(), bob2->GetAngle()) << type << " step " << i;
            ASSERT_EQ(bob1->GetLinearVelocity(), bob2->GetLinearVelocity()) << type << " step " << i;
            ASSERT_EQ(bob1->GetAngularVelocity(), bob2->GetAngularVelocity()) << type << " step " << i;
        }
        EXPECT_EQ(jointRecord(straight.GetJointList()), jointRecord(restored.GetJointList())) << type;
    }
}
