/*
 * Builds contact manifolds for an edge against a circle or a convex polygon, working in the edge's
 * frame. The circle case sorts the centre into one of three regions and gives at most one point.
 * The polygon case uses a collider on the stack: it picks the side and the allowed range of
 * normals, carries the polygon over, compares edge and polygon axes, then clips the incident edge
 * against the chosen reference face. The scalar and four-lane versions of these steps must agree,
 * since either may run. Both cases share a per-thread memo of unit vectors.
 */
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/b2Collision.h"
#include "physics/collision/b2CollisionLanes.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2VectorUnits.h"

namespace {

void setSinglePoint(b2Manifold* manifold, const b2Vec2& localPoint, const b2ContactFeature& cf)
{
    manifold->pointCount = 1;
    manifold->points[0].localPoint = localPoint;
    manifold->points[0].normalImpulse = b2Fixed();
    manifold->points[0].tangentImpulse = b2Fixed();
    manifold->points[0].id.key = 0;
    manifold->points[0].id.cf = cf;
}

// Unit vectors of the last edge directions seen on this thread. Chain edges
// are fixed in their body's frame, so the same few directions come back on
// every step; a hit returns exactly what Normalize gives.
struct EdgeUnitMemoEntry
{
    int32_t x, y;
    int32_t ux, uy;
    // Thread-local storage starts zeroed, so 0 marks an empty slot. Without the flag an empty slot
    // would pass for a stored zero-length edge.
    int32_t filled;
};

constexpr int32_t kEdgeUnitMemoBits = 8;
// One table per thread means lookups need no lock.
thread_local EdgeUnitMemoEntry t_edgeUnitMemo[1 << kEdgeUnitMemoBits];

// Each vector has exactly one possible slot. On a miss the slot is overwritten, so two directions
// sharing it cost repeated normalising but never give a wrong result.
b2Vec2 normalizedEdge(const b2Vec2& e)
{
    // The products are unsigned, so they wrap without undefined behaviour. The index comes from
    // the top 8 bits, 0 to 255, because multiplication carries the influence of low input bits
    // upwards.
    const uint32_t key = static_cast<uint32_t>(e.x.raw()) * 0x9E3779B1u ^ static_cast<uint32_t>(e.y.raw()) * 0x85EBCA77u;
    EdgeUnitMemoEntry& entry = t_edgeUnitMemo[key >> (32 - kEdgeUnitMemoBits)];
    if (entry.filled != 0 && entry.x == e.x.raw() && entry.y == e.y.raw())
        return b2Vec2(b2Fixed::fromRaw(entry.ux), b2Fixed::fromRaw(entry.uy));
    b2Vec2 u = e;
    u.Normalize();
    entry = EdgeUnitMemoEntry{e.x.raw(), e.y.raw(), u.x.raw(), u.y.raw(), 1};
    return u;
}

}  // namespace

// The circle meets the segment in region A (before vertex1), region B (past
// vertex2) or region AB (along the face). A neighbour vertex hands the
// corner regions over to the neighbouring edge, which avoids double contacts
// on smooth chains.
void b2CollideEdgeAndCircle(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                            const b2CircleShape* circleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;

    // Circle centre in the edge's frame.
    const b2Vec2 Q = b2MulT(xfA, b2MulShapePoint(xfB, circleB->m_p));

    const b2Vec2 A = edgeA->m_vertex1;
    const b2Vec2 B = edgeA->m_vertex2;
    const b2Vec2 e = B - A;

    // Barycentric coordinates (unnormalised).
    const b2Fixed u = b2Dot(e, B - Q);
    // u and v add up to b2Dot(e, e). With A = (0,0), B = (4,0) and Q = (1,2), u is 12 and v is 4.
    const b2Fixed v = b2Dot(e, Q - A);

    const b2Fixed radius = edgeA->m_radius + circleB->m_radius;

    b2ContactFeature cf;
    cf.indexB = 0;
    cf.typeB = b2ContactFeature::e_vertex;

    // Region A
    if (v <= b2Fixed())
    {
        const b2Vec2 d = Q - A;
        // Squared lengths are compared, and a circle exactly at the radius still touches.
        if (b2Dot(d, d) > radius * radius)
            return;

        // Belongs to the previous edge when the circle is in its region AB.
        if (edgeA->m_hasVertex0)
        {
            const b2Vec2 e1 = A - edgeA->m_vertex0;
            // With vertex0 = (-4,0), A = (0,0) and Q = (-1,1) the product is 4, so the previous
            // edge takes the contact. At exactly 0 this edge keeps it.
            if (b2Dot(e1, A - Q) > b2Fixed())
                return;
        }

        // Index 0 stands for vertex1 and index 1 for vertex2, so contacts at the two ends get
        // different ids. The face contact also uses index 0 and differs by its type.
        cf.indexA = 0;
        cf.typeA = b2ContactFeature::e_vertex;
        manifold->type = b2Manifold::e_circles;
        manifold->localNormal.SetZero();
        manifold->localPoint = A;
        setSinglePoint(manifold, circleB->m_p, cf);
        return;
    }

    // Region B
    if (u <= b2Fixed())
    {
        const b2Vec2 d = Q - B;
        if (b2Dot(d, d) > radius * radius)
            return;

        // Belongs to the next edge when the circle is in its region AB.
        if (edgeA->m_hasVertex3)
        {
            const b2Vec2 e2 = edgeA->m_vertex3 - B;
            if (b2Dot(e2, Q - B) > b2Fixed())
                return;
        }

        cf.indexA = 1;
        cf.typeA = b2ContactFeature::e_vertex;
        manifold->type = b2Manifold::e_circles;
        manifold->localNormal.SetZero();
        manifold->localPoint = B;
        setSinglePoint(manifold, circleB->m_p, cf);
        return;
    }

    // Region AB
    const b2Fixed den = b2Dot(e, e);
    // A zero-length edge has v equal to 0 and has already left through region A, so it never
    // reaches this reciprocal. For u = 12, v = 4 and den = 16 with A = (0,0) and B = (4,0), P is
    // (1,0).
    const b2Vec2 P = den.reciprocal() * (u * A + v * B);
    const b2Vec2 d = Q - P;
    if (b2Dot(d, d) > radius * radius)
        return;

    // The edge collides on both sides, so the normal is turned towards the circle. For e = (4,0)
    // it starts as (0,4), and a centre at (1,-2) gives -8 and flips it to (0,-4).
    b2Vec2 n(-e.y, e.x);
    if (b2Dot(n, Q - A) < b2Fixed())
        n = -n;
    n = normalizedEdge(n);

    cf.indexA = 0;
    cf.typeA = b2ContactFeature::e_face;
    manifold->type = b2Manifold::e_faceA;
    manifold->localNormal = n;
    manifold->localPoint = A;
    setSinglePoint(manifold, circleB->m_p, cf);
}

namespace {

// Separating axis candidate of the edge / polygon test.
struct EPAxis
{
    enum Type
    {
        // Stays in place when no polygon normal was admitted; Collide then falls back to the edge
        // axis.
        e_unknown,
        e_edgeA,
        e_edgeB
    };

    // No polygon axis yet: any admitted one beats it.
    static EPAxis None()
    {
        EPAxis axis;
        axis.index = -1;
        axis.separation = -b2_maxFloat;
        return axis;
    }

    Type type = e_unknown;
    // For e_edgeB this is the polygon face. For e_edgeA it only records the side, 0 for front and
    // 1 for back, and Collide takes the side from m_front instead.
    int32_t index = 0;
    // Signed distance along the axis, negative when the shapes overlap.
    b2Fixed separation;
};

// Polygon B carried into the frame of the edge.
struct TempPolygon
{
    b2Vec2 vertices[b2_maxPolygonVertices];
    b2Vec2 normals[b2_maxPolygonVertices];
    int32_t count = 0;
};

// Reference face for clipping: i1 -> i2 with outward normal and side planes.
struct ReferenceFace
{
    int32_t i1 = 0, i2 = 0;
    b2Vec2 v1, v2;
    b2Vec2 normal;
    // The side normals point outwards past v1 and v2, so the part of the incident edge to keep
    // lies behind both planes.
    b2Vec2 sideNormal1;
    b2Fixed sideOffset1;
    b2Vec2 sideNormal2;
    b2Fixed sideOffset2;
};

// Edge against polygon with the edge's neighbours taken into account: the
// edge normal may only lean as far as the neighbouring edges allow (lower and
// upper limit), so that a polygon sliding along a chain does not catch on
// the inner corners.
class EPCollider
{
public:
    // Fills the members in a fixed order: transform, normals and limits, radius, then the carried
    // polygon. The separation methods read all of these and must not run earlier.
    void Collide(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                 const b2PolygonShape* polygonB, const b2Transform& xfB);

private:
    EPAxis ComputeEdgeSeparation() const;
    EPAxis ComputePolygonSeparation() const;
#if defined(KV_FIXED_LANES)
    // The same steps four polygon vertices at a time.
    KV_LANES_AVX2 void CarryPolygonAvx2(const b2PolygonShape* polygonB);
    KV_LANES_AVX2 EPAxis ComputeEdgeSeparationAvx2() const;
    KV_LANES_AVX2 EPAxis ComputePolygonSeparationAvx2() const;
#endif

    TempPolygon m_polygonB;

    // Takes polygon B's local coordinates into the edge's frame; its inverse brings contact points
    // back at the end.
    b2Transform m_xf;
    b2Vec2 m_centroidB;
    b2Vec2 m_v0, m_v1, m_v2, m_v3;
    b2Vec2 m_normal0, m_normal1, m_normal2;
    // Either m_normal1 or its opposite, whichever faces the side the polygon is judged to be on.
    b2Vec2 m_normal;
    // The lower limit applies to normals leaning clockwise from m_normal, the upper one to those
    // leaning counter-clockwise. Seen from the front, upper is the vertex2 side; seen from the
    // back, it is the vertex1 side, so the neighbours swap places.
    b2Vec2 m_lowerLimit, m_upperLimit;
    b2Fixed m_radius;
    bool m_front = false;
};

// Turns a vector clockwise by a quarter and keeps its length: (4,0) becomes (0,-4). The front of
// an edge is therefore on the right when going from vertex1 to vertex2.
b2Vec2 rightNormal(const b2Vec2& e)
{
    return b2Vec2(e.y, -e.x);
}

void EPCollider::Collide(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                         const b2PolygonShape* polygonB, const b2Transform& xfB)
{
    m_xf = b2MulT(xfA, xfB);
    // The centroid alone decides the side, so a polygon straddling the edge still gets one
    // definite answer.
    m_centroidB = b2Mul(m_xf, polygonB->m_centroid);

    m_v0 = edgeA->m_vertex0;
    m_v1 = edgeA->m_vertex1;
    m_v2 = edgeA->m_vertex2;
    m_v3 = edgeA->m_vertex3;

    const bool hasVertex0 = edgeA->m_hasVertex0;
    const bool hasVertex3 = edgeA->m_hasVertex3;

    const b2Vec2 edge1 = normalizedEdge(m_v2 - m_v1);
    m_normal1 = rightNormal(edge1);
    // Positive in front of the edge line. For an edge along +x the normal is (0,-1), and a
    // centroid 3 below the line gives 3.
    const b2Fixed offset1 = b2Dot(m_normal1, m_centroidB - m_v1);
    b2Fixed offset0;
    b2Fixed offset2;
    bool convex1 = false;
    bool convex2 = false;

    if (hasVertex0)
    {
        const b2Vec2 edge0 = normalizedEdge(m_v1 - m_v0);
        m_normal0 = rightNormal(edge0);
        // True when the chain turns left at vertex1, making the corner convex from the front. A
        // straight join counts as convex here but not in the strict test for vertex2.
        convex1 = edge0.x * edge1.y >= edge0.y * edge1.x;
        offset0 = b2Dot(m_normal0, m_centroidB - m_v0);
    }

    if (hasVertex3)
    {
        const b2Vec2 edge2 = normalizedEdge(m_v3 - m_v2);
        m_normal2 = rightNormal(edge2);
        convex2 = edge2.x * edge1.y < edge2.y * edge1.x;
        offset2 = b2Dot(m_normal2, m_centroidB - m_v2);
    }

    const b2Fixed zero;
    // The flag of an absent neighbour carries no information; the branches below use pos0 and pos2
    // only where that neighbour exists.
    const bool pos0 = offset0 >= zero;
    const bool pos1 = offset1 >= zero;
    const bool pos2 = offset2 >= zero;

    // Which side of the edge the polygon is on, and how far the collision
    // normal may turn towards the neighbours.
    if (hasVertex0 && hasVertex3)
    {
        if (convex1 && convex2)
        {
            // With both corners convex the front region reaches around them, so being in front of
            // one of the three lines is enough.
            m_front = pos0 || pos1 || pos2;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal0;
                m_upperLimit = m_normal2;
            }
            else
            {
                // Seen from behind, both corners are concave, so the limits close up on the edge's
                // own normal.
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal1;
                m_upperLimit = -m_normal1;
            }
        }
        else if (convex1)
        {
            // The corner at vertex1 widens the front region, while the concave one at vertex2
            // narrows it: the centroid must be in front of the previous edge, or of both this edge
            // and the next.
            m_front = pos0 || (pos1 && pos2);
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal0;
                m_upperLimit = m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                // A corner that is concave from the front is convex from behind, so here the
                // normal may lean towards the next edge.
                m_lowerLimit = -m_normal2;
                m_upperLimit = -m_normal1;
            }
        }
        else if (convex2)
        {
            m_front = pos2 || (pos0 && pos1);
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal1;
                m_upperLimit = m_normal2;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal1;
                m_upperLimit = -m_normal0;
            }
        }
        else
        {
            // Between two concave corners the front is the region in front of all three lines, and
            // neither neighbour leaves room to lean.
            m_front = pos0 && pos1 && pos2;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal1;
                m_upperLimit = m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal2;
                m_upperLimit = -m_normal0;
            }
        }
    }
    else if (hasVertex0)
    {
        if (convex1)
        {
            m_front = pos0 || pos1;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal0;
                // The vertex2 end is free. A limit opposite to m_normal refuses nothing, because
                // the product of two unit vectors is never below -1.
                m_upperLimit = -m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                // From behind, the lower limit belongs to the vertex2 side, so the free end now
                // opens the lower limit instead of the upper one.
                m_lowerLimit = m_normal1;
                m_upperLimit = -m_normal1;
            }
        }
        else
        {
            m_front = pos0 && pos1;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal1;
                m_upperLimit = -m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = m_normal1;
                m_upperLimit = -m_normal0;
            }
        }
    }
    else if (hasVertex3)
    {
        if (convex2)
        {
            m_front = pos1 || pos2;
            if (m_front)
            {
                m_normal = m_normal1;
                // Here the free end is vertex1, which opens the lower limit in front and the upper
                // limit behind.
                m_lowerLimit = -m_normal1;
                m_upperLimit = m_normal2;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal1;
                m_upperLimit = m_normal1;
            }
        }
        else
        {
            m_front = pos1 && pos2;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = -m_normal1;
                m_upperLimit = m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal2;
                m_upperLimit = m_normal1;
            }
        }
    }
    else
    {
        // Without neighbours only the edge's own line decides the side, and both limits are open.
        m_front = pos1;
        if (m_front)
        {
            m_normal = m_normal1;
            m_lowerLimit = -m_normal1;
            m_upperLimit = -m_normal1;
        }
        else
        {
            m_normal = -m_normal1;
            m_lowerLimit = m_normal1;
            m_upperLimit = m_normal1;
        }
    }

    // This constant is the whole contact margin; the radii stored in the two shapes are not read
    // here.
    m_radius = b2_edgeColliderRadius;
    // Each early return below leaves the count at 0, even where the manifold type has already been
    // written.
    manifold->pointCount = 0;

    // Polygon B in the edge's frame, then the two separating axes.
    EPAxis edgeAxis;
    EPAxis polygonAxis;
#if defined(KV_FIXED_LANES)
    // Both paths must leave the carried polygon in m_polygonB, since the clipping further down
    // reads it whichever one ran.
    if (b2VectorUnitsEnabled())
    {
        CarryPolygonAvx2(polygonB);
        edgeAxis = ComputeEdgeSeparationAvx2();
        if (edgeAxis.separation > m_radius)
            return;
        polygonAxis = ComputePolygonSeparationAvx2();
    }
    else
#endif
    {
        m_polygonB.count = polygonB->m_count;
        for (int32_t i = 0; i < polygonB->m_count; ++i)
        {
            m_polygonB.vertices[i] = b2Mul(m_xf, polygonB->m_vertices[i]);
            // Normals are directions, so they are rotated but not translated.
            m_polygonB.normals[i] = b2Mul(m_xf.q, polygonB->m_normals[i]);
        }
        edgeAxis = ComputeEdgeSeparation();
        if (edgeAxis.separation > m_radius)
            return;
        polygonAxis = ComputePolygonSeparation();
    }
    if (polygonAxis.type != EPAxis::e_unknown && polygonAxis.separation > m_radius)
        return;

    // Prefer the edge axis unless the polygon axis is clearly better.
    EPAxis primaryAxis;
    // The polygon axis has to win by the tolerances. Otherwise nearly equal separations could
    // switch the reference face, and with it the contact ids, from step to step.
    if (polygonAxis.type == EPAxis::e_unknown)
        primaryAxis = edgeAxis;
    else if (polygonAxis.separation > edgeAxis.separation * b2_edgeColliderRelativeTol + b2_edgeColliderAbsoluteTol)
        primaryAxis = polygonAxis;
    else
        primaryAxis = edgeAxis;

    b2ClipVertex ie[2];
    ReferenceFace rf;
    if (primaryAxis.type == EPAxis::e_edgeA)
    {
        manifold->type = b2Manifold::e_faceA;

        // Incident edge: the polygon face most anti-parallel to the edge normal.
        int32_t bestIndex = 0;
        // For m_normal = (0,-1) and box normals (0,-1), (1,0), (0,1), (-1,0) the products are 1,
        // 0, -1, 0, so face 2 is the incident one. On a tie the lower index stays.
        b2Fixed bestValue = b2Dot(m_normal, m_polygonB.normals[0]);
        for (int32_t i = 1; i < m_polygonB.count; ++i)
        {
            const b2Fixed value = b2Dot(m_normal, m_polygonB.normals[i]);
            if (value < bestValue)
            {
                bestValue = value;
                bestIndex = i;
            }
        }

        const int32_t i1 = bestIndex;
        // The last vertex connects back to the first: in a box, face 3 runs from vertex 3 to
        // vertex 0.
        const int32_t i2 = i1 + 1 < m_polygonB.count ? i1 + 1 : 0;

        ie[0].v = m_polygonB.vertices[i1];
        ie[0].id.cf.indexA = 0;
        ie[0].id.cf.indexB = static_cast<uint8_t>(i1);
        ie[0].id.cf.typeA = b2ContactFeature::e_face;
        ie[0].id.cf.typeB = b2ContactFeature::e_vertex;

        ie[1].v = m_polygonB.vertices[i2];
        ie[1].id.cf.indexA = 0;
        ie[1].id.cf.indexB = static_cast<uint8_t>(i2);
        ie[1].id.cf.typeA = b2ContactFeature::e_face;
        ie[1].id.cf.typeB = b2ContactFeature::e_vertex;

        if (m_front)
        {
            rf.i1 = 0;
            rf.i2 = 1;
            rf.v1 = m_v1;
            rf.v2 = m_v2;
            rf.normal = m_normal1;
        }
        else
        {
            // The ends are swapped so that the normal stays on the right of v1 -> v2. The side
            // planes below are derived from that order and would point inwards otherwise.
            rf.i1 = 1;
            rf.i2 = 0;
            rf.v1 = m_v2;
            rf.v2 = m_v1;
            rf.normal = -m_normal1;
        }
    }
    else
    {
        manifold->type = b2Manifold::e_faceB;

        // Incident edge: the edge itself.
        ie[0].v = m_v1;
        ie[0].id.cf.indexA = 0;
        ie[0].id.cf.indexB = static_cast<uint8_t>(primaryAxis.index);
        ie[0].id.cf.typeA = b2ContactFeature::e_vertex;
        ie[0].id.cf.typeB = b2ContactFeature::e_face;

        ie[1].v = m_v2;
        ie[1].id.cf.indexA = 0;
        ie[1].id.cf.indexB = static_cast<uint8_t>(primaryAxis.index);
        ie[1].id.cf.typeA = b2ContactFeature::e_vertex;
        ie[1].id.cf.typeB = b2ContactFeature::e_face;

        rf.i1 = primaryAxis.index;
        rf.i2 = rf.i1 + 1 < m_polygonB.count ? rf.i1 + 1 : 0;
        rf.v1 = m_polygonB.vertices[rf.i1];
        rf.v2 = m_polygonB.vertices[rf.i2];
        rf.normal = m_polygonB.normals[rf.i1];
    }

    // For a face from (0,0) to (4,0) with normal (0,-1), side normal 1 is (-1,0) with offset 0 and
    // side normal 2 is (1,0) with offset 4, which bounds x between 0 and 4.
    rf.sideNormal1.Set(rf.normal.y, -rf.normal.x);
    rf.sideNormal2 = -rf.sideNormal1;
    rf.sideOffset1 = b2Dot(rf.sideNormal1, rf.v1);
    rf.sideOffset2 = b2Dot(rf.sideNormal2, rf.v2);

    // Clip the incident edge against the side planes of the reference face.
    b2ClipVertex clipPoints1[2];
    b2ClipVertex clipPoints2[2];

    int32_t np = b2ClipSegmentToLine(clipPoints1, ie, rf.sideNormal1, rf.sideOffset1, rf.i1);
    // Fewer than two points means the incident edge lies beyond this side plane, so there is no
    // contact.
    if (np < b2_maxManifoldPoints)
        return;

    np = b2ClipSegmentToLine(clipPoints2, clipPoints1, rf.sideNormal2, rf.sideOffset2, rf.i2);
    if (np < b2_maxManifoldPoints)
        return;

    if (primaryAxis.type == EPAxis::e_edgeA)
    {
        manifold->localNormal = rf.normal;
        manifold->localPoint = rf.v1;
    }
    else
    {
        // A face B manifold is expressed in the polygon's own frame, so the values come from the
        // shape and not from the carried copy in m_polygonB.
        manifold->localNormal = polygonB->m_normals[rf.i1];
        manifold->localPoint = polygonB->m_vertices[rf.i1];
    }

    int32_t pointCount = 0;
    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
    {
        // Clipping only bounds the points sideways; this drops those too far in front of the
        // reference face.
        const b2Fixed separation = b2Dot(rf.normal, clipPoints2[i].v - rf.v1);
        if (separation > m_radius)
            continue;

        // Indexed by the number of points kept, so if the first is dropped the second goes into
        // slot 0 and no gap remains.
        b2ManifoldPoint* cp = manifold->points + pointCount;
        cp->normalImpulse = b2Fixed();
        cp->tangentImpulse = b2Fixed();
        if (primaryAxis.type == EPAxis::e_edgeA)
        {
            // The point belongs to the incident shape. Here that is the polygon, so it goes back
            // to B's frame; in the other branch it is the edge, whose frame is already in use.
            cp->localPoint = b2MulT(m_xf, clipPoints2[i].v);
            cp->id = clipPoints2[i].id;
        }
        else
        {
            cp->localPoint = clipPoints2[i].v;
            // The incident edge was labelled with the polygon face on the B side. Swapping the
            // halves puts the reference face on the A side, as in the edge case.
            cp->id.cf.typeA = clipPoints2[i].id.cf.typeB;
            cp->id.cf.typeB = clipPoints2[i].id.cf.typeA;
            cp->id.cf.indexA = clipPoints2[i].id.cf.indexB;
            cp->id.cf.indexB = clipPoints2[i].id.cf.indexA;
        }
        ++pointCount;
    }

    manifold->pointCount = pointCount;
}

// Finds the polygon vertex least far along m_normal. With vertices 1 and 3 in front of the edge
// line the result is 1; a vertex 0.5 behind it gives -0.5.
EPAxis EPCollider::ComputeEdgeSeparation() const
{
    EPAxis axis;
    axis.type = EPAxis::e_edgeA;
    axis.index = m_front ? 0 : 1;
    axis.separation = b2_maxFloat;

    for (int32_t i = 0; i < m_polygonB.count; ++i)
    {
        const b2Fixed s = b2Dot(m_normal, m_polygonB.vertices[i] - m_v1);
        if (s < axis.separation)
            axis.separation = s;
    }
    return axis;
}

// For each polygon face, measures how far the nearer end of the edge lies in front of it, and
// keeps the largest value among the admitted faces. The axis stays e_unknown if none is admitted.
EPAxis EPCollider::ComputePolygonSeparation() const
{
    EPAxis axis = EPAxis::None();

    const b2Vec2 perp(-m_normal.y, m_normal.x);
    const b2Fixed minAdjacency = -b2_angularSlop;

    for (int32_t i = 0; i < m_polygonB.count; ++i)
    {
        // The reversed face normal points from the edge towards the polygon, like m_normal, so it
        // can be compared with the limits directly.
        const b2Vec2 n = -m_polygonB.normals[i];

        const b2Fixed s1 = b2Dot(n, m_polygonB.vertices[i] - m_v1);
        const b2Fixed s2 = b2Dot(n, m_polygonB.vertices[i] - m_v2);
        const b2Fixed s = b2Min(s1, s2);

        // Tested before the limits, because a gap means no contact even along a normal the
        // neighbours would refuse.
        if (s > m_radius)
        {
            // Separated: no need to look further.
            axis.type = EPAxis::e_edgeB;
            axis.index = i;
            axis.separation = s;
            return axis;
        }

        // Normals outside the allowed cone would make the polygon catch on
        // the neighbouring edges.
        const b2Vec2& limit = b2Dot(n, perp) >= b2Fixed() ? m_upperLimit : m_lowerLimit;
        // A limit equal to m_normal admits only normals that lie along it within the slop, while
        // an opposite limit admits all of them.
        if (b2Dot(n - limit, m_normal) < minAdjacency)
            continue;

        if (s > axis.separation)
        {
            axis.type = EPAxis::e_edgeB;
            axis.index = i;
            axis.separation = s;
        }
    }
    return axis;
}

#if defined(KV_FIXED_LANES)
// TempPolygon has room for b2_maxPolygonVertices entries, so whole passes of
// four may be stored; entries past the count are never read.
void EPCollider::CarryPolygonAvx2(const b2PolygonShape* polygonB)
{
    const int32_t count = polygonB->m_count;
    m_polygonB.count = count;
    const __m256i c = _mm256_set1_epi32(m_xf.q.c.raw());
    const __m256i s = _mm256_set1_epi32(m_xf.q.s.raw());
    const __m256i px = _mm256_set1_epi32(m_xf.p.x.raw());
    const __m256i py = _mm256_set1_epi32(m_xf.p.y.raw());
    // The loads take whole groups of four as well: with 5 vertices the second pass touches entries
    // 4 to 7, so the shape's own arrays need that room too.
    for (int32_t first = 0; first < count; first += 4)
    {
        __m256i x, y;
        b2LanesRotate4(c, s, b2LanesLoad4(polygonB->m_vertices + first), &x, &y);
        // The translation is added to the vertices only; the normals below are stored as rotated.
        b2LanesStore4(m_polygonB.vertices + first, _mm256_add_epi32(x, px), _mm256_add_epi32(y, py));
        b2LanesRotate4(c, s, b2LanesLoad4(polygonB->m_normals + first), &x, &y);
        b2LanesStore4(m_polygonB.normals + first, x, y);
    }
}

EPAxis EPCollider::ComputeEdgeSeparationAvx2() const
{
    EPAxis axis;
    axis.type = EPAxis::e_edgeA;
    axis.index = m_front ? 0 : 1;

    const __m256i nx = _mm256_set1_epi32(m_normal.x.raw());
    const __m256i ny = _mm256_set1_epi32(m_normal.y.raw());
    const __m256i v1x = _mm256_set1_epi32(m_v1.x.raw());
    const __m256i v1y = _mm256_set1_epi32(m_v1.y.raw());
    __m256i low = _mm256_set1_epi32(b2_maxFloat.raw());
    for (int32_t first = 0; first < m_polygonB.count; first += 4)
    {
        const __m256i v = b2LanesLoad4(m_polygonB.vertices + first);
        const __m256i sep = _mm256_add_epi32(b2LanesMul4(nx, _mm256_sub_epi32(v, v1x)),
                                             b2LanesMul4(ny, _mm256_sub_epi32(b2LanesY4(v), v1y)));
        // Lanes past the count become the largest integer and cannot win the minimum. With 5
        // vertices the second pass has one valid lane.
        low = _mm256_min_epi32(low, b2LanesMask4(sep, m_polygonB.count - first, INT32_MAX));
    }
    axis.separation = b2LanesFirstValue(b2LanesMin4(low));
    return axis;
}

// The scalar search returns at the first normal beyond the radius; a pass
// looks for that first, and otherwise offers its best admitted normal
// (strictly larger wins, so the first of equal values stays).
EPAxis EPCollider::ComputePolygonSeparationAvx2() const
{
    EPAxis axis = EPAxis::None();

    const __m256i zero = _mm256_setzero_si256();
    const __m256i normalX = _mm256_set1_epi32(m_normal.x.raw());
    const __m256i normalY = _mm256_set1_epi32(m_normal.y.raw());
    // perp = (-m_normal.y, m_normal.x).
    const __m256i perpX = _mm256_set1_epi32((-m_normal.y).raw());
    const __m256i v1x = _mm256_set1_epi32(m_v1.x.raw());
    const __m256i v1y = _mm256_set1_epi32(m_v1.y.raw());
    const __m256i v2x = _mm256_set1_epi32(m_v2.x.raw());
    const __m256i v2y = _mm256_set1_epi32(m_v2.y.raw());
    const __m256i radius = _mm256_set1_epi32(m_radius.raw());
    const __m256i minAdjacency = _mm256_set1_epi32((-b2_angularSlop).raw());
    const __m256i upperX = _mm256_set1_epi32(m_upperLimit.x.raw());
    const __m256i upperY = _mm256_set1_epi32(m_upperLimit.y.raw());
    const __m256i lowerX = _mm256_set1_epi32(m_lowerLimit.x.raw());
    const __m256i lowerY = _mm256_set1_epi32(m_lowerLimit.y.raw());

    for (int32_t first = 0; first < m_polygonB.count; first += 4)
    {
        const int32_t valid = m_polygonB.count - first;
        const __m256i normals = b2LanesLoad4(m_polygonB.normals + first);
        const __m256i nx = _mm256_sub_epi32(zero, normals);
        const __m256i ny = _mm256_sub_epi32(zero, b2LanesY4(normals));
        const __m256i vx = b2LanesLoad4(m_polygonB.vertices + first);
        const __m256i vy = b2LanesY4(vx);

        const __m256i s1 = _mm256_add_epi32(b2LanesMul4(nx, _mm256_sub_epi32(vx, v1x)),
                                            b2LanesMul4(ny, _mm256_sub_epi32(vy, v1y)));
        const __m256i s2 = _mm256_add_epi32(b2LanesMul4(nx, _mm256_sub_epi32(vx, v2x)),
                                            b2LanesMul4(ny, _mm256_sub_epi32(vy, v2y)));
        const __m256i sep = _mm256_min_epi32(s1, s2);

        // Taking the lowest lane gives the same face as the scalar loop, which stops at the first
        // one beyond the radius.
        const int32_t beyond = b2LanesFirstSet4(b2LanesMask4(_mm256_cmpgt_epi32(sep, radius), valid, 0));
        if (beyond >= 0)
        {
            // The aligned store requires 32-byte alignment.
            alignas(32) int32_t lanes[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sep);
            axis.type = EPAxis::e_edgeB;
            axis.index = first + beyond;
            // Results sit in every second 32-bit place. For first = 4 and beyond = 2 the face is 6
            // and its value is in lanes[4].
            axis.separation = b2Fixed::fromRaw(lanes[2 * beyond]);
            return axis;
        }

        // limit = b2Dot(n, perp) >= 0 ? upper : lower; admitted unless
        // b2Dot(n - limit, m_normal) < minAdjacency.
        const __m256i side = _mm256_add_epi32(b2LanesMul4(nx, perpX), b2LanesMul4(ny, normalX));
        // A product of exactly 0 selects the upper limit, matching the >= of the scalar test.
        const __m256i useLower = _mm256_cmpgt_epi32(zero, side);
        const __m256i limitX = _mm256_blendv_epi8(upperX, lowerX, useLower);
        const __m256i limitY = _mm256_blendv_epi8(upperY, lowerY, useLower);
        const __m256i adjacency = _mm256_add_epi32(b2LanesMul4(_mm256_sub_epi32(nx, limitX), normalX),
                                                   b2LanesMul4(_mm256_sub_epi32(ny, limitY), normalY));
        const __m256i refused = _mm256_cmpgt_epi32(minAdjacency, adjacency);
        // Refused and unused lanes get the smallest integer. That can never be strictly above the
        // current best, so a pass without admitted normals changes nothing.
        const __m256i offered =
            b2LanesMask4(_mm256_blendv_epi8(sep, _mm256_set1_epi32(INT32_MIN), refused), valid, INT32_MIN);
        const __m256i top = b2LanesMax4(offered);
        const b2Fixed passMax = b2LanesFirstValue(top);
        if (passMax > axis.separation)
        {
            axis.type = EPAxis::e_edgeB;
            // The first lane equal to the maximum is taken, and a later pass must be strictly
            // larger, so ties resolve to the lowest face index as in the scalar search.
            axis.index = first + b2LanesFirst4(offered, top);
            axis.separation = passMax;
        }
    }
    return axis;
}
#endif

}  // namespace

void b2CollideEdgeAndPolygon(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                             const b2PolygonShape* polygonB, const b2Transform& xfB)
{
    // A fresh collider per call keeps its members from leaking between pairs; only the unit vector
    // memo outlives the call.
    EPCollider collider;
    collider.Collide(manifold, edgeA, xfA, polygonB, xfB);
}
