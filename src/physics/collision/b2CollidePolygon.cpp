#include "physics/collision/b2Collision.h"
#include "physics/collision/shapes/b2PolygonShape.h"

namespace {

// Largest separation of poly2 from the face planes of poly1, and the face.
// The caller only asks whether a result above `stopAbove` exceeds it, so the
// search may stop as soon as one face gets there; a face whose running
// minimum has already fallen to the best so far cannot win (ties keep the
// earlier face), so its remaining vertices are skipped.
b2Fixed findMaxSeparation(int32_t* edgeIndex, const b2PolygonShape* poly1, const b2Transform& xf1,
                          const b2PolygonShape* poly2, const b2Transform& xf2, b2Fixed stopAbove)
{
    const int32_t count1 = poly1->m_count;
    const int32_t count2 = poly2->m_count;
    const b2Vec2* n1s = poly1->m_normals;
    const b2Vec2* v1s = poly1->m_vertices;
    const b2Vec2* v2s = poly2->m_vertices;

    // Work in the frame of poly2.
    const b2Transform xf = b2MulT(xf2, xf1);

    int32_t bestIndex = 0;
    b2Fixed maxSeparation = -b2_maxFloat;
    for (int32_t i = 0; i < count1; ++i)
    {
        const b2Vec2 n = b2Mul(xf.q, n1s[i]);
        const b2Vec2 v1 = b2Mul(xf, v1s[i]);

        // Deepest point of poly2 below this face.
        b2Fixed si = b2_maxFloat;
        bool beaten = false;
        for (int32_t j = 0; j < count2; ++j)
        {
            const b2Fixed sij = b2Dot(n, v2s[j] - v1);
            if (sij <= maxSeparation)
            {
                beaten = true;
                break;
            }
            if (sij < si)
                si = sij;
        }

        if (!beaten && si > maxSeparation)
        {
            maxSeparation = si;
            bestIndex = i;
            if (maxSeparation > stopAbove)
                break;
        }
    }

    *edgeIndex = bestIndex;
    return maxSeparation;
}

// Edge of poly2 most anti-parallel to face edge1 of poly1, in world space.
void findIncidentEdge(b2ClipVertex c[2], const b2PolygonShape* poly1, const b2Transform& xf1, int32_t edge1,
                      const b2PolygonShape* poly2, const b2Transform& xf2)
{
    const b2Vec2* normals1 = poly1->m_normals;
    const int32_t count2 = poly2->m_count;
    const b2Vec2* vertices2 = poly2->m_vertices;
    const b2Vec2* normals2 = poly2->m_normals;

    // Reference normal in the frame of poly2.
    const b2Vec2 normal1 = b2MulT(xf2.q, b2Mul(xf1.q, normals1[edge1]));

    int32_t index = 0;
    b2Fixed minDot = b2_maxFloat;
    for (int32_t i = 0; i < count2; ++i)
    {
        const b2Fixed dot = b2Dot(normal1, normals2[i]);
        if (dot < minDot)
        {
            minDot = dot;
            index = i;
        }
    }

    const int32_t i1 = index;
    const int32_t i2 = i1 + 1 < count2 ? i1 + 1 : 0;

    c[0].v = b2Mul(xf2, vertices2[i1]);
    c[0].id.cf.indexA = static_cast<uint8_t>(edge1);
    c[0].id.cf.indexB = static_cast<uint8_t>(i1);
    c[0].id.cf.typeA = b2ContactFeature::e_face;
    c[0].id.cf.typeB = b2ContactFeature::e_vertex;

    c[1].v = b2Mul(xf2, vertices2[i2]);
    c[1].id.cf.indexA = static_cast<uint8_t>(edge1);
    c[1].id.cf.indexB = static_cast<uint8_t>(i2);
    c[1].id.cf.typeA = b2ContactFeature::e_face;
    c[1].id.cf.typeB = b2ContactFeature::e_vertex;
}

}  // namespace

// Reference face: the face of either polygon with the largest separation
// (A preferred within a small tolerance, so the choice does not flicker).
// The incident edge of the other polygon is clipped against the side planes
// of the reference face, and the clipped points below the face are kept.
void b2CollidePolygons(b2Manifold* manifold, const b2PolygonShape* polyA, const b2Transform& xfA,
                       const b2PolygonShape* polyB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    const b2Fixed totalRadius = polyA->m_radius + polyB->m_radius;

    int32_t edgeA = 0;
    const b2Fixed separationA = findMaxSeparation(&edgeA, polyA, xfA, polyB, xfB, totalRadius);
    if (separationA > totalRadius)
        return;

    int32_t edgeB = 0;
    const b2Fixed separationB = findMaxSeparation(&edgeB, polyB, xfB, polyA, xfA, totalRadius);
    if (separationB > totalRadius)
        return;

    const b2PolygonShape* poly1;  // reference polygon
    const b2PolygonShape* poly2;  // incident polygon
    b2Transform xf1, xf2;
    int32_t edge1;
    uint8_t flip;

    if (separationB > separationA + b2_polygonClipTolerance)
    {
        poly1 = polyB;
        poly2 = polyA;
        xf1 = xfB;
        xf2 = xfA;
        edge1 = edgeB;
        manifold->type = b2Manifold::e_faceB;
        flip = 1;
    }
    else
    {
        poly1 = polyA;
        poly2 = polyB;
        xf1 = xfA;
        xf2 = xfB;
        edge1 = edgeA;
        manifold->type = b2Manifold::e_faceA;
        flip = 0;
    }

    b2ClipVertex incidentEdge[2];
    findIncidentEdge(incidentEdge, poly1, xf1, edge1, poly2, xf2);

    const int32_t count1 = poly1->m_count;
    const b2Vec2* vertices1 = poly1->m_vertices;

    const int32_t iv1 = edge1;
    const int32_t iv2 = edge1 + 1 < count1 ? edge1 + 1 : 0;

    b2Vec2 v11 = vertices1[iv1];
    b2Vec2 v12 = vertices1[iv2];

    const b2Vec2 localTangent = poly1->m_tangents[edge1];

    const b2Vec2 localNormal(localTangent.y, -localTangent.x);
    const b2Vec2 sum = v11 + v12;
    const b2Vec2 planePoint(b2Fixed::fromRaw(sum.x.raw() >> 1), b2Fixed::fromRaw(sum.y.raw() >> 1));

    const b2Vec2 tangent = b2Mul(xf1.q, localTangent);
    const b2Vec2 normal(tangent.y, -tangent.x);

    v11 = b2Mul(xf1, v11);
    v12 = b2Mul(xf1, v12);

    // Face offset.
    const b2Fixed frontOffset = b2Dot(normal, v11);

    // Side offsets, pushed out by the skins.
    const b2Fixed sideOffset1 = -b2Dot(tangent, v11) + totalRadius;
    const b2Fixed sideOffset2 = b2Dot(tangent, v12) + totalRadius;

    // Clip the incident edge against the two side planes.
    b2ClipVertex clipPoints1[2];
    b2ClipVertex clipPoints2[2];

    int32_t np = b2ClipSegmentToLine(clipPoints1, incidentEdge, -tangent, sideOffset1, iv1);
    if (np < 2)
        return;

    np = b2ClipSegmentToLine(clipPoints2, clipPoints1, tangent, sideOffset2, iv2);
    if (np < 2)
        return;

    manifold->localNormal = localNormal;
    manifold->localPoint = planePoint;

    int32_t pointCount = 0;
    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
    {
        const b2Fixed separation = b2Dot(normal, clipPoints2[i].v) - frontOffset;
        if (separation > totalRadius)
            continue;

        b2ManifoldPoint* cp = manifold->points + pointCount;
        cp->localPoint = b2MulT(xf2, clipPoints2[i].v);
        cp->normalImpulse = b2Fixed();
        cp->tangentImpulse = b2Fixed();
        cp->id = clipPoints2[i].id;
        if (flip)
        {
            // Features are always stored as A then B.
            const b2ContactFeature cf = cp->id.cf;
            cp->id.cf.indexA = cf.indexB;
            cp->id.cf.indexB = cf.indexA;
            cp->id.cf.typeA = cf.typeB;
            cp->id.cf.typeB = cf.typeA;
        }
        ++pointCount;
    }

    manifold->pointCount = pointCount;
}
