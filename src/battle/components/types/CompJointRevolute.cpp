/*
 * Builds a Box2D hinge between the linked bodies, can turn body B to a starting angle, and can
 * break the owner's joints when another side touches it. Unlike a joint built from saved words,
 * this one is created from the live words, so values changed since the last reset go into a
 * rebuilt hinge. applyValue passes later changes of motor, limits and flag bits to the existing
 * joint.
 */
#include "battle/components/types/CompJointRevolute.h"

#include "battle/common/FixedConvert.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"

namespace kv {

CompJointRevolute::CompJointRevolute(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    if (withDefaults) {
        // All zero; the calls find no joint yet.
        for (int i = MOTOR_SPEED; i <= UPPER_ANGLE; ++i) {
            applyValue(i, 0);
        }
    }
}

void CompJointRevolute::createPhysics(GameWorld* world)
{
    // Comes before the checks, so the old hinge is given up even when no new one can be built.
    destroyJoint(world);
    if (world == nullptr || world->physics().world() == nullptr) {
        return;
    }
    const Bodies bodies = getLinkedBodies(world);
    if (bodies.a == nullptr || bodies.b == nullptr) {
        return;
    }
    b2RevoluteJointDef def;
    def.userData = static_cast<Component*>(this);
    def.collideConnected = (m_live[FLAGS] & FLAG_COLLIDE_CONNECTED) != 0;
    def.enableLimit = (m_live[FLAGS] & FLAG_LIMIT) != 0;
    def.enableMotor = (m_live[FLAGS] & FLAG_MOTOR) != 0;
    def.lowerAngle = b2Fixed::fromRaw(fixed(liveValue(LOWER_ANGLE)));
    def.upperAngle = b2Fixed::fromRaw(fixed(liveValue(UPPER_ANGLE)));
    def.motorSpeed = b2Fixed::fromRaw(fixed(liveValue(MOTOR_SPEED)));
    def.maxMotorTorque = b2Fixed::fromRaw(fixed(liveValue(MAX_MOTOR_TORQUE)));
    const GameObject* owner = getOwner();
    const b2Vec2 anchor(
        b2Fixed::fromRaw(fixed(owner->initialTransform.position[0])) + b2Fixed::fromRaw(fixed(liveValue(ANCHOR_OFFSET_X))),
        b2Fixed::fromRaw(fixed(owner->initialTransform.position[1])) + b2Fixed::fromRaw(fixed(liveValue(ANCHOR_OFFSET_Y))));
    def.Initialize(bodies.a, bodies.b, anchor);
    // The test on the bits skips plain zero, and the float test also skips negative zero, whose
    // bits are not zero.
    if (m_live[INITIAL_ANGLE] != 0 && liveValue(INITIAL_ANGLE) != 0.0f && (world->flags() & GameWorld::FLAG_LOADED) != 0) {
        // After Initialize: the reference angle is the one before the turn.
        const b2Fixed g = b2Fixed::fromRaw(fixed(liveValue(INITIAL_ANGLE)));
        b2Body* b = bodies.b;
        // Turns body B's position around the anchor, so the hinge point stays in place: anchor (0,
        // 0), body at (1, 0) and a quarter turn give (0, 1).
        const b2Vec2 p = anchor + b2Mul(b2Rot(g), b->GetPosition() - anchor);
        const b2Rot& q = b->GetTransform().q;
        // The current angle is rebuilt from sine and cosine, so whole turns are dropped before the
        // initial angle is added. The joint then starts at that angle relative to its reference,
        // and the limits count from the reference.
        b->SetTransform(p, b2Atan2(q.s, q.c) + g);
    }
    m_joint = world->physics().world()->CreateJoint(&def);
}

int CompJointRevolute::onContact(Match* match, GameObject* other, const ContactEvent&)
{
    GameObject* owner = getOwner();
    // With the owner on side 0, a touch by side 1 or -1 breaks the joints, while side 0 or
    // anything below -1 does not. The call goes to the owner, not just to this hinge.
    if (m_joint != nullptr && (m_live[FLAGS] & FLAG_BREAK_ON_ENEMY_TOUCH) != 0 && other != nullptr &&
        other->side >= -1 && other->side != owner->side) {
        owner->destroyJoints(match != nullptr ? match->world : nullptr);
    }
    return 0;
}

void CompJointRevolute::applyValue(int index, int bit)
{
    if (m_joint == nullptr) {
        return;
    }
    auto* joint = static_cast<b2RevoluteJoint*>(m_joint);
    switch (index) {
    case FLAGS:
        // bit is the position of the flag in the word: 2 for the limit, 1 for the motor.
        if (bit == 2) {
            joint->EnableLimit((m_live[FLAGS] & FLAG_LIMIT) != 0);
        } else if (bit == 1) {
            joint->EnableMotor((m_live[FLAGS] & FLAG_MOTOR) != 0);
        }
        break;
    case MOTOR_SPEED:
        joint->SetMotorSpeed(b2Fixed::fromRaw(fixed(liveValue(MOTOR_SPEED))));
        break;
    case MAX_MOTOR_TORQUE:
        joint->SetMaxMotorTorque(b2Fixed::fromRaw(fixed(liveValue(MAX_MOTOR_TORQUE))));
        break;
    case LOWER_ANGLE:
    case UPPER_ANGLE:
        // Both limits go together, so either word can change alone and the joint still gets a full
        // pair.
        joint->SetLimits(b2Fixed::fromRaw(fixed(liveValue(LOWER_ANGLE))), b2Fixed::fromRaw(fixed(liveValue(UPPER_ANGLE))));
        break;
    default:
        break;
    }
}

void CompJointRevolute::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
}

void CompJointRevolute::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
}

void CompJointRevolute::resetData(GameWorld*)
{
    // Must precede the loop, which reads the live words.
    copySavedToLive();
    // An existing joint takes the saved motor and limits.
    for (int i = MOTOR_SPEED; i <= UPPER_ANGLE; ++i) {
        applyValue(i, 0);
    }
}

} // namespace kv
