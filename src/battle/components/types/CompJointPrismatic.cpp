#include "battle/components/types/CompJointPrismatic.h"

namespace kv {

CompJointPrismatic::CompJointPrismatic(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({0, -1.0f, 1.0f, 0.0f, 0.0f});
    if (withDefaults) {
        setDefaultAnchor();
        applyJointValues();
    }
}

void CompJointPrismatic::resetData(GameWorld*)
{
    copySavedToLive();
    applyJointValues();
}

void CompJointPrismatic::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        copyAnchor(static_cast<const CompJointPrismatic&>(source));
    }
}

void CompJointPrismatic::applyJointValues()
{
    for (int i = 1; i <= 4; ++i) {
        applyValue(i, 0);
    }
}

} // namespace kv
