#include "battle/components/types/CompLaser.h"

namespace kv {

CompLaser::CompLaser(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0, 2.0f, 0.01f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
}

} // namespace kv
