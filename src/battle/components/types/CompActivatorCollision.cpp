#include "battle/components/types/CompActivatorCollision.h"

#include "battle/components/LinkRecord.h"

namespace kv {

CompActivatorCollision::CompActivatorCollision(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({withDefaults ? 9 : 0, 0.0f});
}

void CompActivatorCollision::resetData(GameWorld*)
{
    copySavedToLive();
    for (const LinkRecord* record : senderLinks()) {
        if (record != nullptr && record->index == 2) {
            m_live[0] |= FLAG_LINKED_ONLY;
        }
    }
}

const char* CompActivatorCollision::getLinkName(int) const
{
    // Whatever the index: the contact phases the flags react to.
    static const char* const kNames[4] = {"Collision Signal", "Collision Signal: On Enter",
                                          "Collision Signal: On Exit", "Collision Signal: On Enter: On Exit"};
    return kNames[m_live[0] & 3u];
}

} // namespace kv
