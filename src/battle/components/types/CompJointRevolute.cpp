#include "battle/components/types/CompJointRevolute.h"

namespace kv {

CompJointRevolute::CompJointRevolute(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
}

void CompJointRevolute::resetData(GameWorld*)
{
    copySavedToLive();
    // An existing joint takes the saved motor and limits.
    for (int i = MOTOR_SPEED; i <= UPPER_ANGLE; ++i) {
        applyValue(i, 0);
    }
}

} // namespace kv
