#include "battle/components/types/CompAnimSimple.h"

namespace kv {

CompAnimSimple::CompAnimSimple(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f});
}

} // namespace kv
