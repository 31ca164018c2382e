/*
 * Builds a Box2D weld joint between the two linked bodies at one shared anchor, and passes later
 * spring changes to it. Creation reads the saved words and applyValue the live ones; the state
 * stream holds the live flags word.
 */
#include "battle/components/types/CompJointWeld.h"

#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2WeldJoint.h"

namespace kv {

CompJointWeld::CompJointWeld(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
}

void CompJointWeld::resetData(GameWorld*)
{
    // The spring calls below read the live words, so the saved ones must be copied over first.
    copySavedToLive();
    applyValue(FREQUENCY, 0);
    applyValue(DAMPING, 0);
}

void CompJointWeld::createPhysics(GameWorld* world)
{
    // Dropping the old joint first keeps a rebuild from leaving two welds on the same pair.
    destroyJoint(world);
    const Bodies bodies = getLinkedBodies(world);
    if (bodies.a == nullptr || bodies.b == nullptr || world == nullptr || world->physics().world() == nullptr) {
        return;
    }
    b2WeldJointDef def;
    def.userData = static_cast<Component*>(this);
    def.collideConnected = (m_saved[FLAGS] & FLAG_COLLIDE_CONNECTED) != 0;
    def.frequencyHz = b2Fixed::fromFloat(savedValue(FREQUENCY));
    def.dampingRatio = b2Fixed::fromFloat(savedValue(DAMPING));
    const float* base = getOwner()->initialTransform.position;
    // One world point serves both bodies: owner start (4, 1) with offset (0, 0.5) gives (4, 1.5).
    const b2Vec2 anchor(b2Fixed::fromFloat(base[0] + savedValue(ANCHOR_X)),
                        b2Fixed::fromFloat(base[1] + savedValue(ANCHOR_Y)));
    def.Initialize(bodies.a, bodies.b, anchor);
    m_joint = world->physics().world()->CreateJoint(&def);
}

void CompJointWeld::applyValue(int index, int)
{
    // Without a joint the new value just stays in the live block.
    if (m_joint == nullptr) {
        return;
    }
    // Both values come from the frequency word, as the server has it.
    b2WeldJoint* weld = static_cast<b2WeldJoint*>(m_joint);
    if (index == FREQUENCY) {
        weld->SetFrequency(b2Fixed::fromFloat(liveValue(FREQUENCY)));
    } else if (index == DAMPING) {
        weld->SetDampingRatio(b2Fixed::fromFloat(liveValue(FREQUENCY)));
    }
}

void CompJointWeld::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
}

void CompJointWeld::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
}

} // namespace kv
