#include "physics/collision/b2Distance.h"

#include "physics/collision/b2CollisionLanes.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2VectorUnits.h"

thread_local int32_t b2_gjkCalls = 0;
thread_local int32_t b2_gjkIters = 0;
thread_local int32_t b2_gjkMaxIters = 0;

namespace {

constexpr int32_t kMaxIters = 20;

}  // namespace

b2DistanceProxy::b2DistanceProxy(const b2DistanceProxy& other)
{
    *this = other;
}

b2DistanceProxy& b2DistanceProxy::operator=(const b2DistanceProxy& other)
{
    if (this == &other)
        return *this;
    m_buffer[0] = other.m_buffer[0];
    m_buffer[1] = other.m_buffer[1];
    m_vertices = other.m_vertices == other.m_buffer ? m_buffer : other.m_vertices;
    m_count = other.m_count;
    m_radius = other.m_radius;
    return *this;
}

void b2DistanceProxy::Set(const b2Shape* shape, int32_t index)
{
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
    {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(shape);
        m_buffer[0] = circle->m_p;
        m_vertices = m_buffer;
        m_count = 1;
        m_radius = circle->m_radius;
        break;
    }

    case b2Shape::e_polygon:
    {
        const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(shape);
        m_vertices = polygon->m_vertices;
        m_count = polygon->m_count;
        m_radius = polygon->m_radius;
        break;
    }

    case b2Shape::e_chain:
    {
        const b2ChainShape* chain = static_cast<const b2ChainShape*>(shape);
        m_buffer[0] = chain->m_vertices[index];
        m_buffer[1] = index + 1 < chain->m_count ? chain->m_vertices[index + 1] : chain->m_vertices[0];
        m_vertices = m_buffer;
        m_count = 2;
        m_radius = chain->m_radius;
        break;
    }

    case b2Shape::e_edge:
    {
        const b2EdgeShape* edge = static_cast<const b2EdgeShape*>(shape);
        m_buffer[0] = edge->m_vertex1;
        m_buffer[1] = edge->m_vertex2;
        m_vertices = m_buffer;
        m_count = 2;
        m_radius = edge->m_radius;
        break;
    }

    default:
        m_vertices = m_buffer;
        m_count = 0;
        m_radius = b2Fixed();
        break;
    }
}

const b2Vec2& b2DistanceProxy::GetSupportVertex(const b2Vec2& d) const
{
    return m_vertices[GetSupport(d)];
}

namespace {

// Support point of the Minkowski difference B - A.
struct SimplexVertex
{
    b2Vec2 wA;      // support point on A
    b2Vec2 wB;      // support point on B
    b2Vec2 w;       // wB - wA
    b2Fixed a;      // barycentric weight of the closest point
    int32_t indexA;
    int32_t indexB;
};

class Simplex
{
public:
    void ReadCache(const b2SimplexCache* cache, const b2DistanceProxy* proxyA, const b2Transform& xfA,
                   const b2DistanceProxy* proxyB, const b2Transform& xfB)
    {
        m_count = cache->count;
        // A cache from other proxies (or garbage) is dropped, never indexed with.
        if (m_count > 3)
            m_count = 0;
        for (int32_t i = 0; i < m_count; ++i)
        {
            if (cache->indexA[i] >= proxyA->GetVertexCount() || cache->indexB[i] >= proxyB->GetVertexCount())
                m_count = 0;
        }

        for (int32_t i = 0; i < m_count; ++i)
        {
            SimplexVertex& v = m_v[i];
            v.indexA = cache->indexA[i];
            v.indexB = cache->indexB[i];
            v.wA = b2Mul(xfA, proxyA->GetVertex(v.indexA));
            v.wB = b2Mul(xfB, proxyB->GetVertex(v.indexB));
            v.w = v.wB - v.wA;
            v.a = b2Fixed();
        }

        // Start over when the shapes moved so far that the old simplex says
        // little about the new one.
        if (m_count > 1)
        {
            const b2Fixed metric1 = cache->metric;
            const b2Fixed metric2 = GetMetric();
            if (metric2 < b2Fixed::fromRaw(metric1.raw() >> 1) ||
                b2Fixed::fromRaw(static_cast<int32_t>(static_cast<uint32_t>(metric1.raw()) << 1)) < metric2 ||
                metric2 < b2_epsilon)
            {
                m_count = 0;
            }
        }

        if (m_count == 0)
        {
            SimplexVertex& v = m_v[0];
            v.indexA = 0;
            v.indexB = 0;
            v.wA = b2Mul(xfA, proxyA->GetVertex(0));
            v.wB = b2Mul(xfB, proxyB->GetVertex(0));
            v.w = v.wB - v.wA;
            v.a = b2_fixedOne;
            m_count = 1;
        }
    }

    void WriteCache(b2SimplexCache* cache, bool metric) const
    {
        if (metric)
            cache->metric = GetMetric();
        cache->count = static_cast<uint16_t>(m_count);
        for (int32_t i = 0; i < m_count; ++i)
        {
            cache->indexA[i] = static_cast<uint8_t>(m_v[i].indexA);
            cache->indexB[i] = static_cast<uint8_t>(m_v[i].indexB);
        }
    }

    b2Vec2 GetSearchDirection() const
    {
        if (m_count == 1)
            return -m_v[0].w;

        const b2Vec2 e12 = m_v[1].w - m_v[0].w;
        const b2Vec2 negW1 = -m_v[0].w;
        // Sign of cross(e12, -w1), taken as two products compared directly.
        if (negW1.x * e12.y < negW1.y * e12.x)
            return b2Vec2(-e12.y, e12.x);  // origin left of e12
        return b2Vec2(e12.y, -e12.x);      // origin right of e12
    }

    void GetWitnessPoints(b2Vec2* pA, b2Vec2* pB) const
    {
        switch (m_count)
        {
        case 1:
            *pA = m_v[0].wA;
            *pB = m_v[0].wB;
            break;
        case 2:
            *pA = m_v[0].a * m_v[0].wA + m_v[1].a * m_v[1].wA;
            *pB = m_v[0].a * m_v[0].wB + m_v[1].a * m_v[1].wB;
            break;
        case 3:
            *pA = m_v[0].a * m_v[0].wA + m_v[1].a * m_v[1].wA + m_v[2].a * m_v[2].wA;
            *pB = *pA;
            break;
        default:
            break;
        }
    }

    b2Fixed GetMetric() const
    {
        switch (m_count)
        {
        case 2:
            return b2Distance(m_v[0].w, m_v[1].w);
        case 3:
            return b2Cross(m_v[1].w - m_v[0].w, m_v[2].w - m_v[0].w);
        default:
            return b2Fixed();
        }
    }

    // Closest point of the segment w1-w2 to the origin, by the signs of
    // the unnormalised barycentric coordinates.
    void Solve2()
    {
        const b2Vec2 w1 = m_v[0].w;
        const b2Vec2 w2 = m_v[1].w;
        const b2Vec2 e12 = w2 - w1;

        const b2Fixed d12_2 = -b2Dot(w1, e12);
        if (d12_2 <= b2Fixed())
        {
            // Vertex w1 is closest.
            m_v[0].a = b2_fixedOne;
            m_count = 1;
            return;
        }

        const b2Fixed d12_1 = b2Dot(w2, e12);
        if (d12_1 <= b2Fixed())
        {
            // Vertex w2 is closest.
            m_v[1].a = b2_fixedOne;
            m_count = 1;
            m_v[0] = m_v[1];
            return;
        }

        const b2Fixed inv = (d12_1 + d12_2).reciprocal();
        m_v[0].a = d12_1 * inv;
        m_v[1].a = d12_2 * inv;
        m_count = 2;
    }

    // Closest feature of the triangle w1-w2-w3 to the origin: a vertex, an
    // edge, or the inside (then the shapes overlap).
    void Solve3()
    {
        const b2Vec2 w1 = m_v[0].w;
        const b2Vec2 w2 = m_v[1].w;
        const b2Vec2 w3 = m_v[2].w;

        const b2Vec2 e12 = w2 - w1;
        const b2Fixed d12_1 = b2Dot(w2, e12);
        const b2Fixed d12_2 = -b2Dot(w1, e12);

        const b2Vec2 e13 = w3 - w1;
        const b2Fixed d13_1 = b2Dot(w3, e13);
        const b2Fixed d13_2 = -b2Dot(w1, e13);

        const b2Vec2 e23 = w3 - w2;
        const b2Fixed d23_1 = b2Dot(w3, e23);
        const b2Fixed d23_2 = -b2Dot(w2, e23);

        const b2Fixed n123 = b2Cross(e12, e13);
        const b2Fixed d123_1 = n123 * b2Cross(w2, w3);
        const b2Fixed d123_2 = n123 * b2Cross(w3, w1);
        const b2Fixed d123_3 = n123 * b2Cross(w1, w2);

        const b2Fixed zero;

        if (d12_2 <= zero && d13_2 <= zero)
        {
            m_v[0].a = b2_fixedOne;
            m_count = 1;
            return;
        }

        if (d12_1 > zero && d12_2 > zero && d123_3 <= zero)
        {
            const b2Fixed inv = (d12_1 + d12_2).reciprocal();
            m_v[0].a = d12_1 * inv;
            m_v[1].a = d12_2 * inv;
            m_count = 2;
            return;
        }

        if (d13_1 > zero && d13_2 > zero && d123_2 <= zero)
        {
            const b2Fixed inv = (d13_1 + d13_2).reciprocal();
            m_v[0].a = d13_1 * inv;
            m_v[2].a = d13_2 * inv;
            m_count = 2;
            m_v[1] = m_v[2];
            return;
        }

        if (d12_1 <= zero && d23_2 <= zero)
        {
            m_v[1].a = b2_fixedOne;
            m_count = 1;
            m_v[0] = m_v[1];
            return;
        }

        if (d13_1 <= zero && d23_1 <= zero)
        {
            m_v[2].a = b2_fixedOne;
            m_count = 1;
            m_v[0] = m_v[2];
            return;
        }

        if (d23_1 > zero && d23_2 > zero && d123_1 <= zero)
        {
            const b2Fixed inv = (d23_1 + d23_2).reciprocal();
            m_v[1].a = d23_1 * inv;
            m_v[2].a = d23_2 * inv;
            m_count = 2;
            m_v[0] = m_v[2];
            return;
        }

        // The origin is inside the triangle.
        const b2Fixed inv = (d123_1 + d123_2 + d123_3).reciprocal();
        m_v[0].a = d123_1 * inv;
        m_v[1].a = d123_2 * inv;
        m_v[2].a = d123_3 * inv;
        m_count = 3;
    }

    SimplexVertex m_v[3];
    int32_t m_count = 0;
};

#if defined(KV_FIXED_LANES)
// GetSupport of a hull (three to eight vertices) on AVX2: the eight dot
// products at once by the scalar rounding, then the first of the largest.
// Only the hull's vertices are read.
KV_LANES_AVX2 inline int32_t supportOnLanes(const b2DistanceProxy& proxy, const b2Vec2& d)
{
    const int32_t count = proxy.m_count;
    const int* vertices = reinterpret_cast<const int*>(proxy.m_vertices);
    const __m256i slots = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i dx = _mm256_set1_epi32(d.x.raw());
    const __m256i dy = _mm256_set1_epi32(d.y.raw());
    const __m256i low = _mm256_maskload_epi32(vertices, _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * count), slots));
    const __m256i high =
        _mm256_maskload_epi32(vertices + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * count - 8), slots));
    // b2Dot per vertex, in the low half of each 64-bit lane.
    const __m256i dotLow = _mm256_add_epi32(b2LanesMul4(low, dx), b2LanesMul4(b2LanesY4(low), dy));
    const __m256i dotHigh = _mm256_add_epi32(b2LanesMul4(high, dx), b2LanesMul4(b2LanesY4(high), dy));
    // Vertex i in slot i; slots past the count can only tie with the least
    // value, and a tie goes to the lower slot, so they are never picked.
    const __m256i packed = _mm256_blend_epi32(
        _mm256_permutevar8x32_epi32(dotLow, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)),
        _mm256_permutevar8x32_epi32(dotHigh, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)), 0xF0);
    const __m256i dots =
        _mm256_blendv_epi8(_mm256_set1_epi32(INT32_MIN), packed, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), slots));
    __m256i best = _mm256_max_epi32(dots, _mm256_permute2x128_si256(dots, dots, 0x01));
    best = _mm256_max_epi32(best, _mm256_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = _mm256_max_epi32(best, _mm256_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m256i isBest = _mm256_cmpeq_epi32(dots, best);
    return __builtin_ctz(static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(isBest))));
}
#endif

template <bool kLanes>
inline int32_t supportOf(const b2DistanceProxy& proxy, const b2Vec2& d)
{
#if defined(KV_FIXED_LANES)
    if (kLanes && proxy.m_count >= 3)
        return supportOnLanes(proxy, d);
#endif
    return proxy.GetSupport(d);
}

// The search itself: the simplex it ends on and the passes it took.
template <bool kLanes>
inline void runSearch(Simplex* simplex, int32_t* iterOut, const b2SimplexCache* cache, const b2DistanceInput* input,
                      int32_t passLimit)
{
    const b2DistanceProxy* proxyA = &input->proxyA;
    const b2DistanceProxy* proxyB = &input->proxyB;
    const b2Transform& transformA = input->transformA;
    const b2Transform& transformB = input->transformB;

    simplex->ReadCache(cache, proxyA, transformA, proxyB, transformB);

    // Support pairs of the last simplex, to stop when nothing new turns up.
    int32_t saveA[3];
    int32_t saveB[3];
    int32_t saveCount = 0;

    int32_t iter = 0;
    while (iter < passLimit)
    {
        saveCount = simplex->m_count;
        for (int32_t i = 0; i < saveCount; ++i)
        {
            saveA[i] = simplex->m_v[i].indexA;
            saveB[i] = simplex->m_v[i].indexB;
        }

        if (simplex->m_count == 2)
            simplex->Solve2();
        else if (simplex->m_count == 3)
            simplex->Solve3();

        // Three vertices: the origin is inside, the shapes overlap.
        if (simplex->m_count == 3)
            break;

        const b2Vec2 d = simplex->GetSearchDirection();
        // Only a wrapped square can be negative at this precision.
        if (d.LengthSquared() < b2Fixed())
            break;

        SimplexVertex* vertex = &simplex->m_v[simplex->m_count];
        vertex->indexA = supportOf<kLanes>(*proxyA, b2MulT(transformA.q, -d));
        vertex->wA = b2Mul(transformA, proxyA->GetVertex(vertex->indexA));
        vertex->indexB = supportOf<kLanes>(*proxyB, b2MulT(transformB.q, d));
        vertex->wB = b2Mul(transformB, proxyB->GetVertex(vertex->indexB));
        vertex->w = vertex->wB - vertex->wA;

        ++iter;
        ++b2_gjkIters;

        // A support pair seen before means no further progress.
        bool duplicate = false;
        for (int32_t i = 0; i < saveCount; ++i)
        {
            if (vertex->indexA == saveA[i] && vertex->indexB == saveB[i])
            {
                duplicate = true;
                break;
            }
        }
        if (duplicate)
            break;
        // Out of passes: the new point has no weight yet, so the answer is
        // the simplex last solved (with it, an unsolved triangle would read
        // as overlap and the new weight would be stale).
        if (iter == passLimit)
            break;

        ++simplex->m_count;
    }

    if (iter > b2_gjkMaxIters)
        b2_gjkMaxIters = iter;

    *iterOut = iter;
}

void searchScalar(Simplex* simplex, int32_t* iter, const b2SimplexCache* cache, const b2DistanceInput* input,
                  int32_t passLimit)
{
    runSearch<false>(simplex, iter, cache, input, passLimit);
}

#if defined(KV_FIXED_LANES)
// Everything inlined, so that the hull supports are on the vector units
// without a call each.
KV_LANES_AVX2 __attribute__((flatten)) void searchOnLanes(Simplex* simplex, int32_t* iter,
                                                          const b2SimplexCache* cache, const b2DistanceInput* input,
                                                          int32_t passLimit)
{
    runSearch<true>(simplex, iter, cache, input, passLimit);
}
#endif

void search(Simplex* simplex, int32_t* iter, const b2SimplexCache* cache, const b2DistanceInput* input,
            int32_t passLimit = kMaxIters)
{
    ++b2_gjkCalls;
#if defined(KV_FIXED_LANES)
    if (b2VectorUnitsEnabled())
    {
        searchOnLanes(simplex, iter, cache, input, passLimit);
        return;
    }
#endif
    searchScalar(simplex, iter, cache, input, passLimit);
}

void distance(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input, bool metric,
              int32_t passLimit = kMaxIters)
{
    const b2DistanceProxy* proxyA = &input->proxyA;
    const b2DistanceProxy* proxyB = &input->proxyB;

    Simplex simplex;
    int32_t iter = 0;
    search(&simplex, &iter, cache, input, passLimit);

    simplex.GetWitnessPoints(&output->pointA, &output->pointB);
    output->distance = b2Distance(output->pointA, output->pointB);
    output->iterations = iter;

    simplex.WriteCache(cache, metric);

    if (input->useRadii)
    {
        const b2Fixed rA = proxyA->m_radius;
        const b2Fixed rB = proxyB->m_radius;

        if (output->distance > rA + rB && output->distance > b2_epsilon)
        {
            // Move the witness points onto the skins.
            output->distance -= rA + rB;
            b2Vec2 normal = output->pointB - output->pointA;
            normal.Normalize();
            output->pointA += rA * normal;
            output->pointB -= rB * normal;
        }
        else
        {
            // The skins overlap: both points at the middle.
            const b2Vec2 sum = output->pointA + output->pointB;
            const b2Vec2 p(b2Fixed::fromRaw(sum.x.raw() >> 1), b2Fixed::fromRaw(sum.y.raw() >> 1));
            output->pointA = p;
            output->pointB = p;
            output->distance = b2Fixed();
        }
    }
}

}  // namespace

void b2Distance(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input)
{
    distance(output, cache, input, true);
}

void b2DistanceWithPassLimit(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input,
                             int32_t passes)
{
    distance(output, cache, input, true, passes < 1 ? 1 : passes);
}

void b2DistanceSkippingMetric(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input)
{
    distance(output, cache, input, false);
}

b2Fixed b2SimplexMetric(const b2SimplexCache* cache, const b2DistanceInput* input)
{
    // The simplex's points as the search made them.
    b2Vec2 w[3];
    const int32_t count = cache->count;
    if (count < 2 || count > 3)
        return b2Fixed();
    for (int32_t i = 0; i < count; ++i)
    {
        const b2Vec2 wA = b2Mul(input->transformA, input->proxyA.GetVertex(cache->indexA[i]));
        const b2Vec2 wB = b2Mul(input->transformB, input->proxyB.GetVertex(cache->indexB[i]));
        w[i] = wB - wA;
    }
    if (count == 2)
        return b2Distance(w[0], w[1]);
    return b2Cross(w[1] - w[0], w[2] - w[0]);
}

bool b2DistanceBelow(const b2DistanceInput* input, b2Fixed limit)
{
    b2SimplexCache cache{};
    Simplex simplex;
    int32_t iter = 0;
    search(&simplex, &iter, &cache, input);

    // As b2Distance with radii, without moving the points onto the skins.
    // Three vertices give equal witness points, so no distance.
    b2Fixed distance;
    if (simplex.m_count != 3)
    {
        b2Vec2 pointA, pointB;
        simplex.GetWitnessPoints(&pointA, &pointB);
        distance = b2Distance(pointA, pointB);
    }
    if (input->useRadii)
    {
        const b2Fixed radii = input->proxyA.m_radius + input->proxyB.m_radius;
        if (distance > radii && distance > b2_epsilon)
            distance -= radii;
        else
            distance = b2Fixed();
    }
    return distance < limit;
}
