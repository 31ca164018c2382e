#pragma once

#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/objects/GameObject.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"

#include <cstdint>

// The body handles the behaviour components act on (their 16.16 steps are
// the shared fixed-point steps and wrapping integer operations).
namespace kv::cm {

inline b2Body* bodyOf(const GameObject* object)
{
    return object != nullptr && object->physical != nullptr ? static_cast<CompPhysical*>(object->physical)->getBody()
                                                            : nullptr;
}

// Bit 0x800 or 0x4000 of the object's flags.
inline bool isInactive(const GameObject* object)
{
    return (object->flags & 0x4800u) != 0;
}

// Wakes a dynamic body; true when a change may be applied to it.
inline bool wakeDynamic(b2Body* body)
{
    if (body == nullptr || body->GetType() != b2_dynamicBody) {
        return false;
    }
    body->SetAwake(true);
    return body->IsAwake();
}

inline void addForce(b2Body* body, int32_t fx, int32_t fy)
{
    body->m_force.x += b2Fixed::fromRaw(fx);
    body->m_force.y += b2Fixed::fromRaw(fy);
}

inline b2Vec2 vec(int32_t x, int32_t y)
{
    return b2Vec2(b2Fixed::fromRaw(x), b2Fixed::fromRaw(y));
}

} // namespace kv::cm

namespace kv {
class Match;
namespace cm {

// The companion of the type on the object, or null after telling the
// match's listener (a content error: the caller skips the use).
Component* companion(Match* match, GameObject* object, int ownType, int companionType);

} // namespace cm
} // namespace kv
