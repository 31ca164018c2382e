#include "battle/components/types/CompModifierAction.h"

namespace kv {

CompModifierAction::CompModifierAction(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0});
}

} // namespace kv
