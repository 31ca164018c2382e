/*
 * Builds contact manifolds for a circle against a circle or a convex polygon. Both functions clear
 * the point count first and return early when the shapes are apart, so the other manifold fields
 * mean something only when the count is 1. The contact point is always the centre of circle B in
 * its own frame, while the reference point and normal are given in the frame of shape A.
 */
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/b2Collision.h"
#include "physics/collision/shapes/b2PolygonShape.h"

namespace {

void setSinglePoint(b2Manifold* manifold, const b2Vec2& localPoint)
{
    manifold->pointCount = 1;
    manifold->points[0].localPoint = localPoint;
    manifold->points[0].normalImpulse = b2Fixed();
    manifold->points[0].tangentImpulse = b2Fixed();
    // There is at most one point per manifold, so a constant key identifies it.
    manifold->points[0].id.key = 0;
}

}  // namespace

void b2CollideCircles(b2Manifold* manifold, const b2CircleShape* circleA, const b2Transform& xfA,
                      const b2CircleShape* circleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;

    const b2Vec2 pA = b2MulShapePoint(xfA, circleA->m_p);
    const b2Vec2 pB = b2MulShapePoint(xfB, circleB->m_p);

    const b2Vec2 d = pB - pA;
    const b2Fixed distSqr = b2Dot(d, d);
    const b2Fixed radius = circleA->m_radius + circleB->m_radius;
    // Comparing squares avoids a square root; circles that just touch still count as contact.
    if (distSqr > radius * radius)
        return;

    manifold->type = b2Manifold::e_circles;
    manifold->localPoint = circleA->m_p;
    manifold->localNormal.SetZero();
    setSinglePoint(manifold, circleB->m_p);
}

void b2CollidePolygonAndCircle(b2Manifold* manifold, const b2PolygonShape* polygonA,
                               const b2Transform& xfA, const b2CircleShape* circleB,
                               const b2Transform& xfB)
{
    manifold->pointCount = 0;

    // Circle centre in the polygon's frame.
    const b2Vec2 c = b2MulShapePoint(xfB, circleB->m_p);
    const b2Vec2 cLocal = b2MulT(xfA, c);

    // Face of least penetration.
    int32_t normalIndex = 0;
    b2Fixed separation = -b2_maxFloat;
    const b2Fixed radius = polygonA->m_radius + circleB->m_radius;
    const int32_t vertexCount = polygonA->m_count;
    const b2Vec2* vertices = polygonA->m_vertices;
    const b2Vec2* normals = polygonA->m_normals;

    for (int32_t i = 0; i < vertexCount; ++i)
    {
        const b2Fixed s = b2Dot(normals[i], cLocal - vertices[i]);
        // One face with the centre further out than the radius separates the shapes, so the
        // remaining faces need no test.
        if (s > radius)
            return;
        if (s > separation)
        {
            separation = s;
            normalIndex = i;
        }
    }

    const int32_t vertIndex1 = normalIndex;
    const int32_t vertIndex2 = vertIndex1 + 1 < vertexCount ? vertIndex1 + 1 : 0;
    const b2Vec2 v1 = vertices[vertIndex1];
    const b2Vec2 v2 = vertices[vertIndex2];

    // Centre inside the polygon (or on its boundary).
    if (separation < b2_epsilon)
    {
        const b2Vec2 sum = v1 + v2;
        manifold->type = b2Manifold::e_faceA;
        manifold->localNormal = normals[normalIndex];
        manifold->localPoint.Set(b2Fixed::fromRaw(sum.x.raw() >> 1), b2Fixed::fromRaw(sum.y.raw() >> 1));
        setSinglePoint(manifold, circleB->m_p);
        return;
    }

    // Voronoi region of the face or of one of its vertices.
    const b2Fixed u1 = b2Dot(cLocal - v1, v2 - v1);
    // With v1 = (0,0), v2 = (4,0) and the centre at (-1,1), u1 is -4 and u2 is 20, which selects
    // v1.
    const b2Fixed u2 = b2Dot(cLocal - v2, v1 - v2);
    if (u1 <= b2Fixed())
    {
        // The face loop alone does not rule out a miss at a corner. With radius 1 and a centre 0.9
        // beyond both faces of a right angle, each separation passes, but the squared distance is
        // 1.62.
        if (b2DistanceSquared(cLocal, v1) > radius * radius)
            return;

        manifold->type = b2Manifold::e_faceA;
        manifold->localNormal = cLocal - v1;
        manifold->localNormal.Normalize();
        manifold->localPoint = v1;
    }
    else if (u2 <= b2Fixed())
    {
        if (b2DistanceSquared(cLocal, v2) > radius * radius)
            return;

        manifold->type = b2Manifold::e_faceA;
        manifold->localNormal = cLocal - v2;
        manifold->localNormal.Normalize();
        manifold->localPoint = v2;
    }
    else
    {
        const b2Vec2 sum = v1 + v2;
        const b2Vec2 faceCenter(b2Fixed::fromRaw(sum.x.raw() >> 1), b2Fixed::fromRaw(sum.y.raw() >> 1));
        const b2Fixed s = b2Dot(cLocal - faceCenter, normals[vertIndex1]);
        if (s > radius)
            return;

        manifold->type = b2Manifold::e_faceA;
        manifold->localNormal = normals[vertIndex1];
        manifold->localPoint = faceCenter;
    }
    setSinglePoint(manifold, circleB->m_p);
}
