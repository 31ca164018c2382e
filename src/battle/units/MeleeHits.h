#pragma once

#include "battle/components/CompPhysical.h"
#include "physics/common/b2Math.h"

#include <cstdint>
#include <vector>

namespace kv {

class GameObject;

// Whether a unit landing on another with this contact is a stomp: the
// contact below the attacker's body, not rising (vy below 1.0) at a speed above
// 8.0, and no stomp on the same unit id within the last 60 ticks.
// Entries older than 60 ticks are dropped on the way; a stomp is recorded.
// The stomp rule alone, without the recent-hit list: the contact below the
// body, not rising (vy below 1.0) and faster than 8.0. A pure query.
bool isStompHit(const b2Vec2& contactPoint, const b2Vec2& bodyPosition, const int32_t velocity[2]);

bool checkStomp(int32_t tick, const b2Vec2& contactPoint, const b2Vec2& bodyPosition, const int32_t velocity[2],
                std::vector<CompPhysical::RecentHit>& hits, int16_t unitId);

// The knockback of a melee hit: 0.3 of the attacker's hit impulse (scaled,
// 16.16, and by the level advantage) per axis, away from the attacker's
// side and upward, as a force over one tick. Only dynamic targets move.
void applyHitImpulse(const GameObject& attacker, const GameObject& target, int32_t scale);

// The object's body, null without one.
b2Body* meleeBodyOf(const GameObject* object);

} // namespace kv
