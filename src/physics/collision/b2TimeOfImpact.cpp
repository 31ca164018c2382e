#include "physics/collision/b2TimeOfImpact.h"

#include "physics/common/b2Timer.h"

thread_local int32_t b2_toiCalls = 0;
thread_local int32_t b2_toiIters = 0;
thread_local int32_t b2_toiMaxIters = 0;
thread_local int32_t b2_toiRootIters = 0;
thread_local int32_t b2_toiMaxRootIters = 0;
thread_local float b2_toiTime = 0.0f;
thread_local float b2_toiMaxTime = 0.0f;
thread_local bool b2_toiProfiling = false;

namespace {

constexpr int32_t kMaxIterations = 20;
constexpr int32_t kMaxRootIterations = 50;
constexpr b2Fixed kTolerance = b2Fixed::fromRaw(81);  // a quarter of b2_linearSlop

// Shifts both angles of the sweep by about a0 · π/3. This is not a whole
// number of turns, but every machine shifts the same way, and the shift only
// touches the copy used for the search.
void shiftSweepAngles(b2Sweep* sweep)
{
    const b2Fixed p = sweep->a0 * b2_twoPi;
    const int64_t q = b2Fixed::div64(static_cast<int64_t>(p.raw()) * 65536, 6);
    const b2Fixed d = b2Fixed::fromRaw(static_cast<int32_t>(q >> 16));
    sweep->a0 -= d;
    sweep->a -= d;
}

}  // namespace

b2Fixed b2SeparationFunction::Initialize(const b2SimplexCache* cache, const b2DistanceProxy* proxyA,
                                         const b2Sweep& sweepA, const b2DistanceProxy* proxyB,
                                         const b2Sweep& sweepB, b2Fixed t1)
{
    b2Transform xfA, xfB;
    sweepA.GetTransform(&xfA, t1);
    sweepB.GetTransform(&xfB, t1);
    return InitializeAt(cache, proxyA, sweepA, xfA, proxyB, sweepB, xfB);
}

b2Fixed b2SeparationFunction::InitializeAt(const b2SimplexCache* cache, const b2DistanceProxy* proxyA,
                                           const b2Sweep& sweepA, const b2Transform& xfA,
                                           const b2DistanceProxy* proxyB, const b2Sweep& sweepB,
                                           const b2Transform& xfB)
{
    m_proxyA = proxyA;
    m_proxyB = proxyB;
    const int32_t count = cache->count;

    m_sweepA = sweepA;
    m_sweepB = sweepB;

    if (count == 1)
    {
        m_type = e_points;
        const b2Vec2 localPointA = m_proxyA->GetVertex(cache->indexA[0]);
        const b2Vec2 localPointB = m_proxyB->GetVertex(cache->indexB[0]);
        const b2Vec2 pointA = b2Mul(xfA, localPointA);
        const b2Vec2 pointB = b2Mul(xfB, localPointB);
        m_axis = pointB - pointA;
        const b2Fixed s = m_axis.Normalize();
        m_localPoint.SetZero();
        return s;
    }

    if (cache->indexA[0] == cache->indexA[1])
    {
        // Two points on B and one on A: a face of B.
        m_type = e_faceB;
        const b2Vec2 localPointB1 = proxyB->GetVertex(cache->indexB[0]);
        const b2Vec2 localPointB2 = proxyB->GetVertex(cache->indexB[1]);

        m_axis = b2Cross(localPointB2 - localPointB1, b2_fixedOne);
        m_axis.Normalize();
        const b2Vec2 normal = b2Mul(xfB.q, m_axis);

        m_localPoint = b2Midpoint(localPointB1, localPointB2);
        const b2Vec2 pointB = b2Mul(xfB, m_localPoint);

        const b2Vec2 localPointA = proxyA->GetVertex(cache->indexA[0]);
        const b2Vec2 pointA = b2Mul(xfA, localPointA);

        b2Fixed s = b2Dot(pointA - pointB, normal);
        if (s < b2Fixed())
        {
            m_axis = -m_axis;
            s = -s;
        }
        return s;
    }

    // Two points on A and one or two on B: a face of A.
    m_type = e_faceA;
    const b2Vec2 localPointA1 = m_proxyA->GetVertex(cache->indexA[0]);
    const b2Vec2 localPointA2 = m_proxyA->GetVertex(cache->indexA[1]);

    m_axis = b2Cross(localPointA2 - localPointA1, b2_fixedOne);
    m_axis.Normalize();
    const b2Vec2 normal = b2Mul(xfA.q, m_axis);

    m_localPoint = b2Midpoint(localPointA1, localPointA2);
    const b2Vec2 pointA = b2Mul(xfA, m_localPoint);

    const b2Vec2 localPointB = m_proxyB->GetVertex(cache->indexB[0]);
    const b2Vec2 pointB = b2Mul(xfB, localPointB);

    b2Fixed s = b2Dot(pointB - pointA, normal);
    if (s < b2Fixed())
    {
        m_axis = -m_axis;
        s = -s;
    }
    return s;
}

b2Fixed b2SeparationFunction::FindMinSeparation(int32_t* indexA, int32_t* indexB, b2Fixed t) const
{
    b2Transform xfA, xfB;
    m_sweepA.GetTransform(&xfA, t);
    m_sweepB.GetTransform(&xfB, t);

    switch (m_type)
    {
    case e_points:
    {
        const b2Vec2 axisA = b2MulT(xfA.q, m_axis);
        const b2Vec2 axisB = b2MulT(xfB.q, -m_axis);

        *indexA = m_proxyA->GetSupport(axisA);
        *indexB = m_proxyB->GetSupport(axisB);

        const b2Vec2 pointA = b2Mul(xfA, m_proxyA->GetVertex(*indexA));
        const b2Vec2 pointB = b2Mul(xfB, m_proxyB->GetVertex(*indexB));
        return b2Dot(pointB - pointA, m_axis);
    }

    case e_faceA:
    {
        const b2Vec2 normal = b2Mul(xfA.q, m_axis);
        const b2Vec2 pointA = b2Mul(xfA, m_localPoint);

        const b2Vec2 axisB = b2MulT(xfB.q, -normal);

        *indexA = -1;
        *indexB = m_proxyB->GetSupport(axisB);

        const b2Vec2 pointB = b2Mul(xfB, m_proxyB->GetVertex(*indexB));
        return b2Dot(pointB - pointA, normal);
    }

    case e_faceB:
    {
        const b2Vec2 normal = b2Mul(xfB.q, m_axis);
        const b2Vec2 pointB = b2Mul(xfB, m_localPoint);

        const b2Vec2 axisA = b2MulT(xfA.q, -normal);

        *indexB = -1;
        *indexA = m_proxyA->GetSupport(axisA);

        const b2Vec2 pointA = b2Mul(xfA, m_proxyA->GetVertex(*indexA));
        return b2Dot(pointA - pointB, normal);
    }
    }

    *indexA = -1;
    *indexB = -1;
    return b2Fixed();
}

b2Fixed b2SeparationFunction::Evaluate(int32_t indexA, int32_t indexB, b2Fixed t) const
{
    b2Transform xfA, xfB;
    m_sweepA.GetTransform(&xfA, t);
    m_sweepB.GetTransform(&xfB, t);

    switch (m_type)
    {
    case e_points:
    {
        const b2Vec2 pointA = b2Mul(xfA, m_proxyA->GetVertex(indexA));
        const b2Vec2 pointB = b2Mul(xfB, m_proxyB->GetVertex(indexB));
        return b2Dot(pointB - pointA, m_axis);
    }

    case e_faceA:
    {
        const b2Vec2 normal = b2Mul(xfA.q, m_axis);
        const b2Vec2 pointA = b2Mul(xfA, m_localPoint);
        const b2Vec2 pointB = b2Mul(xfB, m_proxyB->GetVertex(indexB));
        return b2Dot(pointB - pointA, normal);
    }

    case e_faceB:
    {
        const b2Vec2 normal = b2Mul(xfB.q, m_axis);
        const b2Vec2 pointB = b2Mul(xfB, m_localPoint);
        const b2Vec2 pointA = b2Mul(xfA, m_proxyA->GetVertex(indexA));
        return b2Dot(pointA - pointB, normal);
    }
    }

    return b2Fixed();
}

// Conservative advancement: find the separating axis at t1, push t2 forward
// to where the deepest points along that axis reach the target distance,
// and repeat from there with a new axis.
void b2TimeOfImpact(b2TOIOutput* output, const b2TOIInput* input)
{
    const b2Timer timer(b2_toiProfiling);

    ++b2_toiCalls;

    output->state = b2TOIOutput::e_unknown;
    output->t = input->tMax;

    const b2DistanceProxy* proxyA = &input->proxyA;
    const b2DistanceProxy* proxyB = &input->proxyB;

    b2Sweep sweepA = input->sweepA;
    b2Sweep sweepB = input->sweepB;
    shiftSweepAngles(&sweepA);
    shiftSweepAngles(&sweepB);

    const b2Fixed tMax = input->tMax;

    const b2Fixed totalRadius = proxyA->m_radius + proxyB->m_radius;
    const b2Fixed target = b2Max(b2_linearSlop, totalRadius - b2Fixed::fromRaw(3 * b2_linearSlop.raw()));
    const b2Fixed tolerance = kTolerance;

    b2Fixed t1;
    int32_t iter = 0;

    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceInput distanceInput;
    distanceInput.proxyA = input->proxyA;
    distanceInput.proxyB = input->proxyB;
    distanceInput.useRadii = false;

    // Nearly every search here is the only one of its call: the cache's
    // metric (a root) is only worked out when a next search reads it.
    bool searched = false;
    for (;;)
    {
        b2Transform xfA, xfB;
        sweepA.GetTransform(&xfA, t1);
        sweepB.GetTransform(&xfB, t1);

        if (searched)
            cache.metric = b2SimplexMetric(&cache, &distanceInput);

        // Distance between the cores at t1.
        distanceInput.transformA = xfA;
        distanceInput.transformB = xfB;
        b2DistanceOutput distanceOutput;
        b2DistanceSkippingMetric(&distanceOutput, &cache, &distanceInput);
        searched = true;

        if (distanceOutput.distance <= b2Fixed())
        {
            // The cores overlap: no time of impact can be given.
            output->state = b2TOIOutput::e_overlapped;
            output->t = b2Fixed();
            break;
        }

        if (distanceOutput.distance < target + tolerance)
        {
            output->state = b2TOIOutput::e_touching;
            output->t = t1;
            break;
        }

        b2SeparationFunction fcn;
        fcn.InitializeAt(&cache, proxyA, sweepA, xfA, proxyB, sweepB, xfB);

        // Resolve the deepest points along the axis; new points may turn up
        // as the bodies rotate, at most once per polygon vertex.
        bool done = false;
        b2Fixed t2 = tMax;
        int32_t pushBackIter = 0;
        for (;;)
        {
            int32_t indexA, indexB;
            b2Fixed s2 = fcn.FindMinSeparation(&indexA, &indexB, t2);

            if (s2 > target + tolerance)
            {
                // Still apart at the end of the interval.
                output->state = b2TOIOutput::e_separated;
                output->t = tMax;
                done = true;
                break;
            }

            if (s2 > target - tolerance)
            {
                // Close enough at t2: advance the sweeps.
                t1 = t2;
                break;
            }

            b2Fixed s1 = fcn.Evaluate(indexA, indexB, t1);

            if (s1 < target - tolerance)
            {
                // Initial overlap along this axis: give up on the search.
                output->state = b2TOIOutput::e_failed;
                output->t = t1;
                done = true;
                break;
            }

            if (s1 <= target + tolerance)
            {
                // Touching at t1.
                output->state = b2TOIOutput::e_touching;
                output->t = t1;
                done = true;
                break;
            }

            // Root of s(t) = target in [t1, t2], alternating secant and
            // bisection steps.
            int32_t rootIterCount = 0;
            b2Fixed a1 = t1;
            b2Fixed a2 = t2;
            for (;;)
            {
                b2Fixed t;
                if (rootIterCount & 1)
                    t = a1 + ((target - s1) * (a2 - a1)) / (s2 - s1);
                else
                    t = b2Fixed::fromRaw((a1 + a2).raw() >> 1);

                ++rootIterCount;
                ++b2_toiRootIters;

                const b2Fixed s = fcn.Evaluate(indexA, indexB, t);

                if (b2Abs(s - target) < tolerance)
                {
                    t2 = t;
                    break;
                }

                if (s > target)
                {
                    a1 = t;
                    s1 = s;
                }
                else
                {
                    a2 = t;
                    s2 = s;
                }

                if (rootIterCount == kMaxRootIterations)
                    break;
            }

            if (rootIterCount > b2_toiMaxRootIters)
                b2_toiMaxRootIters = rootIterCount;

            ++pushBackIter;
            if (pushBackIter == b2_maxPolygonVertices)
                break;
        }

        ++iter;
        ++b2_toiIters;

        if (done)
            break;

        if (iter == kMaxIterations)
        {
            // The root finder got stuck; t1 is still a safe time.
            output->state = b2TOIOutput::e_failed;
            output->t = t1;
            break;
        }
    }

    if (iter > b2_toiMaxIters)
        b2_toiMaxIters = iter;

    if (b2_toiProfiling)
    {
        const float time = timer.GetMilliseconds();
        if (time > b2_toiMaxTime)
            b2_toiMaxTime = time;
        b2_toiTime += time;
    }
}
