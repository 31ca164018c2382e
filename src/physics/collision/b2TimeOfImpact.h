#pragma once

#include "physics/collision/b2Distance.h"
#include "physics/common/b2Math.h"

#include <cstdint>

struct b2TOIInput
{
    b2DistanceProxy proxyA;
    b2DistanceProxy proxyB;
    b2Sweep sweepA;
    b2Sweep sweepB;
    b2Fixed tMax;  // sweep interval [0, tMax]
};

struct b2TOIOutput
{
    enum State
    {
        e_unknown = 0,
        e_failed = 1,
        e_overlapped = 2,
        e_touching = 3,
        e_separated = 4
    };

    State state;
    b2Fixed t;
};

// Separation of the two proxies along an axis fixed in one of the bodies (or
// between two points), as a function of time along the sweeps.
struct b2SeparationFunction
{
    enum Type
    {
        e_points = 0,
        e_faceA = 1,
        e_faceB = 2
    };

    // Chooses the axis from the simplex of the last distance call; returns
    // the separation at t1.
    b2Fixed Initialize(const b2SimplexCache* cache, const b2DistanceProxy* proxyA, const b2Sweep& sweepA,
                       const b2DistanceProxy* proxyB, const b2Sweep& sweepB, b2Fixed t1);
    // The same with the transforms at t1 already taken from the sweeps.
    b2Fixed InitializeAt(const b2SimplexCache* cache, const b2DistanceProxy* proxyA, const b2Sweep& sweepA,
                         const b2Transform& xfA, const b2DistanceProxy* proxyB, const b2Sweep& sweepB,
                         const b2Transform& xfB);
    // Deepest points along the axis at time t.
    b2Fixed FindMinSeparation(int32_t* indexA, int32_t* indexB, b2Fixed t) const;
    // Separation of the given points along the axis at time t.
    b2Fixed Evaluate(int32_t indexA, int32_t indexB, b2Fixed t) const;

    const b2DistanceProxy* m_proxyA = nullptr;
    const b2DistanceProxy* m_proxyB = nullptr;
    b2Sweep m_sweepA, m_sweepB;
    Type m_type = e_points;
    b2Vec2 m_localPoint;
    b2Vec2 m_axis;
};

// First time in [0, tMax] at which the proxies come within a small target
// distance, by conservative advancement along separating axes. Used by the
// continuous pass to keep fast bodies from tunnelling.
void b2TimeOfImpact(b2TOIOutput* output, const b2TOIInput* input);

// Statistics of the calling thread, for diagnostics only (worlds step on
// several threads at once).
extern thread_local int32_t b2_toiCalls, b2_toiIters, b2_toiMaxIters;
extern thread_local int32_t b2_toiRootIters, b2_toiMaxRootIters;
// Timed only while b2_toiProfiling is set (off by default): reading the clock
// on every call cost more than some of the calls themselves.
extern thread_local float b2_toiTime, b2_toiMaxTime;
extern thread_local bool b2_toiProfiling;
