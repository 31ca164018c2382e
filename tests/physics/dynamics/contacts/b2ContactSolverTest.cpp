/*
 * Runs the contact solver by hand on a single contact and compares impulses, velocities and
 * positions with values worked out in 16.16 fixed point, where raw 65536 is 1. A rig supplies two
 * bodies, a manifold and the island arrays; a test adjusts the bodies, copies them into the
 * arrays, builds the solver and calls its phases in order: initialize, warm start, solve, store.
 * Results are read from the arrays, the solver's constraints or the manifold, since the solver
 * does not write back to the bodies. The last two tests need no rig: one feeds a position
 * constraint straight to the manifold helper, the other runs a solver without contacts.
 */
#include "physics/dynamics/contacts/b2ContactSolver.h"

#include "support/physics/JointTestUtil.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/dynamics/b2TimeStep.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace physics_test;

namespace
{

// Two bodies, one hand-made contact between them and the island arrays the
// solver works on. Body A has island index 0, body B index 1.
struct Rig
{
    // Gravity is zero and the rig's tests do not step this world; it provides the bodies and both
    // allocators. As the first member it is destroyed last, after the destructor body has given
    // the contact back to its block allocator.
    b2World world{b2Vec2()};
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    b2Contact* contact = nullptr;
    // The solver finds a body's entry through its m_islandIndex, so slot 0 must stay body A and
    // slot 1 body B.
    b2Position positions[2];
    b2Velocity velocities[2];

    // Circles of the given radii at the given places; the manifold is then
    // set by the test.
    Rig(b2BodyType typeA, b2Fixed radiusA, const b2Vec2& posA, b2BodyType typeB, b2Fixed radiusB,
        const b2Vec2& posB, double friction = 0.0, double restitution = 0.0)
    {
        bodyA = createBody(world, typeA, posA);
        bodyB = createBody(world, typeB, posB);
        b2Fixture* fA = addCircle(bodyA, radiusA, 1.0, friction, restitution);
        b2Fixture* fB = addCircle(bodyB, radiusB, 1.0, friction, restitution);
        // Created directly, so the world's contact list does not know this contact and the rig has
        // to destroy it itself.
        contact = b2Contact::Create(fA, 0, fB, 0, &world.m_blockAllocator);
        bodyA->m_islandIndex = 0;
        bodyB->m_islandIndex = 1;
    }

    // Boxes: A static ground of half extents (5, 0.5) centred at (0, -0.5),
    // B a dynamic unit box resting on it.
    explicit Rig(double friction)
    {
        bodyA = createBody(world, b2_staticBody, vec(0, -0.5));
        bodyB = createBody(world, b2_dynamicBody, vec(0, 0.5));
        b2Fixture* fA = addBox(bodyA, 5, 0.5, 1.0, friction);
        b2Fixture* fB = addBox(bodyB, 0.5, 0.5, 1.0, friction);
        contact = b2Contact::Create(fA, 0, fB, 0, &world.m_blockAllocator);
        bodyA->m_islandIndex = 0;
        bodyB->m_islandIndex = 1;
    }

    ~Rig() { b2Contact::Destroy(contact, &world.m_blockAllocator); }

    b2Manifold& manifold() { return *contact->GetManifold(); }

    // Face of A with upward normal through A's origin, points given in B's
    // frame.
    void setFaceManifold(std::initializer_list<b2Vec2> points)
    {
        // Starts from a blank manifold, which also clears stored impulses, so a test that wants
        // some must set them after this call. Pass at most two points, the capacity of a manifold.
        // The keys 0 and 1 keep the points distinct.
        b2Manifold& m = manifold();
        m = b2Manifold();
        m.type = b2Manifold::e_faceA;
        m.localNormal = vec(0, 1);
        m.localPoint = b2Vec2();
        int32_t n = 0;
        for (const b2Vec2& p : points)
        {
            m.points[n].localPoint = p;
            m.points[n].id.key = static_cast<uint32_t>(n);
            ++n;
        }
        m.pointCount = n;
    }

    // Copies the bodies into the island arrays. Call it after the last change to a body's
    // velocity; values written straight into the arrays must come later, or this overwrites them.
    void loadState()
    {
        const b2Body* bodies[2] = {bodyA, bodyB};
        for (int i = 0; i < 2; ++i)
        {
            positions[i].c = bodies[i]->m_sweep.c;
            positions[i].a = bodies[i]->m_sweep.a;
            velocities[i].v = bodies[i]->m_linearVelocity;
            velocities[i].w = bodies[i]->m_angularVelocity;
        }
    }

    // The returned definition points into the rig, so the rig must outlive the solver built from
    // it. The iteration counts are just filled in: the tests call the solve methods as often as
    // they need.
    b2ContactSolverDef def(bool warmStarting = false, b2Fixed dtRatio = fx(1))
    {
        b2ContactSolverDef d;
        d.step.dt = kDt;
        d.step.inv_dt = kDt.reciprocal();
        d.step.dtRatio = dtRatio;
        d.step.velocityIterations = 8;
        d.step.positionIterations = 3;
        d.step.warmStarting = warmStarting;
        d.contacts = &contact;
        d.count = 1;
        d.positions = positions;
        d.velocities = velocities;
        d.allocator = &world.m_stackAllocator;
        return d;
    }

    // Relative normal velocity at constraint point j.
    b2Fixed normalSpeed(const b2ContactVelocityConstraint& vc, int32_t j) const
    {
        // Velocity of B's contact point minus that of A's, each being v + w × r, projected on the
        // normal. The normal points from A to B, so a negative result means the bodies approach
        // and a positive one that they separate.
        const b2VelocityConstraintPoint& p = vc.points[j];
        const b2Vec2 dv = velocities[1].v + b2Cross(velocities[1].w, p.rB) - velocities[0].v -
                          b2Cross(velocities[0].w, p.rA);
        return b2Dot(dv, vc.normal);
    }
};

}  // namespace

// With no friction or restitution, stopping a box that falls at speed 1 takes a total impulse of
// mass × 1, shared equally by the two bottom corners. The tolerance of 64 raw units is about
// 0.001.
TEST(PhysicsContactSolver, RestingBoxTakesItsMomentumOnBothPoints)
{
    Rig rig(0.0);
    // Runs the real box collision to fill the manifold. This must come before the solver is built,
    // because the constraint takes its points from the manifold.
    rig.contact->Evaluate(rig.contact->GetManifold(), rig.bodyA->GetTransform(), rig.bodyB->GetTransform());
    ASSERT_EQ(rig.manifold().pointCount, 2);

    rig.bodyB->m_linearVelocity = vec(0, -1);
    rig.loadState();
    b2ContactSolverDef def = rig.def();
    b2ContactSolver solver(&def);
    solver.InitializeVelocityConstraints();
    // Guards the reads of points[1] below: a pair judged ill-conditioned would have been cut to
    // one point.
    ASSERT_EQ(solver.m_velocityConstraints[0].pointCount, 2);
    for (int i = 0; i < 8; ++i)
        solver.SolveVelocityConstraints();

    const b2ContactVelocityConstraint& vc = solver.m_velocityConstraints[0];
    const b2Fixed n1 = vc.points[0].normalImpulse;
    const b2Fixed n2 = vc.points[1].normalImpulse;
    EXPECT_GT(n1.raw(), 0);
    EXPECT_GT(n2.raw(), 0);
    // Symmetric box: both corners carry half of the momentum.
    EXPECT_NEAR(n1.raw(), n2.raw(), 64);
    EXPECT_NEAR((n1 + n2).raw(), rig.bodyB->m_mass.raw(), 64);
    EXPECT_NEAR(rig.velocities[1].v.y.raw(), 0, 16);
    EXPECT_NEAR(rig.velocities[1].w.raw(), 0, 16);

    // Storing is a plain copy from the constraint to the manifold, hence exact equality here
    // instead of a tolerance.
    solver.StoreImpulses();
    EXPECT_EQ(rig.manifold().points[0].normalImpulse, n1);
    EXPECT_EQ(rig.manifold().points[1].normalImpulse, n2);
}

// The unit box lands at speed 1 while sliding at 3. The normal impulses add up to about 1, so
// friction of 0.5 can remove about 0.5 of the sideways speed, leaving roughly 2.5: the box is
// slowed but still slides.
TEST(PhysicsContactSolver, FrictionStaysInsideItsCone)
{
    Rig rig(0.5);
    rig.contact->Evaluate(rig.contact->GetManifold(), rig.bodyA->GetTransform(), rig.bodyB->GetTransform());
    ASSERT_EQ(rig.manifold().pointCount, 2);

    rig.bodyB->m_linearVelocity = vec(3, -1);
    rig.loadState();
    b2ContactSolverDef def = rig.def();
    b2ContactSolver solver(&def);
    solver.InitializeVelocityConstraints();
    for (int i = 0; i < 8; ++i)
        solver.SolveVelocityConstraints();

    const b2ContactVelocityConstraint& vc = solver.m_velocityConstraints[0];
    EXPECT_EQ(vc.friction, b2Sqrt(fx(0.5) * fx(0.5)));
    for (int j = 0; j < 2; ++j)
    {
        const b2Fixed bound = vc.friction * vc.points[j].normalImpulse;
        // Within a pass friction is solved before the normal impulses and clamped with the values
        // known then. The normal part may still shift slightly afterwards, which the margin of 64
        // raw units absorbs.
        EXPECT_LE(b2Abs(vc.points[j].tangentImpulse).raw(), bound.raw() + 64) << j;
        EXPECT_NE(vc.points[j].tangentImpulse.raw(), 0) << j;
    }
    // Sliding: slowed down but not stopped.
    EXPECT_GT(rig.velocities[1].v.x.raw(), 0);
    EXPECT_LT(rig.velocities[1].v.x.raw(), fx(3).raw());
}

// The block solver tries both points pushing, then the first alone, the second alone and neither,
// and takes the first case with no pulling impulse and no approaching point. For vy = -1 and w = 4
// the corners move at -3 and +1. Solving both gives impulses 7/6 and -1/6, which is rejected; the
// left corner alone gives 3 / 2.5 = 1.2 and leaves the right one separating at 0.4.
TEST(PhysicsContactSolver, BlockSolverPicksTheRightCase)
{
    struct Case
    {
        const char* name;
        double vy;
        double w;
        bool push1;
        bool push2;
    };
    const Case cases[] = {
        {"both points push", -1.0, 0.0, true, true},
        {"left corner only", -1.0, 4.0, true, false},
        {"right corner only", -1.0, -4.0, false, true},
        {"separating", 1.0, 0.0, false, false},
    };

    for (const Case& c : cases)
    {
        // The zero-radius circles serve just to obtain a contact. They add nothing to the
        // separation, and the mass they would give is replaced below.
        Rig rig(b2_staticBody, fx(0), vec(0, 0), b2_dynamicBody, fx(0), vec(0, 0.5));
        rig.setFaceManifold({vec(-0.5, -0.5), vec(0.5, -0.5)});
        // A unit box: mass 1, inertia 1/6.
        rig.bodyB->m_invMass = fx(1);
        rig.bodyB->m_invI = fx(6);
        rig.bodyB->m_linearVelocity = vec(0, c.vy);
        rig.bodyB->m_angularVelocity = fx(c.w);
        rig.loadState();

        b2ContactSolverDef def = rig.def();
        b2ContactSolver solver(&def);
        solver.InitializeVelocityConstraints();
        const b2ContactVelocityConstraint& vc = solver.m_velocityConstraints[0];
        ASSERT_EQ(vc.pointCount, 2) << c.name;
        // One pass is enough, because the two normal impulses are solved together and not
        // approached step by step.
        solver.SolveVelocityConstraints();

        const bool pushes[2] = {c.push1, c.push2};
        for (int j = 0; j < 2; ++j)
        {
            const b2Fixed impulse = vc.points[j].normalImpulse;
            // Measured after the solve: a pushing point must have come to rest along the normal,
            // while an idle one may separate but not approach beyond rounding.
            const b2Fixed vn = rig.normalSpeed(vc, j);
            if (pushes[j])
            {
                EXPECT_GT(impulse.raw(), 0) << c.name << " point " << j;
                EXPECT_NEAR(vn.raw(), 0, 32) << c.name << " point " << j;
            }
            else
            {
                EXPECT_EQ(impulse.raw(), 0) << c.name << " point " << j;
                EXPECT_GE(vn.raw(), -32) << c.name << " point " << j;
            }
        }
    }
}

// The pair is solved as a block if k11² < 1000 × (k11 × k22 - k12²); otherwise the constraint
// keeps one point. The unit box has k11 = k22 = 2.5 and k12 = -0.5, so 6.25 < 6000 holds. Without
// rotation all three are 1, the determinant is 0 and the second point goes.
TEST(PhysicsContactSolver, IllConditionedPairSolvesAsOnePoint)
{
    struct Case
    {
        const char* name;
        b2Vec2 p1, p2;
        double invMass, invI;
        int32_t pointCount;
    };
    // In the wrapped case k11 = k22 = 12.5 and k12 = 7.5, so the determinant is about 100. Times
    // 1000 that exceeds the 16.16 range and wraps to about -31072, which 156.25 is not below.
    const Case cases[] = {
        {"unit box", vec(-0.5, -0.5), vec(0.5, -0.5), 1.0, 6.0, 2},
        {"points almost together", vec(-0.5, -0.5), b2Vec2(fx(-0.5) + raw(2), fx(-0.5)), 1.0, 6.0, 1},
        // A well-conditioned K whose determinant times 1000 no longer fits in
        // 32 bits: the test wraps and the second point is dropped.
        {"light body, wrapped condition", vec(-0.5, -0.5), vec(0.5, -0.5), 10.0, 10.0, 1},
        {"no rotation", vec(-0.5, -0.5), vec(0.5, -0.5), 1.0, 0.0, 1},
    };

    for (const Case& c : cases)
    {
        Rig rig(b2_staticBody, fx(0), vec(0, 0), b2_dynamicBody, fx(0), vec(0, 0.5));
        rig.setFaceManifold({c.p1, c.p2});
        rig.bodyB->m_invMass = fx(c.invMass);
        rig.bodyB->m_invI = fx(c.invI);
        rig.bodyB->m_linearVelocity = vec(0, -1);
        // Marker values for the second point. Warm starting is off, so they do not enter the
        // solve, and storing covers just the points the constraint kept: they survive when the
        // pair was reduced and are overwritten otherwise.
        rig.manifold().points[1].normalImpulse = raw(12345);
        rig.manifold().points[1].tangentImpulse = raw(-777);
        rig.loadState();

        b2ContactSolverDef def = rig.def();
        b2ContactSolver solver(&def);
        solver.InitializeVelocityConstraints();
        EXPECT_EQ(solver.m_velocityConstraints[0].pointCount, c.pointCount) << c.name;
        // The position constraint keeps both points.
        EXPECT_EQ(solver.m_positionConstraints[0].pointCount, 2) << c.name;
        for (int i = 0; i < 4; ++i)
            solver.SolveVelocityConstraints();
        solver.StoreImpulses();

        EXPECT_GT(rig.manifold().points[0].normalImpulse.raw(), 0) << c.name;
        if (c.pointCount == 1)
        {
            EXPECT_EQ(rig.manifold().points[1].normalImpulse.raw(), 12345) << c.name;
            EXPECT_EQ(rig.manifold().points[1].tangentImpulse.raw(), -777) << c.name;
        }
        else
        {
            EXPECT_NE(rig.manifold().points[1].normalImpulse.raw(), 12345) << c.name;
        }
    }
}

// Two static bodies have no inverse mass, so the effective masses must come out as 0 instead of a
// division by zero. The bodies close at a speed of about 6, so any nonzero effective mass would
// show up as a changed velocity.
TEST(PhysicsContactSolver, MasslessPairAppliesNothing)
{
    Rig rig(b2_staticBody, fx(0.5), vec(0, 0), b2_staticBody, fx(0.5), vec(0, 0.9), 0.5, 0.5);
    rig.setFaceManifold({vec(0, -0.5)});
    rig.loadState();
    // Written into the arrays after loadState, which would have replaced them with the bodies' own
    // velocities.
    rig.velocities[0].v = vec(1, 2);
    rig.velocities[1].v = vec(-3, -4);
    rig.velocities[1].w = fx(2);

    b2ContactSolverDef def = rig.def();
    b2ContactSolver solver(&def);
    solver.InitializeVelocityConstraints();
    const b2ContactVelocityConstraint& vc = solver.m_velocityConstraints[0];
    EXPECT_EQ(vc.points[0].normalMass.raw(), 0);
    EXPECT_EQ(vc.points[0].tangentMass.raw(), 0);
    solver.WarmStart();
    solver.SolveVelocityConstraints();
    EXPECT_EQ(rig.velocities[0].v, vec(1, 2));
    EXPECT_EQ(rig.velocities[1].v, vec(-3, -4));
    EXPECT_EQ(rig.velocities[1].w, fx(2));
    EXPECT_EQ(vc.points[0].normalImpulse.raw(), 0);
}

TEST(PhysicsContactSolver, RestitutionStartsBelowTheVelocityThreshold)
{
    // The face normal under the angle-0 rotation is (0, 65533), so these
    // speeds give relative normal velocities of exactly -65536 and -65537.
    struct Case
    {
        int32_t vy;
        int32_t bias;
    };
    // The bias is -restitution × vn, and applies only if vn is strictly below -1. Speed -65539
    // gives exactly -65536, so no bias; -65540 gives -65537, and half of that is 32768.5, kept as
    // 32768. For -131072 the normal speed is -131066 and the bias 65533.
    const Case cases[] = {{-65539, 0}, {-65540, 32768}, {-65536, 0}, {-131072, 65533}};

    for (const Case& c : cases)
    {
        Rig rig(b2_staticBody, fx(0), vec(0, 0), b2_dynamicBody, fx(0), vec(0, 1), 0.0, 0.5);
        rig.setFaceManifold({vec(0, 0)});
        rig.bodyB->m_invMass = fx(1);
        rig.bodyB->m_invI = fx(0);
        rig.bodyB->m_linearVelocity = b2Vec2(fx(0), raw(c.vy));
        rig.loadState();

        b2ContactSolverDef def = rig.def();
        b2ContactSolver solver(&def);
        solver.InitializeVelocityConstraints();
        const b2ContactVelocityConstraint& vc = solver.m_velocityConstraints[0];
        // The speeds in the table are derived from this exact normal, so a different one would
        // make the biases below meaningless.
        ASSERT_EQ(vc.normal, b2Vec2(raw(0), raw(65533)));
        EXPECT_EQ(vc.restitution, fx(0.5));
        EXPECT_EQ(vc.points[0].velocityBias.raw(), c.bias) << c.vy;
    }
}

// Stored impulses are multiplied by dtRatio, so a step of half the length starts from half the
// impulse: 65536 becomes 32768 and 16384 becomes 8192. With warm starting off both start from
// zero, whatever the manifold holds.
TEST(PhysicsContactSolver, WarmStartingScalesStoredImpulses)
{
    struct Case
    {
        bool warm;
        double dtRatio;
        int32_t normal;
        int32_t tangent;
    };
    const Case cases[] = {{false, 1.0, 0, 0}, {true, 1.0, 65536, 16384}, {true, 0.5, 32768, 8192}};

    for (const Case& c : cases)
    {
        Rig rig(b2_staticBody, fx(0), vec(0, 0), b2_dynamicBody, fx(0), vec(0, 1), 0.5);
        rig.setFaceManifold({vec(0, 0)});
        rig.manifold().points[0].normalImpulse = fx(1);
        rig.manifold().points[0].tangentImpulse = fx(0.25);
        rig.bodyB->m_invMass = fx(1);
        rig.bodyB->m_invI = fx(0);
        rig.loadState();

        b2ContactSolverDef def = rig.def(c.warm, fx(c.dtRatio));
        b2ContactSolver solver(&def);
        // Read before any phase has run, which shows that the constructor does the scaling.
        // WarmStart then just applies these impulses to the velocities.
        const b2VelocityConstraintPoint& p = solver.m_velocityConstraints[0].points[0];
        EXPECT_EQ(p.normalImpulse.raw(), c.normal);
        EXPECT_EQ(p.tangentImpulse.raw(), c.tangent);

        solver.InitializeVelocityConstraints();
        solver.WarmStart();
        // Normal (0, 65533), tangent (65533, 0); body B has unit mass.
        const b2Vec2 expected(raw(c.tangent) * raw(65533), raw(c.normal) * raw(65533));
        EXPECT_EQ(rig.velocities[1].v, expected);
        EXPECT_EQ(rig.velocities[0].v, b2Vec2());
    }
}

// Each call pushes by a fraction of the depth beyond the slop (327 raw), 0.2 normally and 0.75 for
// time of impact, up to 13107 raw. At depth 131072 the normal share would be 0.2 × 130745 = 26149,
// so the cap applies, and the normal's 65533 turns 13107 into 13106. The result is true down to
// three slops (-981), or one and a half (-491) for time of impact.
TEST(PhysicsContactSolver, PositionCorrectionIsBoundedAndSkipsTheSlop)
{
    // Both centres at the origin and the point on A's face: the separation is
    // minus the two radii, so the radius of B sets it exactly.
    struct Case
    {
        int32_t separation;
        bool toi;
        bool okay;
        int32_t moved;
    };
    const Case cases[] = {
        {-327, false, true, 0},         // within the slop: C = 0
        {-981, false, true, -1},        // still reported as solved
        {-982, false, false, -1},       // just beyond three slops
        {-131072, false, false, 13106}, // clamped to 0.2 per point and iteration
        {-491, true, true, -1},
        {-492, true, false, -1},
        {-655, true, false, 245},  // C = 0.75 × (655 − 327) = 246, times the normal's 65533
        {-131072, true, false, 13106},
    };

    for (const Case& c : cases)
    {
        Rig rig(b2_staticBody, fx(0), vec(0, 0), b2_dynamicBody, raw(-c.separation), vec(0, 0));
        rig.setFaceManifold({vec(0, 0)});
        rig.bodyB->m_invMass = fx(1);
        rig.bodyB->m_invI = fx(0);
        rig.loadState();

        b2ContactSolverDef def = rig.def();
        b2ContactSolver solver(&def);
        // The returned flag judges the separation found before the correction, so a call can move
        // the body and still report false.
        const bool okay = c.toi ? solver.SolveTOIPositionConstraints(0, 1) : solver.SolvePositionConstraints();
        EXPECT_EQ(okay, c.okay) << c.separation;
        const int32_t moved = rig.positions[1].c.y.raw();
        // A negative entry in the table means that the exact distance is not checked; the limits
        // below still apply.
        if (c.moved >= 0)
        {
            EXPECT_EQ(moved, c.moved) << c.separation;
        }
        EXPECT_LE(moved, 13107) << c.separation;
        EXPECT_GE(moved, 0) << c.separation;
        EXPECT_EQ(rig.positions[0].c, b2Vec2()) << c.separation;
    }
}

TEST(PhysicsContactSolver, TimeOfImpactSolveMovesOnlyTheSubStepBodies)
{
    Rig rig(b2_staticBody, fx(0), vec(0, 0), b2_dynamicBody, fx(1), vec(0, 0));
    rig.setFaceManifold({vec(0, 0)});
    rig.bodyB->m_invMass = fx(1);
    rig.bodyB->m_invI = fx(0);
    rig.loadState();

    b2ContactSolverDef def = rig.def();
    b2ContactSolver solver(&def);
    // Index 5 matches neither body. Body B is then treated as immovable and stays put although it
    // overlaps by 1, and the result is false because that overlap remains.
    EXPECT_FALSE(solver.SolveTOIPositionConstraints(0, 5));
    EXPECT_EQ(rig.positions[1].c, b2Vec2());
    // Now B is named as the second sub-step body and gets its real mass, so it is pushed out. The
    // answer is still false, as it rests on the depth before the push.
    EXPECT_FALSE(solver.SolveTOIPositionConstraints(5, 1));
    EXPECT_GT(rig.positions[1].c.y.raw(), 0);
}

// The frames are 1 apart along y and the radii take up 0.25 + 0.5, so each valid kind must give a
// separation of 0.25. What differs is the contact point: midway between the centres for circles,
// the clip point of the other body for faces.
TEST(PhysicsContactSolver, PositionManifoldKinds)
{
    b2ContactPositionConstraint pc{};
    pc.localPoint = vec(0, 0);
    pc.localPoints[0] = vec(0, 0);
    pc.localPoints[1] = vec(0.25, 0);
    pc.localNormal = vec(0, 1);
    pc.radiusA = fx(0.25);
    pc.radiusB = fx(0.5);
    // SetIdentity gives an exact rotation, so the normals compare equal to (0, 1) and not to the
    // 65533 seen with a rotation built from an angle.
    b2Transform xfA;
    xfA.SetIdentity();
    b2Transform xfB;
    xfB.SetIdentity();
    xfB.p = vec(0, 1);

    b2PositionSolverManifold psm;

    pc.type = b2Manifold::e_circles;
    psm.Initialize(&pc, xfA, xfB, 0);
    EXPECT_EQ(psm.normal, vec(0, 1));
    EXPECT_EQ(psm.point, vec(0, 0.5));
    EXPECT_EQ(psm.separation, fx(0.25));

    pc.type = b2Manifold::e_faceA;
    psm.Initialize(&pc, xfA, xfB, 1);
    EXPECT_EQ(psm.normal, vec(0, 1));
    EXPECT_EQ(psm.point, vec(0.25, 1));
    EXPECT_EQ(psm.separation, fx(0.25));

    // Face on B (normal pointing down from B): flipped to point from A to B.
    pc.type = b2Manifold::e_faceB;
    pc.localNormal = vec(0, -1);
    psm.Initialize(&pc, xfA, xfB, 1);
    EXPECT_EQ(psm.normal, vec(0, 1));
    EXPECT_EQ(psm.point, vec(0.25, 0));
    EXPECT_EQ(psm.separation, fx(0.25));

    // A value outside the enumeration must give zeros. Because psm still holds the previous
    // result, this also shows that Initialize clears its outputs.
    pc.type = static_cast<b2Manifold::Type>(3);
    psm.Initialize(&pc, xfA, xfB, 0);
    EXPECT_EQ(psm.normal, b2Vec2());
    EXPECT_EQ(psm.point, b2Vec2());
    EXPECT_EQ(psm.separation.raw(), 0);
}

TEST(PhysicsContactSolver, EmptySolverAllocatesAndFreesCleanly)
{
    b2World world(b2Vec2{});
    b2ContactSolverDef def{};
    // The count stays 0 and there are no arrays, so the allocator is all the solver gets to work
    // with.
    def.allocator = &world.m_stackAllocator;
    {
        b2ContactSolver solver(&def);
        solver.InitializeVelocityConstraints();
        solver.WarmStart();
        solver.SolveVelocityConstraints();
        solver.StoreImpulses();
        EXPECT_TRUE(solver.SolvePositionConstraints());
        EXPECT_TRUE(solver.SolveTOIPositionConstraints(0, 1));
        // Both constraint arrays are allocated even for zero contacts. The inner block ends the
        // solver's life before the final checks, so they see what its destructor gave back.
        EXPECT_EQ(world.m_stackAllocator.GetEntryCount(), 2);
    }
    EXPECT_EQ(world.m_stackAllocator.GetEntryCount(), 0);
    EXPECT_EQ(world.m_stackAllocator.GetAllocation(), 0);
}
