/*
 * Maps a shape's type tag to the size of its concrete class, for callers that hold only a b2Shape.
 */
#include "physics/collision/shapes/b2Shape.h"

#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"

int32_t b2Shape::GetClassSize(int32_t type)
{
    switch (type)
    {
    case e_circle:
        return static_cast<int32_t>(sizeof(b2CircleShape));
    case e_edge:
        return static_cast<int32_t>(sizeof(b2EdgeShape));
    case e_polygon:
        return static_cast<int32_t>(sizeof(b2PolygonShape));
    case e_chain:
        return static_cast<int32_t>(sizeof(b2ChainShape));
    // A new kind needs its own case: b2BlockAllocator::Free ignores size 0, so the block would
    // never be returned.
    default:
        return 0;
    }
}
