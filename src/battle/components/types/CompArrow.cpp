#include "battle/components/types/CompArrow.h"

namespace kv {

CompArrow::CompArrow(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 1.0f, 1.0f, 0.0f});
}

} // namespace kv
