#pragma once

#include "battle/components/CompPhysical.h"
#include "battle/objects/GameObject.h"
#include "physics/dynamics/b2Body.h"

#include <cstdint>

// The integer steps the behaviour components share: 16.16 products and
// quotients with their exact truncation, and the body handles they act on.
namespace kv::cm {

// (a × b) >> 16 on the 64-bit product, low 32 bits kept.
inline int32_t mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) * static_cast<int64_t>(b)) >> 16);
}

// (a << 16) ÷ b truncating toward zero, low 32 bits kept; 0 for b = 0.
inline int32_t div(int32_t a, int32_t b)
{
    if (b == 0) {
        return 0;
    }
    return static_cast<int32_t>((static_cast<int64_t>(a) * 65536) / b);
}

inline int32_t add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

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
