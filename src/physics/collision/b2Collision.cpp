#include "physics/collision/b2Collision.h"

#include "physics/collision/b2Distance.h"
#include "physics/collision/shapes/b2Shape.h"

void b2WorldManifold::Initialize(const b2Manifold* manifold, const b2Transform& xfA, b2Fixed radiusA,
                                 const b2Transform& xfB, b2Fixed radiusB)
{
    if (manifold->pointCount == 0)
        return;

    switch (manifold->type)
    {
    case b2Manifold::e_circles:
    {
        normal.Set(b2Fixed::fromRaw(b2Fixed::kOne), b2Fixed());
        const b2Vec2 pointA = b2MulShapePoint(xfA, manifold->localPoint);
        const b2Vec2 pointB = b2MulShapePoint(xfB, manifold->points[0].localPoint);
        // b2_epsilon squared is 0 at this precision.
        if (b2DistanceSquared(pointA, pointB) > b2Fixed())
        {
            normal = pointB - pointA;
            normal.Normalize();
        }

        const b2Vec2 cA = pointA + radiusA * normal;
        const b2Vec2 cB = pointB - radiusB * normal;
        points[0] = b2Midpoint(cA, cB);
        separations[0] = b2Dot(cB - cA, normal);
        break;
    }

    case b2Manifold::e_faceA:
    {
        normal = b2Mul(xfA.q, manifold->localNormal);
        const b2Vec2 planePoint = b2Mul(xfA, manifold->localPoint);

        for (int32_t i = 0; i < manifold->pointCount; ++i)
        {
            const b2Vec2 clipPoint = b2Mul(xfB, manifold->points[i].localPoint);
            const b2Vec2 cA = clipPoint + (radiusA - b2Dot(clipPoint - planePoint, normal)) * normal;
            const b2Vec2 cB = clipPoint - radiusB * normal;
            points[i] = b2Midpoint(cA, cB);
            separations[i] = b2Dot(cB - cA, normal);
        }
        break;
    }

    case b2Manifold::e_faceB:
    {
        normal = b2Mul(xfB.q, manifold->localNormal);
        const b2Vec2 planePoint = b2Mul(xfB, manifold->localPoint);

        for (int32_t i = 0; i < manifold->pointCount; ++i)
        {
            const b2Vec2 clipPoint = b2Mul(xfA, manifold->points[i].localPoint);
            const b2Vec2 cB = clipPoint + (radiusB - b2Dot(clipPoint - planePoint, normal)) * normal;
            const b2Vec2 cA = clipPoint - radiusA * normal;
            points[i] = b2Midpoint(cA, cB);
            separations[i] = b2Dot(cA - cB, normal);
        }

        // The normal always points from A to B.
        normal = -normal;
        break;
    }
    }
}

int32_t b2ClipSegmentToLine(b2ClipVertex vOut[2], const b2ClipVertex vIn[2], const b2Vec2& normal,
                            b2Fixed offset, int32_t vertexIndexA)
{
    int32_t numOut = 0;

    const b2Fixed distance0 = b2Dot(normal, vIn[0].v) - offset;
    const b2Fixed distance1 = b2Dot(normal, vIn[1].v) - offset;

    // Points on the inner side (or on the line) are kept.
    if (distance0 <= b2Fixed())
        vOut[numOut++] = vIn[0];
    if (distance1 <= b2Fixed())
        vOut[numOut++] = vIn[1];

    // The points lie on opposite sides: add the crossing point. The product
    // can wrap for huge distances, so the output bound is checked as well.
    if (distance0 * distance1 < b2Fixed() && numOut < 2)
    {
        const b2Fixed interp = distance0 / (distance0 - distance1);
        vOut[numOut].v = vIn[0].v + interp * (vIn[1].v - vIn[0].v);

        // Vertex A hits face B.
        vOut[numOut].id.cf.indexA = static_cast<uint8_t>(vertexIndexA);
        vOut[numOut].id.cf.indexB = vIn[0].id.cf.indexB;
        vOut[numOut].id.cf.typeA = b2ContactFeature::e_vertex;
        vOut[numOut].id.cf.typeB = b2ContactFeature::e_face;
        ++numOut;
    }

    return numOut;
}

bool b2TestOverlap(const b2Shape* shapeA, int32_t indexA, const b2Shape* shapeB, int32_t indexB,
                   const b2Transform& xfA, const b2Transform& xfB)
{
    b2DistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;

    b2SimplexCache cache;
    cache.count = 0;

    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);

    return output.distance < b2_overlapDistance;
}
