#include "battle/components/types/CompTrail.h"

namespace kv {

CompTrail::CompTrail(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 1.0f, 1.5f, 0.0f});
}

} // namespace kv
