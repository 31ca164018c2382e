#include "battle/components/types/CompParticle.h"

namespace kv {

CompParticle::CompParticle(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 1.0f, 0.0f, 0.0f, 0.0f});
}

} // namespace kv
