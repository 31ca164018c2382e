#include "battle/components/types/CompParticle.h"

namespace kv {

CompParticle::CompParticle(GameObject* owner, bool withDefaults) : ComponentBlocks<Component, 10, 5, 6>(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 1.0f, 0.0f, 0.0f, 0.0f});
}

} // namespace kv
