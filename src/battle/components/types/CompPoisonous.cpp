#include "battle/components/types/CompPoisonous.h"

namespace kv {

CompPoisonous::CompPoisonous(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 5.0f, 0.0f});
}

} // namespace kv
