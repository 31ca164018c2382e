#include "battle/components/types/CompSticky.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2Joint.h"

namespace kv {

CompSticky::CompSticky(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 120.0f, 0.0f, 0});
}

void CompSticky::resetData(GameWorld*)
{
    m_latches.clear();
    copySavedToLive();
}

} // namespace kv

namespace kv {

namespace {

void stickyRefilterFirstFixture(b2Body* body)
{
    if (body != nullptr && body->GetFixtureList() != nullptr) {
        body->GetFixtureList()->Refilter();
    }
}

} // namespace

void CompSticky::releaseLatchOn(GameWorld*, GameObject* object)
{
    for (size_t i = 0; i < m_latches.size(); ++i) {
        Latch& latch = m_latches[i];
        if (latch.joint == nullptr || latch.target != object) {
            continue;
        }
        b2Joint* joint = latch.joint;
        b2Body* a = joint->GetBodyA();
        b2Body* b = joint->GetBodyB();
        stickyRefilterFirstFixture(a);
        stickyRefilterFirstFixture(b);
        a->GetWorld()->DestroyJoint(joint);
        m_latches.erase(m_latches.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

} // namespace kv
