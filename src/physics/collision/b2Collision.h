#pragma once

#include "physics/common/b2Math.h"

#include <cstdint>

class b2Shape;
class b2CircleShape;
class b2EdgeShape;
class b2PolygonShape;

// The features that meet at a contact point, so the solver can match points
// from one step to the next for warm starting.
struct b2ContactFeature
{
    enum Type
    {
        e_vertex = 0,
        e_face = 1
    };

    uint8_t indexA;  // feature index on shape A
    uint8_t indexB;  // feature index on shape B
    uint8_t typeA;   // e_vertex or e_face
    uint8_t typeB;
};

// The feature, or the same four bytes as one key for quick comparison.
union b2ContactID
{
    b2ContactFeature cf;
    uint32_t key;
};

// Contact point in the local frame of the shape that does not hold the
// reference face (shape B for e_faceA and e_circles, shape A for e_faceB).
struct b2ManifoldPoint
{
    b2Vec2 localPoint;
    b2Fixed normalImpulse;
    b2Fixed tangentImpulse;
    b2ContactID id;
};

// Contact points of two touching shapes in local coordinates:
// e_circles: localPoint is the centre of circle A, the point that of B;
// e_faceA: localNormal and localPoint describe a face of A, points are on B;
// e_faceB: the reverse.
struct b2Manifold
{
    enum Type
    {
        e_circles = 0,
        e_faceA = 1,
        e_faceB = 2
    };

    b2ManifoldPoint points[b2_maxManifoldPoints];
    b2Vec2 localNormal;
    b2Vec2 localPoint;
    Type type;
    int32_t pointCount;
};

// World-space normal (from A to B), points halfway between the surfaces,
// and their separations (negative when penetrating).
struct b2WorldManifold
{
    void Initialize(const b2Manifold* manifold, const b2Transform& xfA, b2Fixed radiusA,
                    const b2Transform& xfB, b2Fixed radiusB);

    b2Vec2 normal;
    b2Vec2 points[b2_maxManifoldPoints];
    b2Fixed separations[b2_maxManifoldPoints];
};

// Vertex of a clipped segment with the features that made it.
struct b2ClipVertex
{
    b2Vec2 v;
    b2ContactID id;
};

void b2CollideCircles(b2Manifold* manifold, const b2CircleShape* circleA, const b2Transform& xfA,
                      const b2CircleShape* circleB, const b2Transform& xfB);

void b2CollidePolygonAndCircle(b2Manifold* manifold, const b2PolygonShape* polygonA,
                               const b2Transform& xfA, const b2CircleShape* circleB,
                               const b2Transform& xfB);

void b2CollidePolygons(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                       const b2PolygonShape* polygonB, const b2Transform& xfB);

void b2CollideEdgeAndCircle(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                            const b2CircleShape* circleB, const b2Transform& xfB);

void b2CollideEdgeAndPolygon(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                             const b2PolygonShape* polygonB, const b2Transform& xfB);

// Where the segment v0 -> v1 crosses a clip line, its ends at the signed
// distances distance0 and distance1 (of opposite signs): vertex
// vertexIndexA of the clipping face meets the segment's face.
inline b2ClipVertex b2ClipCrossing(const b2ClipVertex& v0, const b2ClipVertex& v1, b2Fixed distance0,
                                   b2Fixed distance1, int32_t vertexIndexA)
{
    const b2Fixed interp = distance0 / (distance0 - distance1);
    b2ClipVertex crossing;
    crossing.v = v0.v + interp * (v1.v - v0.v);
    crossing.id.cf.indexA = static_cast<uint8_t>(vertexIndexA);
    crossing.id.cf.indexB = v0.id.cf.indexB;
    crossing.id.cf.typeA = b2ContactFeature::e_vertex;
    crossing.id.cf.typeB = b2ContactFeature::e_face;
    return crossing;
}

// Keeps the part of the segment vIn on the inner side of the line
// dot(normal, x) = offset; returns the number of output vertices (0 to 2).
// Inline: the polygon colliders call it twice per contact and step.
inline int32_t b2ClipSegmentToLine(b2ClipVertex vOut[2], const b2ClipVertex vIn[2], const b2Vec2& normal,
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
        vOut[numOut++] = b2ClipCrossing(vIn[0], vIn[1], distance0, distance1, vertexIndexA);

    return numOut;
}

// True when the two shape children (with their skins) come closer than
// ten b2_epsilon.
bool b2TestOverlap(const b2Shape* shapeA, int32_t indexA, const b2Shape* shapeB, int32_t indexB,
                   const b2Transform& xfA, const b2Transform& xfB);
