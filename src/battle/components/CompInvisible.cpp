#include "battle/components/CompInvisible.h"

#include "battle/common/FixedConvert.h"

namespace kv {

// Flag 1 whatever the factory argument: the file supplies only the flag word.
CompInvisible::CompInvisible(GameObject* owner, bool) : Component(owner), m_saved{1u, floatBits(4.0f)}, m_live{1u, floatBits(4.0f)}
{
}

void CompInvisible::resetData(GameWorld*)
{
    m_live[0] = m_saved[0];
    m_live[1] = m_saved[1];
}

} // namespace kv
