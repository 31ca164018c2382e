#pragma once

#include "battle/components/Component.h"

class b2Body;
class b2Joint;

namespace kv {

// Base of the four joint components: the joint made in the physics world,
// and two link records naming the physical components whose bodies it joins.
class JointCommon : public Component {
public:
    explicit JointCommon(GameObject* owner) : Component(owner) {}
    ~JointCommon() override;

    int getCategory() const override { return 2; }
    void destroyPhysics(GameWorld* world) override;
    void onJointDestroyed(b2Joint* joint) override;
    void setLink(GameWorld* world, int index, Component* target, bool defer) override;
    LinkList* getLinks() override { return &m_links; }
    void clearLink(GameWorld* world, int index, Component* target) override;
    const char* getLinkName(int index) const override;

    virtual void recreateJoint(GameWorld* world);
    virtual int hasAnchorOffset() const;
    virtual const float* getAnchorOffset() const;
    virtual void setAnchorOffset(float x, float y, float z);

    struct Bodies {
        b2Body* a = nullptr;
        b2Body* b = nullptr;
    };
    // Link targets' bodies, the ground body standing in for a missing one;
    // both null when the list is empty or neither link has a target.
    Bodies getLinkedBodies(GameWorld* world) const;
    void destroyJoint(GameWorld* world);

    b2Joint* joint() const { return m_joint; }
    void setJoint(b2Joint* joint) { m_joint = joint; }

protected:
    b2Joint* m_joint = nullptr;
    LinkList m_links;
    bool m_linksFiled = false;
};

} // namespace kv
