#include "battle/components/types/CompAngularVelocity.h"

namespace kv {

CompAngularVelocity::CompAngularVelocity(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f, 5.0f, 2.0f, 0.0f, 0.0f, 2.0f});
}

} // namespace kv
