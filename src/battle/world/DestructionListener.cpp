/*
 * Passes a dying joint to the component held in its user data; joints without one, and fixtures,
 * are ignored.
 */
#include "battle/world/DestructionListener.h"

#include "battle/components/Component.h"
#include "physics/dynamics/joints/b2Joint.h"

namespace kv {

void DestructionListener::SayGoodbye(b2Joint* joint)
{
    if (joint != nullptr && joint->GetUserData() != nullptr) {
        static_cast<Component*>(joint->GetUserData())->onJointDestroyed(joint);
    }
}

void DestructionListener::SayGoodbye(b2Fixture*) {}

} // namespace kv
