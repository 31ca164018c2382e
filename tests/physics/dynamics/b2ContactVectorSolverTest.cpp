// The contact solver on the vector units must give the bits of the scalar
// loop: the lane arithmetic against the b2Fixed rules, the level schedule,
// random constraint sets with wrapping values, and whole scenes played with
// the switch on and off, compared after every step.

#include "physics/common/b2StackAllocator.h"
#include "physics/common/b2VectorUnits.h"
#include "physics/dynamics/contacts/b2ContactSolver.h"
#include "physics/dynamics/contacts/b2ContactVectorSolver.h"
#include "physics/common/b2FixedLanes.h"
#include "support/physics/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using physics_test::addBox;
using physics_test::addCircle;
using physics_test::addGround;
using physics_test::createBody;
using physics_test::Digest;
using physics_test::fx;
using physics_test::kMax;
using physics_test::kMin;
using physics_test::Rng;
using physics_test::vec;

namespace
{

// Turns the vector units on or off for one scope.
class VectorUnitsScope
{
public:
    explicit VectorUnitsScope(bool on) : m_was(b2VectorUnitsEnabled()) { b2SetVectorUnitsEnabled(on); }
    ~VectorUnitsScope() { b2SetVectorUnitsEnabled(m_was); }

private:
    bool m_was;
};

// A solver over the test's own constraints and velocities, which hands its
// own (empty) constraint array back before it goes.
class BorrowedSolver
{
public:
    BorrowedSolver(b2StackAllocator& allocator, std::vector<b2ContactVelocityConstraint>& constraints,
                   std::vector<b2Velocity>& velocities)
        : m_solver(makeDef(allocator, velocities))
    {
        m_own = m_solver.m_velocityConstraints;
        m_solver.m_velocityConstraints = constraints.data();
        m_solver.m_count = static_cast<int32_t>(constraints.size());
    }
    ~BorrowedSolver()
    {
        m_solver.m_velocityConstraints = m_own;
        m_solver.m_count = 0;
    }
    BorrowedSolver(const BorrowedSolver&) = delete;
    BorrowedSolver& operator=(const BorrowedSolver&) = delete;
    b2ContactSolver* operator->() { return &m_solver; }

private:
    b2ContactSolverDef* makeDef(b2StackAllocator& allocator, std::vector<b2Velocity>& velocities)
    {
        m_def = b2ContactSolverDef{};
        m_def.count = 0;
        m_def.velocities = velocities.data();
        m_def.allocator = &allocator;
        return &m_def;
    }
    b2ContactSolverDef m_def{};
    b2ContactSolver m_solver;
    b2ContactVelocityConstraint* m_own = nullptr;
};

#if defined(__x86_64__)

struct LaneResults
{
    int32_t mul[4], add[4], sub[4], neg[4], min[4], max[4], clamp[4], nonNegative[4], select[4];
};

__attribute__((target("avx2"))) LaneResults runLanes(const int32_t* a, const int32_t* b)
{
    namespace L = b2FixedLanes;
    const __m256i va = L::load(a);
    const __m256i vb = L::load(b);
    LaneResults r;
    L::store(r.mul, L::mul(va, vb));
    L::store(r.add, L::add(va, vb));
    L::store(r.sub, L::sub(va, vb));
    L::store(r.neg, L::neg(va));
    L::store(r.min, L::min(va, vb));
    L::store(r.max, L::max(va, vb));
    L::store(r.clamp, L::max(L::neg(vb), L::min(va, vb)));
    L::store(r.nonNegative, L::nonNegative(va));
    L::store(r.select, L::select(L::nonNegative(va), va, vb));
    return r;
}

#endif

TEST(ContactVectorSolver, LaneArithmeticMatchesFixedRules)
{
#if defined(__x86_64__)
    if (!b2VectorUnitsAvailable())
        GTEST_SKIP() << "no AVX2";
    // Zero, ±1 ulp, ±1.0, both extremes, values whose products wrap or
    // floor negative, and a fraction just under 1.
    const int32_t edges[] = {0,         1,           -1,          65536,      -65536,    kMax,      kMin,
                             kMin + 1,  0x7FFF0000,  -0x7FFF0000, 0xFFFF,     -0xFFFF,   3,         -3,
                             123456789, -987654321,  0x10001,     -0x10001,   46341 << 8, 0x40000000, -0x40000000};
    const int32_t n = static_cast<int32_t>(sizeof(edges) / sizeof(edges[0]));
    for (int32_t i = 0; i < n; ++i)
    {
        for (int32_t j = 0; j < n; j += 4)
        {
            int32_t a[4], b[4];
            for (int32_t lane = 0; lane < 4; ++lane)
            {
                a[lane] = edges[(i + lane) % n];
                b[lane] = edges[(j + lane) % n];
            }
            const LaneResults r = runLanes(a, b);
            for (int32_t lane = 0; lane < 4; ++lane)
            {
                const b2Fixed fa = b2Fixed::fromRaw(a[lane]);
                const b2Fixed fb = b2Fixed::fromRaw(b[lane]);
                SCOPED_TRACE(::testing::Message() << a[lane] << " , " << b[lane]);
                EXPECT_EQ(r.mul[lane], (fa * fb).raw());
                EXPECT_EQ(r.add[lane], (fa + fb).raw());
                EXPECT_EQ(r.sub[lane], (fa - fb).raw());
                EXPECT_EQ(r.neg[lane], (-fa).raw());
                EXPECT_EQ(r.min[lane], b2Min(fa, fb).raw());
                EXPECT_EQ(r.max[lane], b2Max(fa, fb).raw());
                EXPECT_EQ(r.clamp[lane], b2Clamp(fa, -fb, fb).raw());
                EXPECT_EQ(r.nonNegative[lane], fa >= b2_fixedZero ? -1 : 0);
                EXPECT_EQ(r.select[lane], fa >= b2_fixedZero ? b[lane] : a[lane]);
            }
        }
    }
#else
    GTEST_SKIP() << "scalar build";
#endif
}

// A hand-made constraint between two island indices; a side listed in
// `still` gets no inverse mass or inertia.
b2ContactVelocityConstraint makeConstraint(int32_t a, int32_t b, int32_t pointCount, bool stillA = false,
                                           bool stillB = false)
{
    b2ContactVelocityConstraint vc{};
    vc.indexA = a;
    vc.indexB = b;
    vc.pointCount = pointCount;
    vc.invMassA = stillA ? b2_fixedZero : b2_fixedOne;
    vc.invIA = stillA ? b2_fixedZero : b2_fixedOne;
    vc.invMassB = stillB ? b2_fixedZero : b2_fixedOne;
    vc.invIB = stillB ? b2_fixedZero : b2_fixedOne;
    return vc;
}

struct ScheduleCase
{
    const char* name;
    std::vector<b2ContactVelocityConstraint> constraints;
    int32_t levels;
    int32_t groups;
    int32_t steps;
};

TEST(ContactVectorSolver, ScheduleLevelsFollowMovingBodiesOnly)
{
    if (!b2VectorUnitsAvailable())
        GTEST_SKIP() << "no vector units";
    VectorUnitsScope on(true);

    std::vector<b2ContactVelocityConstraint> onGround, chain, mixed, kinds;
    // Eight boxes on one static ground: the ground orders nothing.
    for (int32_t i = 0; i < 8; ++i)
        onGround.push_back(makeConstraint(8, i, 2, true, false));
    // A chain: every constraint waits for the one before.
    for (int32_t i = 0; i < 6; ++i)
        chain.push_back(makeConstraint(i, i + 1, 2));
    // (0,1) (2,3) (1,2) (4,5) (6,7): levels 1 1 2 1 1, the third alone.
    mixed = {makeConstraint(0, 1, 2), makeConstraint(2, 3, 2), makeConstraint(1, 2, 2), makeConstraint(4, 5, 2),
             makeConstraint(6, 7, 2)};
    // One level: three 2-point (a padded group), one 1-point (scalar), one
    // without points (scalar).
    kinds = {makeConstraint(0, 1, 2), makeConstraint(2, 3, 2), makeConstraint(4, 5, 2), makeConstraint(6, 7, 1),
             makeConstraint(8, 9, 0)};

    const ScheduleCase cases[] = {
        {"ground", onGround, 1, 2, 2},
        {"chain", chain, 6, 0, 6},
        {"mixed", mixed, 2, 1, 2},
        {"kinds", kinds, 1, 1, 3},
    };
    for (const ScheduleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<b2ContactVelocityConstraint> constraints = c.constraints;
        b2StackAllocator allocator;
        b2ContactVectorSolver* solver = b2ContactVectorSolver::Create(
            constraints.data(), static_cast<int32_t>(constraints.size()), &allocator);
        ASSERT_NE(solver, nullptr);
        EXPECT_EQ(solver->GetLevelCount(), c.levels);
        EXPECT_EQ(solver->GetGroupCount(), c.groups);
        EXPECT_EQ(solver->GetStepCount(), c.steps);
        b2ContactVectorSolver::Destroy(solver, &allocator);
        EXPECT_EQ(allocator.GetAllocation(), 0);
        EXPECT_EQ(allocator.GetEntryCount(), 0);
    }
}

// Raw values that reach the edges: small ones, any 32-bit value, and the
// extremes, so that products wrap and floor negative.
int32_t vectorTestValue(Rng& rng)
{
    static const int32_t extremes[] = {0, 1, -1, 65536, -65536, kMax, kMin, 0x7FFF0000};
    switch (rng.next() % 6)
    {
    case 0:
        return extremes[rng.next() % 8];
    case 1:
        return rng.nextInt();
    case 2:
        return rng.nextIn(1 << 24);
    default:
        return rng.nextIn(1 << 18);
    }
}

b2Fixed vectorTestFixed(Rng& rng)
{
    return b2Fixed::fromRaw(vectorTestValue(rng));
}

b2Vec2 vectorTestVec(Rng& rng)
{
    const b2Fixed x = vectorTestFixed(rng);
    return b2Vec2(x, vectorTestFixed(rng));
}

// Random constraints on 14 bodies, some without mass, some without inertia.
std::vector<b2ContactVelocityConstraint> randomConstraints(Rng& rng, int32_t count)
{
    constexpr int32_t kBodies = 14;
    b2Fixed invMass[kBodies], invI[kBodies];
    for (int32_t i = 0; i < kBodies; ++i)
    {
        const uint32_t kind = rng.next() % 5;
        invMass[i] = kind == 0 ? b2_fixedZero : vectorTestFixed(rng);
        invI[i] = kind <= 1 ? b2_fixedZero : vectorTestFixed(rng);
    }
    std::vector<b2ContactVelocityConstraint> constraints;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t a = static_cast<int32_t>(rng.next() % kBodies);
        const int32_t b = (a + 1 + static_cast<int32_t>(rng.next() % (kBodies - 1))) % kBodies;
        const uint32_t points = rng.next() % 8;
        b2ContactVelocityConstraint vc = makeConstraint(a, b, points == 0 ? 0 : points < 4 ? 1 : 2);
        vc.invMassA = invMass[a];
        vc.invIA = invI[a];
        vc.invMassB = invMass[b];
        vc.invIB = invI[b];
        vc.normal = vectorTestVec(rng);
        vc.friction = vectorTestFixed(rng);
        vc.restitution = vectorTestFixed(rng);
        vc.tangentSpeed = rng.next() % 3 == 0 ? vectorTestFixed(rng) : b2_fixedZero;
        vc.K.ex = vectorTestVec(rng);
        vc.K.ey = vectorTestVec(rng);
        vc.normalMass.ex = vectorTestVec(rng);
        vc.normalMass.ey = vectorTestVec(rng);
        vc.contactIndex = i;
        for (b2VelocityConstraintPoint& p : vc.points)
        {
            p.rA = vectorTestVec(rng);
            p.rB = vectorTestVec(rng);
            // Often no impulse kept, which the scalar routine skips.
            p.normalImpulse = rng.next() % 3 == 0 ? b2_fixedZero : vectorTestFixed(rng);
            p.tangentImpulse = rng.next() % 3 == 0 ? b2_fixedZero : vectorTestFixed(rng);
            p.normalMass = vectorTestFixed(rng);
            p.tangentMass = vectorTestFixed(rng);
            p.velocityBias = rng.next() % 2 == 0 ? b2_fixedZero : vectorTestFixed(rng);
        }
        constraints.push_back(vc);
    }
    return constraints;
}

enum class VectorPasses
{
    Off,
    On,
    // On, off, on: the vector solver takes up impulses the scalar pass moved.
    Alternating,
};

// Three passes of the solver over the constraints; the final velocities
// and impulses.
std::vector<int32_t> solveRandomSet(std::vector<b2ContactVelocityConstraint> constraints,
                                    std::vector<b2Velocity> velocities, VectorPasses passes)
{
    VectorUnitsScope scope(passes != VectorPasses::Off);
    b2StackAllocator allocator;
    {
        BorrowedSolver solver(allocator, constraints, velocities);
        for (int32_t i = 0; i < 3; ++i)
        {
            if (passes == VectorPasses::Alternating)
                b2SetVectorUnitsEnabled(i != 1);
            solver->SolveVelocityConstraints();
        }
        // The vector solver writes its impulses back when they are read.
        solver->SyncImpulses();
    }
    EXPECT_EQ(allocator.GetEntryCount(), 0);

    std::vector<int32_t> out;
    for (const b2Velocity& v : velocities)
    {
        out.push_back(v.v.x.raw());
        out.push_back(v.v.y.raw());
        out.push_back(v.w.raw());
    }
    for (const b2ContactVelocityConstraint& vc : constraints)
    {
        for (const b2VelocityConstraintPoint& p : vc.points)
        {
            out.push_back(p.normalImpulse.raw());
            out.push_back(p.tangentImpulse.raw());
        }
    }
    return out;
}

TEST(ContactVectorSolver, RandomConstraintSetsMatchScalarLoop)
{
    if (!b2VectorUnitsAvailable())
        GTEST_SKIP() << "no vector units";
    Rng rng(0x5eed13u);
    for (int32_t round = 0; round < 300; ++round)
    {
        // Enough constraints for the solver to take the vector units.
        const int32_t count = 32 + static_cast<int32_t>(rng.next() % 32);
        const std::vector<b2ContactVelocityConstraint> constraints = randomConstraints(rng, count);
        std::vector<b2Velocity> velocities(14);
        for (b2Velocity& v : velocities)
        {
            v.v = vectorTestVec(rng);
            v.w = vectorTestFixed(rng);
        }
        const std::vector<int32_t> scalar = solveRandomSet(constraints, velocities, VectorPasses::Off);
        ASSERT_EQ(solveRandomSet(constraints, velocities, VectorPasses::On), scalar) << "round " << round;
        ASSERT_EQ(solveRandomSet(constraints, velocities, VectorPasses::Alternating), scalar) << "round " << round;
    }
}

// Velocities and impulses, the whole state a velocity pass reads.
std::vector<int32_t> passState(const std::vector<b2ContactVelocityConstraint>& constraints,
                               const std::vector<b2Velocity>& velocities)
{
    std::vector<int32_t> out;
    for (const b2Velocity& v : velocities)
        out.insert(out.end(), {v.v.x.raw(), v.v.y.raw(), v.w.raw()});
    for (const b2ContactVelocityConstraint& vc : constraints)
    {
        for (const b2VelocityConstraintPoint& p : vc.points)
            out.insert(out.end(), {p.normalImpulse.raw(), p.tangentImpulse.raw()});
    }
    return out;
}

// Random constraints and velocities of one of three kinds: at rest with
// nothing to push (passes soon change nothing), without friction (only
// normal impulses change), or anything (everything keeps changing).
void makeReportSet(Rng& rng, int32_t kind, int32_t count, std::vector<b2ContactVelocityConstraint>* constraints,
                   std::vector<b2Velocity>* velocities)
{
    *constraints = randomConstraints(rng, count);
    velocities->assign(14, b2Velocity{});
    for (b2Velocity& v : *velocities)
    {
        v.v = kind == 0 ? b2Vec2() : vectorTestVec(rng);
        v.w = kind == 0 ? b2_fixedZero : vectorTestFixed(rng);
    }
    for (b2ContactVelocityConstraint& vc : *constraints)
    {
        if (kind == 0)
            vc.tangentSpeed = b2_fixedZero;
        if (kind == 1)
            vc.friction = b2_fixedZero;
        for (b2VelocityConstraintPoint& p : vc.points)
        {
            if (kind == 0)
            {
                p.velocityBias = b2_fixedZero;
                p.normalImpulse = b2Abs(p.normalImpulse);
            }
            if (kind == 1)
                p.tangentImpulse = b2_fixedZero;
        }
    }
}

// One round's set: on even rounds 1 to smallMax constraints, on odd rounds
// largeMin to 63; the kind changes every four rounds.
void makeRoundSet(Rng& rng, int32_t round, int32_t smallMax, int32_t largeMin,
                  std::vector<b2ContactVelocityConstraint>* constraints, std::vector<b2Velocity>* velocities)
{
    const int32_t count = round % 2 == 0 ? 1 + static_cast<int32_t>(rng.next() % smallMax)
                                         : largeMin + static_cast<int32_t>(rng.next() % (64 - largeMin));
    makeReportSet(rng, round / 4 % 3, count, constraints, velocities);
}

// A pass that says it changed nothing changed nothing, on either path: the
// island stops its passes on that report, so a wrong no would cut the solve
// short. Sets of one to three constraints, which always keep count, report
// exactly, each constraint's report on its own.
TEST(ContactVectorSolver, PassReportsWhetherItChangedAnything)
{
    Rng rng(0xc4a11eu);
    int32_t passes[2] = {0, 0};
    for (int32_t round = 0; round < 360; ++round)
    {
        std::vector<b2ContactVelocityConstraint> constraints;
        std::vector<b2Velocity> velocities;
        makeRoundSet(rng, round, 3, 4, &constraints, &velocities);
        const int32_t count = static_cast<int32_t>(constraints.size());

        VectorUnitsScope scope(round / 2 % 2 == 0 && b2VectorUnitsAvailable());
        b2StackAllocator allocator;
        BorrowedSolver solver(allocator, constraints, velocities);
        for (int32_t pass = 0; pass < 6; ++pass)
        {
            solver->SyncImpulses();
            const std::vector<int32_t> before = passState(constraints, velocities);
            const bool reported = solver->SolveVelocityConstraints();
            solver->SyncImpulses();
            const bool changed = passState(constraints, velocities) != before;
            if (count <= 3)
                ASSERT_EQ(reported, changed) << "round " << round << " pass " << pass;
            else
                ASSERT_TRUE(reported || !changed) << "round " << round << " pass " << pass;
            ++passes[changed ? 1 : 0];
        }
    }
    EXPECT_GT(passes[0], 100);
    EXPECT_GT(passes[1], 100);
}

// Passes in one call leave what as many calls leave, and stop only after a
// pass that changed nothing.
TEST(ContactVectorSolver, PassesInOneCallMatchCallsOneByOne)
{
    Rng rng(0x7a55e5u);
    int32_t stoppedEarly = 0;
    for (int32_t round = 0; round < 180; ++round)
    {
        std::vector<b2ContactVelocityConstraint> constraints;
        std::vector<b2Velocity> velocities;
        makeRoundSet(rng, round, 8, 9, &constraints, &velocities);
        const int32_t passes = 1 + static_cast<int32_t>(rng.next() % 10);
        VectorUnitsScope scope(round / 2 % 2 == 0 && b2VectorUnitsAvailable());

        std::vector<int32_t> results[2];
        int32_t run = 0;
        for (int32_t oneCall = 0; oneCall < 2; ++oneCall)
        {
            std::vector<b2ContactVelocityConstraint> own = constraints;
            std::vector<b2Velocity> v = velocities;
            b2StackAllocator allocator;
            BorrowedSolver solver(allocator, own, v);
            if (oneCall == 1)
            {
                run = solver->SolveVelocityPasses(passes);
            }
            else
            {
                for (int32_t i = 0; i < passes; ++i)
                    solver->SolveVelocityConstraints();
            }
            solver->SyncImpulses();
            results[oneCall] = passState(own, v);
        }
        ASSERT_EQ(results[1], results[0]) << "round " << round;
        ASSERT_GE(run, 1);
        ASSERT_LE(run, passes);
        stoppedEarly += run < passes ? 1 : 0;
    }
    EXPECT_GT(stoppedEarly, 5);
}

// Every body's state and every contact's impulses.
uint64_t worldStateDigest(const b2World& world)
{
    Digest d;
    for (const b2Body* head : {world.GetStaticBodyList(), world.GetBodyList()})
    {
        for (const b2Body* b = head; b != nullptr; b = b->GetNext())
        {
            d.addBody(b);
            d.add(b->IsAwake());
        }
    }
    for (const b2Contact* c = world.GetContactList(); c != nullptr; c = c->GetNext())
    {
        const b2Manifold* m = c->GetManifold();
        d.add(m->pointCount);
        for (int32_t j = 0; j < m->pointCount; ++j)
        {
            d.add(m->points[j].normalImpulse);
            d.add(m->points[j].tangentImpulse);
        }
    }
    return d.value();
}

std::vector<uint64_t> playVectorScene(const std::function<void(b2World*)>& build, int32_t steps, bool vectorUnits)
{
    VectorUnitsScope scope(vectorUnits);
    auto world = physics_test::makeWorld();
    build(world.get());
    std::vector<uint64_t> digests;
    for (int32_t i = 0; i < steps; ++i)
    {
        physics_test::step(world.get());
        digests.push_back(worldStateDigest(*world));
    }
    return digests;
}

// Boxes and circles of mixed sizes and densities, some bouncing, some fixed
// in rotation, two fast bullets, a kinematic paddle and a turning kinematic
// bar.
void buildMixedVectorScene(b2World* world)
{
    addGround(world, 30.0);
    for (int32_t i = 0; i < 60; ++i)
    {
        const double x = -6.0 + (i % 10) * 1.2;
        const double y = 0.6 + (i / 10) * 1.1;
        b2Body* body = createBody(*world, b2_dynamicBody, vec(x, y), fx((i % 7) * 0.1));
        if (i % 3 == 0)
            addCircle(body, fx(0.3 + (i % 4) * 0.05), 1.0 + (i % 5), 0.5, i % 6 == 0 ? 0.5 : 0.0);
        else
            addBox(body, 0.5 - (i % 3) * 0.1, 0.35 + (i % 2) * 0.1, 0.5 + (i % 4), 0.3 + (i % 3) * 0.2);
        if (i % 8 == 1)
            body->SetFixedRotation(true);
    }
    for (int32_t i = 0; i < 2; ++i)
    {
        b2Body* bullet = physics_test::addCircle(world, -12.0 + 24.0 * i, 2.0 + i, 0.15);
        bullet->SetBullet(true);
        bullet->SetLinearVelocity(vec(i == 0 ? 90.0 : -90.0, -5.0));
    }
    b2Body* paddle = physics_test::addBox(world, -10.0, 1.0, 1.5, 0.25, 0.0, b2_kinematicBody);
    paddle->SetLinearVelocity(vec(2.5, 0.0));
    b2Body* bar = physics_test::addBox(world, 9.0, 1.0, 2.0, 0.2, 0.0, b2_kinematicBody);
    bar->SetAngularVelocity(fx(1.2));
    bar->SetLinearVelocity(vec(-1.5, 0.0));
}

// A static floor under a rain of circles, with a few boxes dropped in.
void buildRainOnFloor(b2World* world)
{
    b2Body* floor = createBody(*world, b2_staticBody, vec(0.0, -0.5));
    addBox(floor, 8.0, 0.5, 0.0, 0.6);
    for (int32_t i = 0; i < 160; ++i)
        physics_test::addCircle(world, -4.0 + (i % 14) * 0.6 + (i / 14 % 2) * 0.2, 1.0 + (i / 14) * 0.6, 0.25);
    for (int32_t i = 0; i < 6; ++i)
        physics_test::addBox(world, -3.0 + i * 1.2, 9.0, 0.3, 0.3);
}

struct VectorScene
{
    const char* name;
    std::function<void(b2World*)> build;
    int32_t steps;
};

TEST(ContactVectorSolver, ScenesMatchScalarLoopEveryStep)
{
    if (!b2VectorUnitsAvailable())
        GTEST_SKIP() << "no vector units";
    const VectorScene scenes[] = {
        {"pyramid", [](b2World* w) { physics_test::buildPyramid(w, 14); }, 240},
        {"rain on a floor", buildRainOnFloor, 240},
        {"mixed", buildMixedVectorScene, 300},
        {"scatter", [](b2World* w) {
             physics_test::buildScatter(w);
             physics_test::step(w, 10);
             physics_test::explodeScatter(w);
         }, 150},
    };
    for (const VectorScene& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        const std::vector<uint64_t> scalar = playVectorScene(scene.build, scene.steps, false);
        const std::vector<uint64_t> vector = playVectorScene(scene.build, scene.steps, true);
        ASSERT_EQ(vector.size(), scalar.size());
        for (size_t i = 0; i < scalar.size(); ++i)
            ASSERT_EQ(vector[i], scalar[i]) << "first difference after step " << i + 1;
    }
}

}  // namespace
