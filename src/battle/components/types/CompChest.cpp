#include "battle/components/types/CompChest.h"

namespace kv {

CompChest::CompChest(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 5.0f, 10.0f});
}

} // namespace kv
