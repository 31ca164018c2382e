#include "battle/components/types/CompSnatcher.h"

namespace kv {

CompSnatcher::CompSnatcher(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1});
}

} // namespace kv
