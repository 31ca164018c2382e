#include "battle/components/types/CompJumper.h"

namespace kv {

CompJumper::CompJumper(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 3.0f, 8.0f, 20.0f});
}

void CompJumper::resetData(GameWorld*)
{
    copySavedToLive();
    m_cooldown = 60;
}

void CompJumper::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        copySavedToLive();
    }
}

} // namespace kv
