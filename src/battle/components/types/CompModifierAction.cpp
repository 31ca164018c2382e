#include "battle/components/types/CompModifierAction.h"

namespace kv {

CompModifierAction::CompModifierAction(GameObject* owner, bool) : ComponentBlocks<Component, 8, 4, 2>(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0});
}

} // namespace kv
