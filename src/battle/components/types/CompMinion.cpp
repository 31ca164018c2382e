#include "battle/components/types/CompMinion.h"

namespace kv {

CompMinion::CompMinion(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0, 2.0f, 0.01f, 20.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
}

} // namespace kv
