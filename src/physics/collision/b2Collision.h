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

// Keeps the part of the segment vIn on the inner side of the line
// dot(normal, x) = offset; returns the number of output vertices (0 to 2).
int32_t b2ClipSegmentToLine(b2ClipVertex vOut[2], const b2ClipVertex vIn[2], const b2Vec2& normal,
                            b2Fixed offset, int32_t vertexIndexA);

// True when the two shape children (with their skins) come closer than
// ten b2_epsilon.
bool b2TestOverlap(const b2Shape* shapeA, int32_t indexA, const b2Shape* shapeB, int32_t indexB,
                   const b2Transform& xfA, const b2Transform& xfB);
