#include "battle/components/types/CompJointWeld.h"

namespace kv {

CompJointWeld::CompJointWeld(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
}

void CompJointWeld::resetData(GameWorld*)
{
    copySavedToLive();
    applyValue(FREQUENCY, 0);
    applyValue(DAMPING, 0);
}

} // namespace kv
