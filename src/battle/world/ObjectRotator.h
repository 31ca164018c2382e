#pragma once

#include "battle/world/BodyIterator.h"
#include "physics/common/b2Math.h"

namespace kv {

// Turns bodies about a pivot: each visited body moves to pivot + its offset
// rotated by the angle (rotateVector) and takes the angle as its own. A
// freshly spawned unit is turned to its launch angle this way, with every
// body jointed to its main body.
class ObjectRotator : public BodyIterator::Listener {
public:
    ObjectRotator(const b2Vec2& pivot, b2Fixed angle) : pivot(pivot), angle(angle) {}

    bool visit(b2Body* body) override;

    b2Vec2 pivot;
    b2Fixed angle;
};

} // namespace kv
