/*
 * Creates, destroys and serialises joints through their base class and holds helpers for the
 * derived joints. Create and CreateEmpty switch on the type to pick a class, take a block from the
 * allocator and construct the joint in it. Destroy later derives the block size from m_type, so
 * the three switches must agree on the classes they know. Restoring has two stages: ReadBase pulls
 * the base fields into a local record and ApplyBase commits them, so a caller can check the stream
 * in between.
 */
#include "physics/dynamics/joints/b2Joint.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/joints/b2DistanceJoint.h"
#include "physics/dynamics/joints/b2FrictionJoint.h"
#include "physics/dynamics/joints/b2GearJoint.h"
#include "physics/dynamics/joints/b2MotorJoint.h"
#include "physics/dynamics/joints/b2MouseJoint.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2PulleyJoint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/joints/b2RopeJoint.h"
#include "physics/common/b2Settings.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/joints/b2WeldJoint.h"
#include "physics/dynamics/joints/b2WheelJoint.h"

#include <new>

namespace
{

// The downcast of def is unchecked, so Def must be the struct that def->type stands for. Create
// guarantees the pairing through its switch, and a new joint type must name both classes correctly
// there.
template <typename Joint, typename Def>
b2Joint* constructFromDef(const b2JointDef* def, b2BlockAllocator* allocator)
{
    // The size requested here must equal what GetClassSize reports for the same class, because
    // Destroy hands that number back to the allocator.
    void* mem = allocator->Allocate(static_cast<int32_t>(sizeof(Joint)));
    if (mem == nullptr)
        return nullptr;
    return new (mem) Joint(static_cast<const Def*>(def));
}

template <typename Joint>
b2Joint* constructEmpty(b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(static_cast<int32_t>(sizeof(Joint)));
    if (mem == nullptr)
        return nullptr;
    return new (mem) Joint();
}

// A gear couples two live revolute or prismatic joints whose geared bodies
// differ; anything else would be read through the wrong class or solved
// against itself.
bool gearCouples(const b2Joint* joint)
{
    return joint != nullptr && (joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint);
}

bool gearDefIsSound(const b2JointDef* def)
{
    const auto* gear = static_cast<const b2GearJointDef*>(def);
    // The gearCouples checks run first, so GetBodyB is not reached through a null joint.
    return gearCouples(gear->joint1) && gearCouples(gear->joint2) &&
           gear->joint1->GetBodyB() != gear->joint2->GetBodyB();
}

}  // namespace

// Destroy depends on this table: a class that Create can build but that is not listed here would
// be destructed without its block going back to the allocator.
int32_t b2Joint::GetClassSize(b2JointType type)
{
    switch (type)
    {
    case e_revoluteJoint:
        return static_cast<int32_t>(sizeof(b2RevoluteJoint));
    case e_prismaticJoint:
        return static_cast<int32_t>(sizeof(b2PrismaticJoint));
    case e_distanceJoint:
        return static_cast<int32_t>(sizeof(b2DistanceJoint));
    case e_weldJoint:
        return static_cast<int32_t>(sizeof(b2WeldJoint));
    case e_ropeJoint:
        return static_cast<int32_t>(sizeof(b2RopeJoint));
    case e_pulleyJoint:
        return static_cast<int32_t>(sizeof(b2PulleyJoint));
    case e_mouseJoint:
        return static_cast<int32_t>(sizeof(b2MouseJoint));
    case e_gearJoint:
        return static_cast<int32_t>(sizeof(b2GearJoint));
    case e_wheelJoint:
        return static_cast<int32_t>(sizeof(b2WheelJoint));
    case e_frictionJoint:
        return static_cast<int32_t>(sizeof(b2FrictionJoint));
    case e_motorJoint:
        return static_cast<int32_t>(sizeof(b2MotorJoint));
    default:
        return 0;
    }
}

b2Joint* b2Joint::Create(const b2JointDef* def, b2BlockAllocator* allocator)
{
    // A joint needs two distinct bodies; anything else would be solved
    // through null pointers or against itself.
    if (def == nullptr || def->bodyA == nullptr || def->bodyB == nullptr || def->bodyA == def->bodyB)
        return nullptr;

    switch (def->type)
    {
    case e_revoluteJoint:
        return constructFromDef<b2RevoluteJoint, b2RevoluteJointDef>(def, allocator);
    case e_prismaticJoint:
        return constructFromDef<b2PrismaticJoint, b2PrismaticJointDef>(def, allocator);
    case e_distanceJoint:
        return constructFromDef<b2DistanceJoint, b2DistanceJointDef>(def, allocator);
    case e_weldJoint:
        return constructFromDef<b2WeldJoint, b2WeldJointDef>(def, allocator);
    case e_ropeJoint:
        return constructFromDef<b2RopeJoint, b2RopeJointDef>(def, allocator);
    case e_pulleyJoint:
        return constructFromDef<b2PulleyJoint, b2PulleyJointDef>(def, allocator);
    case e_mouseJoint:
        return constructFromDef<b2MouseJoint, b2MouseJointDef>(def, allocator);
    case e_gearJoint:
        // The coupled joints are checked before the allocation, so a refused gear leaves no block
        // to give back.
        if (!gearDefIsSound(def))
            return nullptr;
        return constructFromDef<b2GearJoint, b2GearJointDef>(def, allocator);
    case e_wheelJoint:
        return constructFromDef<b2WheelJoint, b2WheelJointDef>(def, allocator);
    case e_frictionJoint:
        return constructFromDef<b2FrictionJoint, b2FrictionJointDef>(def, allocator);
    case e_motorJoint:
        return constructFromDef<b2MotorJoint, b2MotorJointDef>(def, allocator);
    default:
        return nullptr;
    }
}

b2Joint* b2Joint::CreateEmpty(b2JointType type, b2BlockAllocator* allocator)
{
    b2Joint* joint = nullptr;
    switch (type)
    {
    case e_revoluteJoint:
        joint = constructEmpty<b2RevoluteJoint>(allocator);
        break;
    case e_prismaticJoint:
        joint = constructEmpty<b2PrismaticJoint>(allocator);
        break;
    case e_distanceJoint:
        joint = constructEmpty<b2DistanceJoint>(allocator);
        break;
    case e_weldJoint:
        joint = constructEmpty<b2WeldJoint>(allocator);
        break;
    case e_ropeJoint:
        joint = constructEmpty<b2RopeJoint>(allocator);
        break;
    // These six store only the base record: they come back with their own
    // members zero (a gear then couples nothing).
    case e_pulleyJoint:
        joint = constructEmpty<b2PulleyJoint>(allocator);
        break;
    case e_mouseJoint:
        joint = constructEmpty<b2MouseJoint>(allocator);
        break;
    case e_gearJoint:
        joint = constructEmpty<b2GearJoint>(allocator);
        break;
    case e_wheelJoint:
        joint = constructEmpty<b2WheelJoint>(allocator);
        break;
    case e_frictionJoint:
        joint = constructEmpty<b2FrictionJoint>(allocator);
        break;
    case e_motorJoint:
        joint = constructEmpty<b2MotorJoint>(allocator);
        break;
    default:
        break;
    }
    // The default constructor leaves m_type at e_unknownJoint. Without this assignment
    // GetClassSize would return 0 in Destroy and the block would not be freed.
    if (joint != nullptr)
        joint->m_type = type;
    return joint;
}

void b2Joint::Destroy(b2Joint* joint, b2BlockAllocator* allocator)
{
    if (joint == nullptr)
        return;
    // The size has to be taken before the destructor runs, since m_type belongs to the object that
    // is about to end.
    const int32_t size = GetClassSize(joint->m_type);
    // The destructor is virtual, so this call through the base pointer ends the derived object
    // too. It frees no memory itself.
    joint->~b2Joint();
    if (size > 0)
        allocator->Free(joint, size);
}

// The list links, edges, index and island flag keep their defaults here, so a new joint is not yet
// linked into a list. def is dereferenced without a test; Create has already rejected null.
b2Joint::b2Joint(const b2JointDef* def)
    : m_type(def->type),
      m_bodyA(def->bodyA),
      m_bodyB(def->bodyB),
      m_collideConnected(def->collideConnected),
      m_userData(def->userData)
{
}

bool b2Joint::IsActive() const
{
    // Both body pointers must be set. A joint from CreateEmpty has null bodies until its creator
    // fills them in.
    return m_bodyA->IsActive() && m_bodyB->IsActive();
}

void b2Joint::Dump()
{
    b2Log("// Dump is not supported for this joint type.\n");
}

// The default does nothing, which suits joints that keep their anchors in body coordinates. A
// joint that stores a world point must override it, as b2MouseJoint does.
void b2Joint::ShiftOrigin(const b2Vec2&) {}

void b2Joint::Write(b2StateStream* stream) const
{
    // The record is 4 + 1 + 1 = 6 bytes, which must stay equal to e_baseRecordSize, and ReadBase
    // must consume the fields in this same order.
    stream->WriteInt32(m_index);
    stream->WriteByte(m_collideConnected ? 1 : 0);
    stream->WriteByte(m_islandFlag ? 1 : 0);
}

void b2Joint::Read(b2StateStream* stream)
{
    // An override with fields of its own calls ReadBase and ApplyBase itself instead of this
    // method, so that base and derived fields are committed together.
    const BaseRecord base = ReadBase(stream);
    if (stream->HasFailed())
        return;
    ApplyBase(base);
}

b2Joint::BaseRecord b2Joint::ReadBase(b2StateStream* stream)
{
    // The values mean nothing if the stream has failed. This function does not test for that, so
    // the caller must do so before ApplyBase.
    BaseRecord record;
    record.index = stream->ReadInt32();
    record.collideConnected = stream->ReadByte() != 0;
    record.islandFlag = stream->ReadByte() != 0;
    return record;
}

void b2Joint::ApplyBase(const BaseRecord& record)
{
    m_index = record.index;
    m_collideConnected = record.collideConnected;
    m_islandFlag = record.islandFlag;
    // The game's joint components attach themselves again after a restore.
    m_userData = nullptr;
}

void b2Joint::CacheBodyData(int32_t* indexA, int32_t* indexB, b2Vec2* localCenterA, b2Vec2* localCenterB,
                            b2Fixed* invMassA, b2Fixed* invMassB, b2Fixed* invIA, b2Fixed* invIB) const
{
    *indexA = m_bodyA->m_islandIndex;
    *indexB = m_bodyB->m_islandIndex;
    *localCenterA = m_bodyA->m_sweep.localCenter;
    *localCenterB = m_bodyB->m_sweep.localCenter;
    *invMassA = m_bodyA->m_invMass;
    *invMassB = m_bodyB->m_invMass;
    *invIA = m_bodyA->m_invI;
    *invIB = m_bodyB->m_invI;
}

void b2Joint::ComputeSpring(b2Fixed m, b2Fixed C, b2Fixed frequencyHz, b2Fixed dampingRatio, b2Fixed h,
                            b2Fixed* gamma, b2Fixed* bias)
{
    // The constant is built from the raw representation: twice the raw value of one is two.
    const b2Fixed two = b2Fixed::fromRaw(2 * b2Fixed::kOne);
    const b2Fixed omega = b2_twoPi * frequencyHz;
    // These are the usual spring terms: damping d = 2 * m * ratio * omega and stiffness k = m *
    // omega^2.
    const b2Fixed d = ((two * m) * dampingRatio) * omega;
    const b2Fixed k = (m * omega) * omega;

    // Implicit integration makes the softness 1 / (h * (d + h * k)). With no damping, h = 0.1 and
    // k = 100, the sum is 0.1 * 10 = 1, so gamma is 1 and the bias is C * 0.1 * 100 = 10 * C,
    // which is C / h.
    b2Fixed g = h * (d + h * k);
    // A zero frequency or zero mass makes d and k zero. Gamma and bias then both become 0 instead
    // of dividing by zero.
    g = g != b2Fixed() ? g.reciprocal() : b2Fixed();
    *gamma = g;
    *bias = ((C * h) * k) * g;
}
