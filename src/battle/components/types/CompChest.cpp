#include "battle/components/types/CompChest.h"

namespace kv {

CompChest::CompChest(GameObject* owner, bool) : ComponentBlocks<Component, 28, 5, 3>(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 5.0f, 10.0f});
}

} // namespace kv
