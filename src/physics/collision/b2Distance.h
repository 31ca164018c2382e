#pragma once

#include "physics/common/b2Math.h"

#include <cstdint>

class b2Shape;

// Convex vertex set with a skin radius, the view of a shape child that the
// distance routines work on.
struct b2DistanceProxy
{
    b2DistanceProxy() = default;
    // A copy points at its own buffer when the source used its buffer.
    b2DistanceProxy(const b2DistanceProxy& other);
    b2DistanceProxy& operator=(const b2DistanceProxy& other);

    // Child `index` of the shape; the shape must outlive the proxy.
    void Set(const b2Shape* shape, int32_t index);

    // Index of the vertex farthest along d (the first on ties). Inline: the
    // distance and time-of-impact loops call it on every iteration.
    int32_t GetSupport(const b2Vec2& d) const
    {
        int32_t bestIndex = 0;
        b2Fixed bestValue = b2Dot(m_vertices[0], d);
        for (int32_t i = 1; i < m_count; ++i)
        {
            const b2Fixed value = b2Dot(m_vertices[i], d);
            if (value > bestValue)
            {
                bestIndex = i;
                bestValue = value;
            }
        }
        return bestIndex;
    }
    const b2Vec2& GetSupportVertex(const b2Vec2& d) const;
    int32_t GetVertexCount() const { return m_count; }
    const b2Vec2& GetVertex(int32_t index) const { return m_vertices[index]; }

    b2Vec2 m_buffer[2];
    const b2Vec2* m_vertices = nullptr;
    int32_t m_count = 0;
    b2Fixed m_radius;
};

// Simplex of the last call, so the next call between the same proxies can
// start close to the answer. Set count to 0 before the first call.
struct b2SimplexCache
{
    b2Fixed metric;  // length or area of the simplex
    uint16_t count;
    uint8_t indexA[3];
    uint8_t indexB[3];
};

struct b2DistanceInput
{
    b2DistanceProxy proxyA;
    b2DistanceProxy proxyB;
    b2Transform transformA;
    b2Transform transformB;
    bool useRadii = false;
};

struct b2DistanceOutput
{
    b2Vec2 pointA;  // closest point on A
    b2Vec2 pointB;  // closest point on B
    b2Fixed distance;
    int32_t iterations;
};

// Closest points of two convex proxies (GJK). With useRadii the skins are
// taken off the distance and the points moved onto the skins.
void b2Distance(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input);

// b2Distance with the search stopped after `passes` passes (at least one)
// instead of its usual 20: the answer is the closest points of the last
// simplex solved. For checking the limit's exit, which real shapes reach
// almost never.
void b2DistanceWithPassLimit(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input,
                             int32_t passes);

// b2Distance without the cache's metric (left as it was), for a caller that
// seldom searches again with the cache: b2SimplexMetric gives the metric, the
// same bits, from the cache and the same input when it does.
void b2DistanceSkippingMetric(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput* input);
b2Fixed b2SimplexMetric(const b2SimplexCache* cache, const b2DistanceInput* input);

// Whether b2Distance would give a distance below limit (the radii taken off
// when input->useRadii), from a fresh cache; cheaper, as the witness points
// and the cache are not needed.
bool b2DistanceBelow(const b2DistanceInput* input, b2Fixed limit);

// Statistics of the calling thread, for diagnostics only (worlds step on
// several threads at once).
extern thread_local int32_t b2_gjkCalls;
extern thread_local int32_t b2_gjkIters;
extern thread_local int32_t b2_gjkMaxIters;
