#include "battle/components/types/CompSoftBody.h"

namespace kv {

CompSoftBody::CompSoftBody(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 1.0f, 0.3f, 0.3f, 0.1f, 0.8f, 10.0f, 0.9f});
}

} // namespace kv
