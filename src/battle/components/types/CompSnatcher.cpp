#include "battle/components/types/CompSnatcher.h"

namespace kv {

CompSnatcher::CompSnatcher(GameObject* owner, bool) : ComponentBlocks<Component, 36, 5, 9>(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1});
}

} // namespace kv
