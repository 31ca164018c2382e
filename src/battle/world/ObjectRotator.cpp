/*
 * Swings bodies about one pivot; the given angle replaces a body's own, never adds.
 */
#include "battle/world/ObjectRotator.h"

#include "battle/world/BodyHelpers.h"
#include "physics/dynamics/b2Body.h"

namespace kv {

bool ObjectRotator::visit(b2Body* body)
{
    body->SetTransform(pivot + rotateVector(body->GetPosition() - pivot, angle), angle);
    return true;
}

} // namespace kv
