#include "battle/components/types/CompCollectable.h"

namespace kv {

CompCollectable::CompCollectable(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0});
}

} // namespace kv
