#include "battle/components/types/CompMagnet.h"

namespace kv {

CompMagnet::CompMagnet(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 6.0f, 10.0f, 0.0f, 0.0f, -1.0f});
}

void CompMagnet::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        copySavedToLive();
    }
}

} // namespace kv
