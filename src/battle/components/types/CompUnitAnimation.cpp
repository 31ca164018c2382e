#include "battle/components/types/CompUnitAnimation.h"

#include "battle/components/CompPhysical.h"
#include "battle/objects/GameObject.h"

#include <cstdlib>

namespace kv {

CompUnitAnimation::CompUnitAnimation(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 0, -0.25f, 0.05f, 0.5f, 0.0f, -0.45f, 0.3f, 0.2f, 0, 0.46f, -0.04f,
                 0.18f, 0.0f, 0.0f, 0.0f});
    if (owner != nullptr && owner->side == 1) {
        m_runtime.facingAngle = 4.712389f;
    }
}

void CompUnitAnimation::resetData(GameWorld*)
{
    copySavedToLive();
    if ((m_live[0] & FLAG_BOUNCE_HIGH) != 0) {
        m_runtime.bounce[0] = 0.75f;
        m_runtime.bounce[1] = 0.2f;
    } else if ((m_live[0] & FLAG_BOUNCE_LOW) != 0) {
        m_runtime.bounce[0] = 0.5f;
        m_runtime.bounce[1] = 0.25f;
    }
}

} // namespace kv

namespace kv {

namespace {

// Actions in the unit's action set. The action set table is not loaded in
// this build, so every set holds one action.
int32_t unitAnimationActionCount(int32_t)
{
    return 1;
}

} // namespace

void CompUnitAnimation::playAction(int variant)
{
    if (m_runtime.playing != 0) {
        return;
    }
    m_runtime.holding = 0;
    const int32_t n = unitAnimationActionCount(static_cast<int32_t>(m_live[ACTION_SET]));
    int32_t choice = 0;
    if (variant >= 0) {
        choice = variant < n - 1 ? variant : n - 1;
    } else if ((m_saved[FLAGS] & FLAG_FACING_VARIANT) != 0) {
        const auto* physical = static_cast<const CompPhysical*>(getOwner() != nullptr ? getOwner()->physical : nullptr);
        choice = physical != nullptr ? physical->mirrored() : 0;
    } else if (n > 2) {
        // A visual choice only: it never feeds the simulation.
        choice = std::rand() % (n - 1);
    }
    m_runtime.actionClock = 0.0f;
    m_runtime.playing = 1;
    m_runtime.keyframe = -1;
    m_runtime.action = choice;
}

void CompUnitAnimation::stopAction()
{
    if (m_runtime.actionClock != 0.0f) {
        m_runtime.holdStart = m_runtime.actionClock;
        m_runtime.holding = 1;
    }
    m_runtime.playing = 0;
}

} // namespace kv
