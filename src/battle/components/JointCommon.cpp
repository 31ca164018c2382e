/*
 * Holds what the joint components share: two link records for the ends, the pointer to the physics
 * joint, and the lookup from a link to a body. setLink fills the records and may call the derived
 * class's createPhysics, which can ask getLinkedBodies what to join. Who frees the records depends
 * on m_linksFiled, so creation, destroyPhysics and the destructor must agree on it.
 */
#include "battle/components/JointCommon.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/LinkRecord.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "physics/dynamics/b2World.h"

namespace kv {

JointCommon::~JointCommon()
{
    // Records filed in a world are freed by its signal manager; plain ones here.
    for (LinkRecord* record : m_links) {
        if (m_linksFiled) {
            // A filed record outlives this component, so its pointers are cleared to keep the
            // manager from following them to a deleted owner.
            record->owner = nullptr;
            record->target = nullptr;
        } else {
            delete record;
        }
    }
}

void JointCommon::destroyPhysics(GameWorld* world)
{
    if (m_linksFiled && world == nullptr) {
        // Filed in a world we were not given: leave them to its manager.
        for (LinkRecord* record : m_links) {
            record->owner = nullptr;
            record->target = nullptr;
        }
        m_links.clear();
    } else {
        releaseLinkRecords(world, m_links);
    }
    destroyJoint(world);
}

void JointCommon::onJointDestroyed(b2Joint*)
{
    // Only the pointer is dropped. With it null, destroyJoint returns early instead of destroying
    // the same joint a second time.
    m_joint = nullptr;
}

void JointCommon::setLink(GameWorld* world, int index, Component* target, bool defer)
{
    if (m_links.empty()) {
        createLinkRecords(world, m_links, 2, this);
        // Recorded when the records are made, because a later call may pass a different world or
        // none, and the destructor gets no world at all.
        m_linksFiled = world != nullptr;
    }
    // Only the two ends exist; any other index is ignored.
    if (index < 0 || index >= static_cast<int>(m_links.size())) {
        return;
    }
    LinkRecord* record = m_links[static_cast<size_t>(index)];
    record->index = index;
    record->owner = this;
    record->target = target;
    // A deferred call, a missing world or a world still loading only fills in the record;
    // createPhysics must then be called separately once the ends are set.
    if (world != nullptr && !defer && (world->flags() & GameWorld::FLAG_LOADING) == 0) {
        createPhysics(world);
    }
}

void JointCommon::clearLink(GameWorld*, int index, Component*)
{
    if (index < 0 || index >= static_cast<int>(m_links.size())) {
        return;
    }
    // The record stays in its slot with a null target, so the list keeps its size and setLink can
    // reuse the slot. The joint itself is left alone.
    m_links[static_cast<size_t>(index)]->target = nullptr;
}

const char* JointCommon::getLinkName(int) const
{
    return "Jointed Objects";
}

void JointCommon::recreateJoint(GameWorld* world)
{
    createPhysics(world);
}

int JointCommon::hasAnchorOffset() const
{
    return 0;
}

const float* JointCommon::getAnchorOffset() const
{
    static const float kZero[3] = {0.0f, 0.0f, 0.0f};
    return kZero;
}

void JointCommon::setAnchorOffset(float, float, float) {}

static b2Body* targetBody(const LinkRecord* record, GameWorld* world)
{
    if (record->target == nullptr) {
        return world != nullptr ? world->physics().groundBody() : nullptr;
    }
    GameObject* owner = record->target->getOwner();
    // A link may name the physical component itself or another component of the same object; in
    // the second case the object's physical component supplies the body.
    Component* physical = record->target->getType() == CompPhysical::TYPE ? record->target : owner->physical;
    return physical != nullptr ? static_cast<CompPhysical*>(physical)->getBody() : nullptr;
}

JointCommon::Bodies JointCommon::getLinkedBodies(GameWorld* world) const
{
    Bodies bodies;
    // With both ends free, targetBody would return the ground twice and the joint would tie the
    // ground to itself, so no bodies are given. With one end free, that end becomes the ground.
    // One body can still be null, for example when the target's object has no physical component.
    if (m_links.size() < 2 || (m_links[0]->target == nullptr && m_links[1]->target == nullptr)) {
        return bodies;
    }
    bodies.a = targetBody(m_links[0], world);
    bodies.b = targetBody(m_links[1], world);
    return bodies;
}

void JointCommon::destroyJoint(GameWorld* world)
{
    if (m_joint == nullptr) {
        return;
    }
    if (world != nullptr && world->physics().world() != nullptr) {
        world->physics().world()->DestroyJoint(m_joint);
    }
    m_joint = nullptr;
}

} // namespace kv
