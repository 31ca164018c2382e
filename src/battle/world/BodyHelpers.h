#pragma once

#include "physics/common/b2Math.h"

#include <cstdint>

class b2Body;

namespace kv {

class GameObject;
class GameWorld;
class ResourceSource;

// Body-level helpers of the components: rescaling, joints, contact tests,
// gaps between objects and fixed-point rotation.

// The body of the object's physical component, or null.
b2Body* physicalBodyOf(const GameObject* object);

// Rebuilds the object's fixtures at the scale from its resource shapes
// (fixtures tagged keep-size are skipped and do not shift the matching);
// nothing without a body.
void rescaleFixtures(const ResourceSource& resources, GameObject* object, b2Fixed scale, bool resetMass);
// Announces every joint of the object's body to the destruction listener
// and destroys it.
void destroyBodyJoints(GameWorld& world, GameObject* object);

constexpr int32_t CONTACT_SOLID = 0x1;
constexpr int32_t CONTACT_UNIT = 0x2;
// Bit 0: a touching non-sensor contact; bit 1: one of them with a unit.
int32_t getContactState(b2Body* body);
bool isTouchingSolid(b2Body* body);
bool isTouchingSide(b2Body* body, int side);
// A chain shape or an object of side -5 (terrain and ground pieces).
bool isTouchingGround(b2Body* body);
bool isTouchingChain(b2Body* body);
bool isBottomNear(const GameObject* object, b2Fixed tolerance, b2Fixed height);

// Per axis |difference of positions| minus both half sizes; negative overlaps.
b2Vec2 getObjectGap(const GameObject* a, const GameObject* b);
// The same from two positions and the sum of the half sizes.
inline b2Vec2 gapBetween(const b2Vec2& a, const b2Vec2& b, b2Fixed halves)
{
    const b2Vec2 d = a - b;
    return b2Vec2((d.x.raw() < 0 ? -d.x : d.x) - halves, (d.y.raw() < 0 ? -d.y : d.y) - halves);
}
b2Fixed getObjectDistance(const GameObject* a, const GameObject* b, const b2Vec2& offset);
// Caps the body's speed: no linear damping, and a velocity of length s
// (16.16, from the integer square root of the 32.32 square) scaled by
// maxSpeed / s held within [minFactor, 1.0].
void capSpeed(b2Body* body, b2Fixed maxSpeed, b2Fixed minFactor);

// The vector turned by the angle (wrapped to (-pi, pi] first) with the
// physics library's sine and cosine.
b2Vec2 rotateVector(const b2Vec2& v, b2Fixed angle);

} // namespace kv
