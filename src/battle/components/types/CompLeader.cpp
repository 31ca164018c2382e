#include "battle/components/types/CompLeader.h"

#include "battle/objects/GameObject.h"

namespace kv {

CompLeader::CompLeader(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 4.0f});
    if (owner != nullptr) {
        m_facing = owner->initialTransform.position[0] > 0.0f ? 1 : 0;
        // "LEADER2" is leader 2.
        m_leaderDigit = owner->name.empty() ? 0 : owner->name.back() - '0';
    }
    if (withDefaults) {
        resetData(nullptr);
    }
}

void CompLeader::resetData(GameWorld*)
{
    copySavedToLive();
    m_state = 0;
    m_stateTick = -1;
}

void CompLeader::copySavedData(const Component& source)
{
    if (source.getType() == TYPE) {
        copyTwoSavedWords(source);
    }
}

} // namespace kv
