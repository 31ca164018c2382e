/*
 * Steps a particle fluid against the world's fixtures. Per-particle data lies in parallel buffers
 * that share one index and one capacity, with the force and colour buffers made on first need.
 * Solve drops particles marked for removal, then in each substep finds particle and fixture
 * contacts, sums their weights, changes velocities, and moves positions last. Pressure and damping
 * rely on the contacts and weights built at the start of that substep. An index is no lasting
 * handle, because removal closes gaps and renumbers the survivors.
 */
#include "physics/particles/b2ParticleSystem.h"

#include "physics/dynamics/b2Body.h"
#include "physics/collision/b2Collision.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/collision/shapes/b2Shape.h"
#include "physics/dynamics/b2TimeStep.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr b2Fixed kHalf = b2Fixed::fromRaw(b2Fixed::kOne / 2);
// 1 / 0.75: a particle's mass is taken from a square of 0.75 diameters.
constexpr b2Fixed kInvStrideFactor = b2Fixed::fromRaw(87381);

// Smallest allocation for particle and contact buffers; capacities start at 0, where doubling
// alone would never grow them.
constexpr int32_t kMinBufferCapacity = 256;
// Contacts grow by doubling up to these many entries; beyond, the extra
// contacts of a pathological pile are dropped rather than eating memory.
constexpr int32_t kMaxContactCount = 1 << 20;
constexpr int32_t kMaxBodyContactCount = 1 << 20;

// Row (12 bits of y / diameter, biased to the middle) in the high bits,
// 256 × x / diameter as a wrapping 16-bit number below.
uint32_t ComputeTag(b2Fixed inverseDiameter, const b2Vec2& p)
{
    // The products carry the fraction bits of both factors, hence 64 bits. Shifting by 32 leaves
    // whole diameters, rounded down for negative y too; shifting by 24 keeps 8 fraction bits. With
    // diameter 0.5, the point (1.25, -0.75) lies at 2.5 and -1.5 diameters, giving column 640 and
    // row -2 + 2048 = 2046.
    const int64_t py = static_cast<int64_t>(p.y.raw()) * inverseDiameter.raw();
    const int64_t px = static_cast<int64_t>(p.x.raw()) * inverseDiameter.raw();
    const uint32_t row = ((static_cast<uint32_t>(py >> 32) & 0xFFFu) + 2048u) & 0xFFFu;
    const int16_t column = static_cast<int16_t>(static_cast<uint16_t>((px >> 24) & 0xFFFF));
    // The column is added as a signed number, so a negative one borrows from the row bits and
    // sorts just before its row's positive columns. Adding 256 to a tag therefore means one
    // diameter to the right on either side of the origin.
    return (row << 20) + static_cast<uint32_t>(static_cast<int32_t>(column));
}

bool ProxyLess(const b2ParticleProxy& a, const b2ParticleProxy& b)
{
    // Index breaks ties so the order never depends on the sort algorithm.
    return a.tag != b.tag ? a.tag < b.tag : a.index < b.index;
}

// Broad-phase walk handing each fixture child to a member function.
template <typename F>
struct FixtureChildQuery
{
    bool QueryCallback(int32_t proxyId)
    {
        const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        if (!proxy->fixture->IsSensor())
            visit(proxy->fixture, proxy->childIndex);
        // True asks for the next proxy, so a skipped sensor does not end the walk.
        return true;
    }

    const b2BroadPhase* broadPhase;
    F visit;
};

// Broad-phase boxes may be larger than the shapes in them, so visitors have to do their own closer
// test.
template <typename F>
void QueryFixtureChildren(b2World* world, const b2AABB& aabb, F visit)
{
    const b2BroadPhase& bp = world->m_contactManager.m_broadPhase;
    FixtureChildQuery<F> query{&bp, visit};
    bp.Query(&query, aabb);
}

bool Inside(const b2AABB& box, const b2Vec2& p)
{
    return box.lowerBound.x <= p.x && p.x <= box.upperBound.x && box.lowerBound.y <= p.y &&
           p.y <= box.upperBound.y;
}

}  // namespace

// Radius and density must be non-zero, since their reciprocals are taken here and used throughout
// the solver.
b2ParticleSystem::b2ParticleSystem(const b2ParticleSystemDef* def, b2World* world) : m_world(world), m_def(*def)
{
    m_inverseDensity = m_def.density.reciprocal();
    m_particleDiameter = m_def.radius + m_def.radius;
    m_inverseDiameter = m_particleDiameter.reciprocal();
    m_squaredDiameter = m_particleDiameter * m_particleDiameter;
}

// The block allocator needs the size of each block, so every buffer goes back with the capacity it
// was taken with. The world must still exist at this point.
b2ParticleSystem::~b2ParticleSystem()
{
    Free(m_flagsBuffer, m_capacity);
    Free(m_positionBuffer, m_capacity);
    Free(m_prevPositionBuffer, m_capacity);
    Free(m_velocityBuffer, m_capacity);
    Free(m_forceBuffer, m_capacity);
    Free(m_weightBuffer, m_capacity);
    Free(m_accumulationBuffer, m_capacity);
    Free(m_colorBuffer, m_capacity);
    Free(m_userDataBuffer, m_capacity);
    Free(m_proxyBuffer, m_capacity);
    Free(m_contactBuffer, m_contactCapacity);
    Free(m_bodyContactBuffer, m_bodyContactCapacity);
}

// Copies raw bytes, so T must be trivially copyable. Entries past oldCapacity are left
// uninitialised for the caller to fill, and a null old pointer makes this a plain allocation.
template <typename T>
T* b2ParticleSystem::Reallocate(T* old, int32_t oldCapacity, int32_t newCapacity)
{
    T* p = static_cast<T*>(m_world->m_blockAllocator.Allocate(newCapacity * static_cast<int32_t>(sizeof(T))));
    if (old)
    {
        std::memcpy(static_cast<void*>(p), old, static_cast<size_t>(oldCapacity) * sizeof(T));
        Free(old, oldCapacity);
    }
    return p;
}

template <typename T>
void b2ParticleSystem::Free(T* p, int32_t capacity)
{
    if (p)
        m_world->m_blockAllocator.Free(p, capacity * static_cast<int32_t>(sizeof(T)));
}

// Grows all per-particle buffers together, or returns false with nothing changed when the limit is
// passed. Doubling is enough only because callers ask for one more than the current count. With
// maxCount 300 the capacity goes 0, 256, 300, and a request for 301 fails.
bool b2ParticleSystem::EnsureCapacity(int32_t wanted)
{
    if (wanted <= m_capacity)
        return true;

    int32_t limit = kMaxParticleCount;
    if (m_def.maxCount > 0)
        limit = std::min(limit, m_def.maxCount);
    if (wanted > limit)
        return false;

    const int32_t capacity = std::min(limit, std::max(kMinBufferCapacity, 2 * m_capacity));
    m_flagsBuffer = Reallocate(m_flagsBuffer, m_capacity, capacity);
    m_positionBuffer = Reallocate(m_positionBuffer, m_capacity, capacity);
    m_prevPositionBuffer = Reallocate(m_prevPositionBuffer, m_capacity, capacity);
    m_velocityBuffer = Reallocate(m_velocityBuffer, m_capacity, capacity);
    // A missing force or colour buffer stays missing: allocating it here would leave it unzeroed,
    // and the code that creates it on demand would then take it as ready.
    if (m_forceBuffer)
        m_forceBuffer = Reallocate(m_forceBuffer, m_capacity, capacity);
    m_weightBuffer = Reallocate(m_weightBuffer, m_capacity, capacity);
    m_accumulationBuffer = Reallocate(m_accumulationBuffer, m_capacity, capacity);
    if (m_colorBuffer)
        m_colorBuffer = Reallocate(m_colorBuffer, m_capacity, capacity);
    m_userDataBuffer = Reallocate(m_userDataBuffer, m_capacity, capacity);
    m_proxyBuffer = Reallocate(m_proxyBuffer, m_capacity, capacity);
    // Set last, because each reallocation above needs the old capacity to copy and free its block.
    m_capacity = capacity;
    return true;
}

// Allocates the buffer on first use and clears it whole, so particles made earlier get a zero
// colour. Returns null while there is no particle storage.
b2ParticleColor* b2ParticleSystem::GetColorBuffer()
{
    if (!m_colorBuffer && m_capacity > 0)
    {
        m_colorBuffer = Reallocate<b2ParticleColor>(nullptr, 0, m_capacity);
        for (int32_t i = 0; i < m_capacity; ++i)
            m_colorBuffer[i] = b2ParticleColor();
    }
    return m_colorBuffer;
}

// Appends one particle and returns its index, or b2_invalidParticleIndex when the world is locked
// or the buffers cannot grow. Each slot is written in full because grown or reused storage holds
// old bytes.
int32_t b2ParticleSystem::CreateParticle(const b2ParticleDef& def)
{
    if (m_world->IsLocked() || !EnsureCapacity(m_count + 1))
        return b2_invalidParticleIndex;

    const int32_t index = m_count++;
    m_flagsBuffer[index] = def.flags;
    m_positionBuffer[index] = def.position;
    m_prevPositionBuffer[index] = def.position;
    m_velocityBuffer[index] = def.velocity;
    if (m_forceBuffer)
        m_forceBuffer[index].SetZero();
    m_weightBuffer[index] = b2Fixed();
    m_accumulationBuffer[index] = b2Fixed();
    if (m_colorBuffer || !def.color.IsZero())
        GetColorBuffer()[index] = def.color;
    m_userDataBuffer[index] = def.userData;
    // The tag is a placeholder; UpdateContacts computes the real one before it sorts.
    m_proxyBuffer[index] = b2ParticleProxy{index, 0};
    m_allParticleFlags |= def.flags;
    return index;
}

// Only marks the particle. It keeps its index and data until the next Solve, so this does not
// shift other indices, and an index out of range is ignored.
void b2ParticleSystem::DestroyParticle(int32_t index, bool callDestructionListener)
{
    if (index < 0 || index >= m_count)
        return;
    uint32_t flags = b2_zombieParticle;
    if (callDestructionListener)
        flags |= b2_destructionListenerParticle;
    SetParticleFlags(index, m_flagsBuffer[index] | flags);
}

// m_allParticleFlags is the OR of all particles' flags. Added bits can be merged at once, but a
// removed bit may still be held by another particle, so Solve rebuilds the OR from scratch.
void b2ParticleSystem::SetParticleFlags(int32_t index, uint32_t flags)
{
    if (index < 0 || index >= m_count)
        return;
    if (m_flagsBuffer[index] & ~flags)
        m_needsUpdateAllParticleFlags = true;  // a bit may have gone from the OR
    m_allParticleFlags |= flags;
    m_flagsBuffer[index] = flags;
}

// Adds to a per-particle sum that ApplyForces consumes. The buffer is created zeroed on the first
// force, and m_hasForce lets Solve skip that stage when nothing was applied.
void b2ParticleSystem::ParticleApplyForce(int32_t index, const b2Vec2& force)
{
    if (index < 0 || index >= m_count)
        return;
    if (!m_forceBuffer)
    {
        m_forceBuffer = Reallocate<b2Vec2>(nullptr, 0, m_capacity);
        for (int32_t i = 0; i < m_capacity; ++i)
            m_forceBuffer[i].SetZero();
    }
    m_forceBuffer[index] += force;
    m_hasForce = true;
}

// Density times the square of 0.75 diameters, the factor formed exactly as raw × 3 / 4. A diameter
// of 1 and density of 1 give 0.5625.
b2Fixed b2ParticleSystem::GetParticleMass() const
{
    const b2Fixed stride =
        b2Fixed::fromRaw(static_cast<int32_t>(static_cast<uint32_t>(m_particleDiameter.raw()) * 3u) >> 2);
    return (m_def.density * stride) * stride;
}

// Built from the cached reciprocals instead of dividing by GetParticleMass, so the two are inverse
// only up to rounding. A diameter of 1 and density of 1 give about 1.778.
b2Fixed b2ParticleSystem::GetParticleInvMass() const
{
    const b2Fixed s = m_inverseDiameter * kInvStrideFactor;
    return s * (m_inverseDensity * s);
}

void b2ParticleSystem::Solve(const b2TimeStep& step)
{
    if (m_count == 0)
        return;

    // Removal runs ahead of the flag rebuild, which it requests, and ahead of the pause check, so
    // a paused system still sheds its marked particles.
    if (m_allParticleFlags & b2_zombieParticle)
        RemoveZombies();
    if (m_needsUpdateAllParticleFlags)
    {
        m_allParticleFlags = 0;
        for (int32_t i = 0; i < m_count; ++i)
            m_allParticleFlags |= m_flagsBuffer[i];
        m_needsUpdateAllParticleFlags = false;
    }
    if (m_needsUpdateAllGroupFlags)
    {
        m_allGroupFlags = 0;  // no groups in this build
        m_needsUpdateAllGroupFlags = false;
    }

    if (m_paused)
        return;

    for (m_iterationIndex = 0; m_iterationIndex < step.particleIterations; ++m_iterationIndex)
    {
        ++m_timestamp;
        b2TimeStep subStep = step;
        const b2Fixed iterations = b2Fixed::fromInt(step.particleIterations);
        // The substeps together cover the whole step: 1/60 s with two iterations becomes dt =
        // 1/120 and inv_dt = 120.
        subStep.dt = step.dt / iterations;
        subStep.inv_dt = step.inv_dt * iterations;

        UpdateContacts();
        UpdateBodyContacts();
        ComputeWeights();

        if (m_hasForce)
            ApplyForces(subStep);

        SolveGravity(subStep);
        SolvePressure(subStep);
        SolveDamping(subStep);

        LimitVelocity(subStep);

        // Collision follows the speed limit and has the last word on moving particles' velocities.
        // Walls are stopped after it, because a collision may have given them a velocity.
        SolveCollision(subStep);
        if (m_allParticleFlags & b2_wallParticle)
            SolveWall();

        Integrate(subStep);
    }
}

// Closes the gaps left by marked particles, keeping the survivors' order. newIndices maps old to
// new: with 1 and 3 of five particles marked it is 0, -1, 1, -1, 2, so contact (2, 4) becomes (1,
// 2) and contact (0, 1) is dropped.
void b2ParticleSystem::RemoveZombies()
{
    b2DestructionListener* listener = m_world->m_destructionListener;
    int32_t* newIndices =
        static_cast<int32_t*>(m_world->m_stackAllocator.Allocate(m_count * static_cast<int32_t>(sizeof(int32_t))));

    int32_t newCount = 0;
    for (int32_t i = 0; i < m_count; ++i)
    {
        const uint32_t flags = m_flagsBuffer[i];
        if (flags & b2_zombieParticle)
        {
            // The listener gets the old index. That slot is still intact, since compaction has so
            // far written only to slots below i.
            if (listener && (flags & b2_destructionListenerParticle))
                listener->SayGoodbye(this, i);
            newIndices[i] = b2_invalidParticleIndex;
            continue;
        }
        newIndices[i] = newCount;
        if (i != newCount)
        {
            m_flagsBuffer[newCount] = flags;
            m_positionBuffer[newCount] = m_positionBuffer[i];
            m_prevPositionBuffer[newCount] = m_prevPositionBuffer[i];
            m_velocityBuffer[newCount] = m_velocityBuffer[i];
            if (m_forceBuffer)
                m_forceBuffer[newCount] = m_forceBuffer[i];
            m_weightBuffer[newCount] = m_weightBuffer[i];
            m_accumulationBuffer[newCount] = m_accumulationBuffer[i];
            if (m_colorBuffer)
                m_colorBuffer[newCount] = m_colorBuffer[i];
            m_userDataBuffer[newCount] = m_userDataBuffer[i];
        }
        ++newCount;
    }

    // Survivors keep their sorted proxy order and their contacts.
    int32_t proxyCount = 0;
    // New indices rise with the old ones, so remapping leaves the order by tag and then index as
    // it was.
    for (int32_t i = 0; i < m_count; ++i)
    {
        const int32_t index = newIndices[m_proxyBuffer[i].index];
        if (index != b2_invalidParticleIndex)
            m_proxyBuffer[proxyCount++] = b2ParticleProxy{index, m_proxyBuffer[i].tag};
    }
    int32_t contactCount = 0;
    // Contacts are remapped and not just cleared because a paused system does not rebuild them,
    // and stale indices would then stay readable.
    for (int32_t i = 0; i < m_contactCount; ++i)
    {
        b2ParticleContact c = m_contactBuffer[i];
        c.indexA = newIndices[c.indexA];
        c.indexB = newIndices[c.indexB];
        if (c.indexA != b2_invalidParticleIndex && c.indexB != b2_invalidParticleIndex)
            m_contactBuffer[contactCount++] = c;
    }
    m_contactCount = contactCount;
    int32_t bodyContactCount = 0;
    for (int32_t i = 0; i < m_bodyContactCount; ++i)
    {
        b2ParticleBodyContact c = m_bodyContactBuffer[i];
        c.index = newIndices[c.index];
        if (c.index != b2_invalidParticleIndex)
            m_bodyContactBuffer[bodyContactCount++] = c;
    }
    m_bodyContactCount = bodyContactCount;

    m_world->m_stackAllocator.Free(newIndices);
    m_count = newCount;
    m_allParticleFlags &= ~static_cast<uint32_t>(b2_zombieParticle);
    m_needsUpdateAllParticleFlags = true;
}

// Finds touching pairs by sorting proxies by tag. Each proxy looks only forward, along its own row
// and into the next, so a pair is found from one side and not twice.
void b2ParticleSystem::UpdateContacts()
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        b2ParticleProxy& proxy = m_proxyBuffer[i];
        proxy.tag = ComputeTag(m_inverseDiameter, m_positionBuffer[proxy.index]);
    }
    std::sort(m_proxyBuffer, m_proxyBuffer + m_count, ProxyLess);

    m_contactCount = 0;
    const b2ParticleProxy* end = m_proxyBuffer + m_count;
    for (const b2ParticleProxy* a = m_proxyBuffer; a < end; ++a)
    {
        // Same row: up to one diameter to the right.
        const uint32_t rightTag = a->tag + 256u;
        const b2ParticleProxy* b = a + 1;
        for (; b < end && b->tag <= rightTag; ++b)
            AddContact(a->index, b->index);

        // Next row: one diameter either side.
        const uint32_t bottomLeftTag = a->tag + 0xFFF00u;
        const uint32_t bottomRightTag = a->tag + 0x100100u;
        // The search starts where the row scan ended, as the next row's tags lie further on. The
        // window is one row (0x100000) minus and plus 256, one diameter to each side.
        b = std::lower_bound(b, end, bottomLeftTag,
                             [](const b2ParticleProxy& p, uint32_t tag) { return p.tag < tag; });
        for (; b < end && b->tag <= bottomRightTag; ++b)
            AddContact(a->index, b->index);
    }
}

// Tags only narrow the candidates, so the true distance decides here. A pair exactly one diameter
// apart is not in contact.
void b2ParticleSystem::AddContact(int32_t a, int32_t b)
{
    const b2Vec2 d = m_positionBuffer[b] - m_positionBuffer[a];
    // Far components could wrap their squares into range; they never touch.
    if (b2Abs(d.x) >= m_particleDiameter || b2Abs(d.y) >= m_particleDiameter)
        return;
    const b2Fixed distSq = d.x * d.x + d.y * d.y;
    if (distSq >= m_squaredDiameter)
        return;

    if (m_contactCount == m_contactCapacity)
    {
        if (m_contactCapacity >= kMaxContactCount)
            return;
        const int32_t capacity = std::min(kMaxContactCount, std::max(kMinBufferCapacity, 2 * m_contactCapacity));
        m_contactBuffer = Reallocate(m_contactBuffer, m_contactCapacity, capacity);
        m_contactCapacity = capacity;
    }

    const b2Fixed invDist = b2Sqrt(distSq).reciprocal();
    b2ParticleContact& c = m_contactBuffer[m_contactCount++];
    c.indexA = a;
    c.indexB = b;
    c.flags = m_flagsBuffer[a] | m_flagsBuffer[b];
    // invDist × distSq is the distance, so weight falls from near 1 for almost coincident
    // particles to 0 at one diameter: a gap of a quarter diameter gives 0.75. The normal points
    // from A to B.
    c.weight = b2_fixedOne - (invDist * distSq) * m_inverseDiameter;
    c.normal = b2Vec2(d.x * invDist, d.y * invDist);
}

// With a step, the bounds also take in where each particle would end up at its present velocity;
// with null they cover positions only. Without particles lower stays above upper, an inverted box.
void b2ParticleSystem::ComputeParticleBounds(b2Vec2* lower, b2Vec2* upper, const b2TimeStep* step) const
{
    *lower = b2Vec2(b2_maxFloat, b2_maxFloat);
    *upper = b2Vec2(-b2_maxFloat, -b2_maxFloat);
    for (int32_t i = 0; i < m_count; ++i)
    {
        const b2Vec2 p = m_positionBuffer[i];
        *lower = b2Min(*lower, p);
        *upper = b2Max(*upper, p);
        if (step)
        {
            const b2Vec2 q = p + step->dt * m_velocityBuffer[i];
            *lower = b2Min(*lower, q);
            *upper = b2Max(*upper, q);
        }
    }
}

// Records particles closer than one diameter to a fixture. The query box and each child's box are
// widened by a diameter, since a particle can be in contact while outside the shape's own box.
void b2ParticleSystem::UpdateBodyContacts()
{
    m_bodyContactCount = 0;

    b2AABB aabb;
    ComputeParticleBounds(&aabb.lowerBound, &aabb.upperBound, nullptr);
    const b2Vec2 margin(m_particleDiameter, m_particleDiameter);
    aabb.lowerBound -= margin;
    aabb.upperBound += margin;

    const b2Fixed invMassParticle = GetParticleInvMass();
    QueryFixtureChildren(m_world, aabb, [&](b2Fixture* fixture, int32_t childIndex) {
        b2Body* body = fixture->GetBody();
        const b2Transform& xf = body->GetTransform();
        b2AABB box;
        fixture->GetShape()->ComputeAABB(&box, xf, childIndex);
        box.lowerBound -= margin;
        box.upperBound += margin;
        const b2Vec2 bodyCenter = body->GetWorldCenter();
        const b2Fixed invBodyMass = body->m_invMass;
        const b2Fixed invBodyI = body->m_invI;

        for (int32_t a = 0; a < m_count; ++a)
        {
            const b2Vec2 ap = m_positionBuffer[a];
            if (!Inside(box, ap))
                continue;
            b2Fixed d;
            b2Vec2 n;
            fixture->GetShape()->ComputeDistance(xf, ap, &d, &n, childIndex);
            if (d >= m_particleDiameter)
                continue;

            if (m_bodyContactCount == m_bodyContactCapacity)
            {
                if (m_bodyContactCapacity >= kMaxBodyContactCount)
                    return;
                const int32_t capacity =
                    std::min(kMaxBodyContactCount, std::max(kMinBufferCapacity, 2 * m_bodyContactCapacity));
                m_bodyContactBuffer = Reallocate(m_bodyContactBuffer, m_bodyContactCapacity, capacity);
                m_bodyContactCapacity = capacity;
            }

            // A wall particle counts as immovable, with inverse mass 0, so the contact mass comes
            // from the body alone.
            const b2Fixed invAm = (m_flagsBuffer[a] & b2_wallParticle) ? b2Fixed() : invMassParticle;
            const b2Fixed rpn = b2Cross(ap - bodyCenter, n);
            // Inverse mass felt along the normal, including how easily the body turns when pushed
            // at this point. It is 0 when neither side can move, and the mass is then stored as 0
            // to avoid dividing.
            const b2Fixed invM = invAm + invBodyMass + (invBodyI * rpn) * rpn;

            b2ParticleBodyContact& c = m_bodyContactBuffer[m_bodyContactCount++];
            c.index = a;
            c.body = body;
            c.fixture = fixture;
            // Distance 0 gives weight 1 and a full diameter gives 0; a negative distance gives
            // more than 1.
            c.weight = b2_fixedOne - d * m_inverseDiameter;
            c.normal = -n;  // pushes the particle out
            c.mass = invM > b2Fixed() ? invM.reciprocal() : b2Fixed();
        }
    });
}

// A particle's weight is the sum over its contacts, a measure of how crowded it is. Fixture
// contacts count as well, so fluid also builds up pressure against a surface.
void b2ParticleSystem::ComputeWeights()
{
    for (int32_t i = 0; i < m_count; ++i)
        m_weightBuffer[i] = b2Fixed();
    for (int32_t k = 0; k < m_bodyContactCount; ++k)
        m_weightBuffer[m_bodyContactBuffer[k].index] += m_bodyContactBuffer[k].weight;
    for (int32_t k = 0; k < m_contactCount; ++k)
    {
        const b2ParticleContact& c = m_contactBuffer[k];
        m_weightBuffer[c.indexA] += c.weight;
        m_weightBuffer[c.indexB] += c.weight;
    }
}

// Turns the summed forces into velocity and clears them, so a force acts for one substep.
// m_hasForce is only set once the buffer exists, which makes the access below valid.
void b2ParticleSystem::ApplyForces(const b2TimeStep& step)
{
    const b2Fixed scale = step.dt * GetParticleInvMass();
    for (int32_t i = 0; i < m_count; ++i)
    {
        m_velocityBuffer[i] += scale * m_forceBuffer[i];
        m_forceBuffer[i].SetZero();
    }
    m_hasForce = false;
}

void b2ParticleSystem::SolveGravity(const b2TimeStep& step)
{
    const b2Vec2 gravity = (step.dt * m_def.gravityScale) * m_world->GetGravity();
    for (int32_t i = 0; i < m_count; ++i)
        m_velocityBuffer[i] += gravity;
}

// Turns crowding into pressure per particle, then pushes the two sides of each contact apart in
// proportion to pressure and contact weight. The first loop must finish before the others, as a
// pair needs the pressure of both members.
void b2ParticleSystem::SolvePressure(const b2TimeStep& step)
{
    // The critical velocity is one diameter per substep. Diameter 0.1 at inv_dt 60 gives 6, and
    // with density 1 a critical pressure of 36, which caps particle pressure at a quarter of that,
    // 9.
    const b2Fixed criticalVelocity = m_particleDiameter * step.inv_dt;
    const b2Fixed criticalPressure = m_def.density * (criticalVelocity * criticalVelocity);
    const b2Fixed pressurePerWeight = m_def.pressureStrength * criticalPressure;
    const b2Fixed maxPressure = b2Fixed::fromRaw(criticalPressure.raw() >> 2);

    for (int32_t i = 0; i < m_count; ++i)
    {
        // Weight up to 1 makes no pressure, so loosely packed particles do not repel. With a
        // strength of 0.05 and a critical pressure of 36, weight 1.5 gives 0.5 × 1.8 = 0.9.
        const b2Fixed excess = b2Max(b2Fixed(), m_weightBuffer[i] - b2_fixedOne);
        b2Fixed h = b2Min(excess * pressurePerWeight, maxPressure);
        if (m_flagsBuffer[i] & (b2_powderParticle | b2_tensileParticle))
            h = b2Fixed();
        m_accumulationBuffer[i] = h;
    }

    const b2Fixed velocityPerPressure = step.dt / (m_def.density * m_particleDiameter);
    const b2Fixed invMass = GetParticleInvMass();

    for (int32_t k = 0; k < m_bodyContactCount; ++k)
    {
        const b2ParticleBodyContact& c = m_bodyContactBuffer[k];
        const int32_t a = c.index;
        const b2Vec2 p = m_positionBuffer[a];
        // A body has no pressure of its own, so the contact weight supplies its share; even a lone
        // particle is pushed off a surface.
        const b2Fixed h = m_accumulationBuffer[a] + pressurePerWeight * c.weight;
        const b2Vec2 f = (((velocityPerPressure * c.weight) * c.mass) * h) * c.normal;
        // The normal points from particle to body, so subtracting moves the particle away while
        // the body takes the same impulse the other way, and is woken by it.
        m_velocityBuffer[a] -= invMass * f;
        c.body->ApplyLinearImpulse(f, p, true);
    }

    for (int32_t k = 0; k < m_contactCount; ++k)
    {
        const b2ParticleContact& c = m_contactBuffer[k];
        const b2Fixed h = m_accumulationBuffer[c.indexA] + m_accumulationBuffer[c.indexB];
        const b2Vec2 f = ((velocityPerPressure * c.weight) * h) * c.normal;
        m_velocityBuffer[c.indexA] -= f;
        m_velocityBuffer[c.indexB] += f;
    }
}

// Slows particles that approach each other or a body, along the normal only. Separating pairs have
// vn of 0 or more and are left alone, so damping does not hold the fluid together.
void b2ParticleSystem::SolveDamping(const b2TimeStep& step)
{
    const b2Fixed linearDamping = m_def.dampingStrength;
    const b2Fixed quadraticDamping = (m_particleDiameter * step.inv_dt).reciprocal();
    const b2Fixed invMass = GetParticleInvMass();

    for (int32_t k = 0; k < m_bodyContactCount; ++k)
    {
        const b2ParticleBodyContact& c = m_bodyContactBuffer[k];
        const int32_t a = c.index;
        const b2Vec2 p = m_positionBuffer[a];
        const b2Vec2 v = c.body->GetLinearVelocityFromWorldPoint(p) - m_velocityBuffer[a];
        const b2Fixed vn = b2Dot(v, c.normal);
        if (vn < b2Fixed())
        {
            // The damping rate is the linear term or a term growing with closing speed, whichever
            // is larger. Only the second is capped at one half, reached when vn is half a diameter
            // per substep.
            const b2Fixed damping = b2Max(linearDamping * c.weight, b2Min((-quadraticDamping) * vn, kHalf));
            const b2Vec2 f = ((damping * c.mass) * vn) * c.normal;
            m_velocityBuffer[a] += invMass * f;
            c.body->ApplyLinearImpulse(-f, p, true);
        }
    }

    for (int32_t k = 0; k < m_contactCount; ++k)
    {
        const b2ParticleContact& c = m_contactBuffer[k];
        const b2Vec2 v = m_velocityBuffer[c.indexB] - m_velocityBuffer[c.indexA];
        const b2Fixed vn = b2Dot(v, c.normal);
        if (vn < b2Fixed())
        {
            // Both particles change by damping × vn, so the closing speed shrinks to 1 - 2 ×
            // damping of itself. A rate of 0.3 leaves 40 percent, and one half stops the approach
            // without reversing it.
            const b2Fixed damping = b2Max(linearDamping * c.weight, b2Min((-quadraticDamping) * vn, kHalf));
            const b2Vec2 f = (damping * vn) * c.normal;
            m_velocityBuffer[c.indexA] += f;
            m_velocityBuffer[c.indexB] -= f;
        }
    }
}

// Caps speed at one diameter per substep, so that particles do not jump past neighbours between
// two contact searches.
void b2ParticleSystem::LimitVelocity(const b2TimeStep& step)
{
    const b2Fixed maxSpeed = m_particleDiameter * step.inv_dt;
    const b2Fixed maxSpeedSq = maxSpeed * maxSpeed;
    for (int32_t i = 0; i < m_count; ++i)
    {
        b2Vec2& v = m_velocityBuffer[i];
        const b2Fixed speedSq = v.x * v.x + v.y * v.y;
        // Scaling both components keeps the direction. With a limit of 30, (30, 40) has squared
        // speed 2500, the factor is sqrt(900 / 2500) = 0.6 and the result is (18, 24).
        if (speedSq > maxSpeedSq)
            v = b2Sqrt(maxSpeedSq / speedSq) * v;
    }
}

// Casts each particle's path for this substep against nearby shapes and, on a hit, changes its
// velocity so that Integrate stops it at the surface. Velocities are read afresh per fixture, so a
// later fixture sees the result of an earlier hit.
void b2ParticleSystem::SolveCollision(const b2TimeStep& step)
{
    b2AABB aabb;
    ComputeParticleBounds(&aabb.lowerBound, &aabb.upperBound, &step);
    const b2Fixed particleMass = GetParticleMass();

    QueryFixtureChildren(m_world, aabb, [&](b2Fixture* fixture, int32_t childIndex) {
        b2Body* body = fixture->GetBody();
        const b2Transform& xf = body->GetTransform();
        b2AABB box;
        fixture->GetShape()->ComputeAABB(&box, xf, childIndex);

        for (int32_t a = 0; a < m_count; ++a)
        {
            const b2Vec2 ap = m_positionBuffer[a];
            const b2Vec2 av = m_velocityBuffer[a];
            b2RayCastInput input;
            // Start where the particle would be had it ridden along with the
            // body's last move (into the body's frame through the old
            // transform, out through the new one), so a moving fixture sweeps
            // it along instead of passing through it.
            input.p1 = b2Mul(xf, b2MulT(body->m_xf0, ap));
            input.p2 = ap + step.dt * av;
            input.maxFraction = b2_fixedOne;

            b2AABB path;
            path.lowerBound = b2Min(input.p1, input.p2);
            path.upperBound = b2Max(input.p1, input.p2);
            if (!b2TestOverlap(path, box))
                continue;

            b2RayCastOutput output;
            if (!fixture->GetShape()->RayCast(&output, input, xf, childIndex))
                continue;

            const b2Fixed t = output.fraction;
            // The hit point is moved off the surface by b2_linearSlop along the normal, so the
            // next cast does not start on the boundary.
            const b2Vec2 p = (b2_fixedOne - t) * input.p1 + t * input.p2 + b2_linearSlop * output.normal;
            // Measured from the real position ap and not from p1, because Integrate starts at ap.
            // With ap.x = 0, speed 6, dt = 1/60 and a resting wall at 0.05, the ray ends at 0.1, t
            // is 0.5 and the new speed is just under 3.
            const b2Vec2 v = step.inv_dt * (p - ap);
            m_velocityBuffer[a] = v;
            // The momentum taken from the particle goes to the body at the contact point.
            body->ApplyLinearImpulse(particleMass * (av - v), p, true);
        }
    });
}

// Wall particles take part in contacts like others and pick up velocity there; clearing it just
// before Integrate is what keeps them in place.
void b2ParticleSystem::SolveWall()
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        if (m_flagsBuffer[i] & b2_wallParticle)
            m_velocityBuffer[i].SetZero();
    }
}

// Moves positions with the final velocities of the substep and keeps the position from before the
// move. Contacts describe the old positions from here until the next UpdateContacts.
void b2ParticleSystem::Integrate(const b2TimeStep& step)
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        m_prevPositionBuffer[i] = m_positionBuffer[i];
        m_positionBuffer[i] += step.dt * m_velocityBuffer[i];
    }
}

// Reports particles hit by the segment, solving |p + t × v| = radius for each as a quadratic in t.
// Particles come in proxy order, not by distance, so a caller wanting the nearest must return the
// reported fraction to shorten the ray.
void b2ParticleSystem::RayCast(b2RayCastCallback* callback, const b2Vec2& point1, const b2Vec2& point2) const
{
    if (m_count == 0)
        return;

    const b2Fixed radius = GetRadius();
    const b2Fixed radiusSq = radius * radius;
    const b2Vec2 v = point2 - point1;
    const b2Fixed vv = b2Dot(v, v);
    // A ray without length would divide by zero and report every particle
    // the segment's line could touch at fraction 0.
    if (vv <= b2Fixed())
        return;
    b2Fixed fraction = b2_fixedOne;

    for (int32_t k = 0; k < m_count; ++k)
    {
        const int32_t i = m_proxyBuffer[k].index;
        const b2Vec2 p = point1 - m_positionBuffer[i];
        const b2Fixed pv = b2Dot(p, v);
        const b2Fixed q = b2Dot(p, p) - radiusSq;
        // For a ray from (0, 0) to (4, 0) and a particle of radius 0.5 at (2, 0), pv is -8, vv 16
        // and q 3.75, so the determinant is 64 - 60 = 4 and t = (8 - 2) / 16 = 0.375, which is x =
        // 1.5. A negative determinant means the line misses the circle.
        const b2Fixed determinant = pv * pv - vv * q;
        if (determinant < b2Fixed())
            continue;

        const b2Fixed root = b2Sqrt(determinant);
        b2Fixed t = ((-pv) - root) / vv;
        if (t > fraction)
            continue;
        // The entry point lies behind the start, so the ray begins inside the circle or beyond it.
        // The exit point is tried instead, and it is negative too when the circle is wholly
        // behind.
        if (t < b2Fixed())
        {
            t = ((-pv) + root) / vv;
            if (t < b2Fixed() || t > fraction)
                continue;
        }

        b2Vec2 n = p + t * v;
        n.Normalize();
        const b2Fixed reported = callback->ReportParticle(this, i, point1 + t * v, n, t);
        // The callback's result can only shorten the ray: 1 keeps it, t clips it to this hit, and
        // 0 or a negative value ends the cast.
        fraction = b2Min(fraction, reported);
        if (fraction <= b2Fixed())
            break;
    }
}
