/*
 * Builds a Box2D distance joint between the two linked bodies and feeds later spring changes into
 * it. createPhysics reads the saved words, while applyValue reads the live ones, so a reset copies
 * saved to live before applying. The state stream carries the live flags word alone.
 */
#include "battle/components/types/CompJointDistance.h"

#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2DistanceJoint.h"

namespace kv {

CompJointDistance::CompJointDistance(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({0, 0.0f, 0.0f, 0.0f, 0.0f});
    if (withDefaults) {
        setDefaultAnchor();
        applyJointValues();
    }
}

void CompJointDistance::resetData(GameWorld*)
{
    copySavedToLive();
    applyJointValues();
}

void CompJointDistance::copySavedData(const Component& source)
{
    // The anchor follows only when the base copy accepted the source; the static_cast relies on
    // that check for the type.
    if (copySavedFrom(source)) {
        copyAnchor(static_cast<const CompJointDistance&>(source));
    }
}

void CompJointDistance::createPhysics(GameWorld* world)
{
    destroyJoint(world);
    const Bodies bodies = getLinkedBodies(world);
    if (bodies.a == nullptr || bodies.b == nullptr || world == nullptr || world->physics().world() == nullptr) {
        return;
    }
    b2DistanceJointDef def;
    // The cast to Component* comes before the pointer turns into void*, so code reading userData
    // must cast back to Component*, not to this class.
    def.userData = static_cast<Component*>(this);
    def.collideConnected = (m_saved[FLAGS] & FLAG_COLLIDE_CONNECTED) != 0;
    def.frequencyHz = b2Fixed::fromFloat(savedValue(SPRING_FREQUENCY));
    def.dampingRatio = b2Fixed::fromFloat(savedValue(SPRING_DAMPING));
    const float* base = getOwner()->initialTransform.position;
    const float* point = getAnchorOffset();
    // Anchor A is relative to the owner's start: position (2, 3) with offset (0.5, -1) gives (2.5,
    // 2). Anchor B is taken as a world point, with no base added. Initialize makes the distance
    // between the two the joint's length.
    const b2Vec2 anchorA(b2Fixed::fromFloat(base[0] + savedValue(ANCHOR_OFFSET_X)),
                         b2Fixed::fromFloat(base[1] + savedValue(ANCHOR_OFFSET_Y)));
    const b2Vec2 anchorB(b2Fixed::fromFloat(point[0]), b2Fixed::fromFloat(point[1]));
    def.Initialize(bodies.a, bodies.b, anchorA, anchorB);
    m_joint = world->physics().world()->CreateJoint(&def);
}

void CompJointDistance::applyValue(int index, int)
{
    if (m_joint == nullptr) {
        return;
    }
    // Both values come from the frequency word, as the server has it.
    b2DistanceJoint* distance = static_cast<b2DistanceJoint*>(m_joint);
    if (index == SPRING_FREQUENCY) {
        distance->SetFrequency(b2Fixed::fromFloat(liveValue(SPRING_FREQUENCY)));
    } else if (index == SPRING_DAMPING) {
        distance->SetDampingRatio(b2Fixed::fromFloat(liveValue(SPRING_FREQUENCY)));
    }
}

void CompJointDistance::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
}

void CompJointDistance::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
}

void CompJointDistance::applyJointValues()
{
    // Words 1 and 2 are the spring values. The anchor words are read in createPhysics alone, so
    // changing them takes a rebuild.
    for (int i = 1; i <= 2; ++i) {
        applyValue(i, 0);
    }
}

} // namespace kv
