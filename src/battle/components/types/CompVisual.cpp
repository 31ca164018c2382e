#include "battle/components/types/CompVisual.h"

namespace kv {

CompVisual::CompVisual(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({withDefaults ? 5 : 0, 0, 0, 2, 3.0f});
}

} // namespace kv
