#include "battle/components/types/CompJointDistance.h"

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
    if (copySavedFrom(source)) {
        copyAnchor(static_cast<const CompJointDistance&>(source));
    }
}

void CompJointDistance::applyJointValues()
{
    for (int i = 1; i <= 2; ++i) {
        applyValue(i, 0);
    }
}

} // namespace kv
