/*
 * Drives the body's vertical velocity so that it follows a quarter sine from its initial height,
 * then holds it still by setting zero velocity each tick.
 */
#include "battle/components/types/CompMover.h"

#include "battle/common/FixedConvert.h"
#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/objects/GameObject.h"
#include "physics/dynamics/b2Body.h"

namespace kv {

CompMover::CompMover(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0.0f, 1.0f, 0.0f, 3.0f});
}

void CompMover::tick(Match*)
{
    GameObject* owner = getOwner();
    auto* physical = static_cast<CompPhysical*>(owner->physical);
    b2Body* body = physical != nullptr ? physical->getBody() : nullptr;
    if (body == nullptr || (owner->flags & (0x800u | 0x4000u)) != 0) {
        return;
    }
    // One tick in 16.16 seconds (65536 / 60, cut to 1092). The owner flags tested above pause this
    // clock too.
    m_moveElapsed = static_cast<int32_t>(static_cast<uint32_t>(m_moveElapsed) + 1092u);
    const int32_t duration = fixed(liveValue(MOVE_DURATION));
    // A duration of 0 goes straight to the stop branch, so the division is not reached.
    if (duration >= m_moveElapsed) {
        const int32_t r = fixedDiv(m_moveElapsed, duration);
        // 102943 is pi / 2 in 16.16. With the defaults, half time gives 3.0 * sin(45 degrees),
        // about 2.12.
        const int32_t offset = fixedMul(fixed(liveValue(MOVE_DISTANCE)), fixedSine(fixedMul(r, 102943)));
        const int32_t targetY = fixed(owner->initialTransform.position[1]) + offset;
        // The velocity that closes the remaining gap in one 60th of a second.
        const int32_t vy = fixedThroughFloat(static_cast<int32_t>(
            static_cast<uint32_t>(targetY - body->GetPosition().y.raw()) * 60u));
        if (body->GetType() != b2_staticBody) {
            if (fixedMul(vy, vy) > 0) {
                body->SetAwake(true);
            }
            body->SetLinearVelocity(b2Vec2(b2Fixed(), b2Fixed::fromRaw(vy)));
        }
    } else if (body->GetType() != b2_staticBody) {
        body->SetLinearVelocity(b2Vec2(b2Fixed(), b2Fixed()));
    }
}

} // namespace kv
