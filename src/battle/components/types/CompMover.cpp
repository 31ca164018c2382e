#include "battle/components/types/CompMover.h"

namespace kv {

CompMover::CompMover(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0.0f, 1.0f, 0.0f, 3.0f});
}

} // namespace kv
