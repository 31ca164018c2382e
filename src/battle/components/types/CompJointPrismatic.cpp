/*
 * Builds a Box2D prismatic joint between the linked bodies, sliding along the line between the
 * owner's start position and the anchor point. The joint is created from the saved words; later
 * changes go from the live words through applyValue, one word or flag bit at a time.
 */
#include "battle/components/types/CompJointPrismatic.h"

#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"

namespace kv {

CompJointPrismatic::CompJointPrismatic(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    // The travel limits start at -1 to 1, with no motor force or speed.
    setDefaults({0, -1.0f, 1.0f, 0.0f, 0.0f});
    if (withDefaults) {
        setDefaultAnchor();
        applyJointValues();
    }
}

void CompJointPrismatic::resetData(GameWorld*)
{
    // The copy must come first, because applyValue reads the live words.
    copySavedToLive();
    applyJointValues();
}

void CompJointPrismatic::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        copyAnchor(static_cast<const CompJointPrismatic&>(source));
    }
}

void CompJointPrismatic::createPhysics(GameWorld* world)
{
    destroyJoint(world);
    const Bodies bodies = getLinkedBodies(world);
    if (bodies.a == nullptr || bodies.b == nullptr || world == nullptr || world->physics().world() == nullptr) {
        return;
    }
    b2PrismaticJointDef def;
    def.userData = static_cast<Component*>(this);
    const uint32_t flags = m_saved[FLAGS];
    def.collideConnected = (flags & FLAG_COLLIDE_CONNECTED) != 0;
    def.enableLimit = (flags & FLAG_LIMIT) != 0;
    def.enableMotor = (flags & FLAG_MOTOR) != 0;
    def.lowerTranslation = b2Fixed::fromFloat(savedValue(LOWER_TRANSLATION));
    def.upperTranslation = b2Fixed::fromFloat(savedValue(UPPER_TRANSLATION));
    def.maxMotorForce = b2Fixed::fromFloat(savedValue(MAX_MOTOR_FORCE));
    def.motorSpeed = b2Fixed::fromFloat(savedValue(MOTOR_SPEED));
    const float* base = getOwner()->initialTransform.position;
    const float* point = getAnchorOffset();
    const b2Vec2 anchor(b2Fixed::fromFloat(base[0]), b2Fixed::fromFloat(base[1]));
    // The axis points from the anchor point to the owner's start: start (0, 0) and point (0, 2)
    // give (0, -2), normalized to (0, -1).
    b2Vec2 axis = anchor - b2Vec2(b2Fixed::fromFloat(point[0]), b2Fixed::fromFloat(point[1]));
    // When the two points coincide there is no direction to normalize, so the axis falls back to
    // straight down.
    if (axis.x.raw() == 0 && axis.y.raw() == 0) {
        axis = b2Vec2(b2Fixed(), b2Fixed::fromInt(-1));
    } else {
        axis.Normalize();
    }
    def.Initialize(bodies.a, bodies.b, anchor, axis);
    m_joint = world->physics().world()->CreateJoint(&def);
}

void CompJointPrismatic::applyValue(int index, int bit)
{
    if (m_joint == nullptr) {
        return;
    }
    b2PrismaticJoint* prismatic = static_cast<b2PrismaticJoint*>(m_joint);
    switch (index) {
    case FLAGS:
        // bit is a bit position, not a mask: 1 stands for FLAG_MOTOR and 2 for FLAG_LIMIT. The
        // collide flag has no case here, since it is read when the joint is created.
        if (bit == 1) {
            prismatic->EnableMotor((m_live[FLAGS] & FLAG_MOTOR) != 0);
        } else if (bit == 2) {
            prismatic->EnableLimit((m_live[FLAGS] & FLAG_LIMIT) != 0);
        }
        break;
    case LOWER_TRANSLATION:
    case UPPER_TRANSLATION:
        // Box2D takes both limits in one call, so a change of either word sends the pair. The
        // lower one must not exceed the upper.
        prismatic->SetLimits(b2Fixed::fromFloat(liveValue(LOWER_TRANSLATION)),
                             b2Fixed::fromFloat(liveValue(UPPER_TRANSLATION)));
        break;
    case MAX_MOTOR_FORCE:
        prismatic->SetMaxMotorForce(b2Fixed::fromFloat(liveValue(MAX_MOTOR_FORCE)));
        break;
    case MOTOR_SPEED:
        prismatic->SetMotorSpeed(b2Fixed::fromFloat(liveValue(MOTOR_SPEED)));
        break;
    default:
        break;
    }
}

void CompJointPrismatic::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
}

void CompJointPrismatic::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
}

void CompJointPrismatic::applyJointValues()
{
    // Words 1 to 4 are the limits and the motor values. FLAGS is left out, as its switches need a
    // bit number.
    for (int i = 1; i <= 4; ++i) {
        applyValue(i, 0);
    }
}

} // namespace kv
