#pragma once

#include "physics/collision/b2Collision.h"
#include "physics/common/b2Math.h"
#include "physics/dynamics/b2TimeStep.h"

#include <cstdint>

class b2Contact;
class b2ContactVectorSolver;
class b2StackAllocator;
struct b2ContactPositionConstraint;
class b2Body;

struct b2VelocityConstraintPoint
{
    b2Vec2 rA;
    b2Vec2 rB;
    b2Fixed normalImpulse;
    b2Fixed tangentImpulse;
    b2Fixed normalMass;
    b2Fixed tangentMass;
    b2Fixed velocityBias;
};

struct b2ContactVelocityConstraint
{
    b2VelocityConstraintPoint points[b2_maxManifoldPoints];
    b2Vec2 normal;
    b2Mat22 normalMass;  // inverse of K
    b2Mat22 K;
    int32_t indexA;
    int32_t indexB;
    b2Fixed invMassA, invMassB;
    b2Fixed invIA, invIB;
    b2Fixed friction;
    b2Fixed restitution;
    b2Fixed tangentSpeed;
    int32_t pointCount;
    int32_t contactIndex;
};

struct b2ContactPositionConstraint
{
    b2Vec2 localPoints[b2_maxManifoldPoints];
    b2Vec2 localNormal;
    b2Vec2 localPoint;
    int32_t indexA;
    int32_t indexB;
    b2Fixed invMassA, invMassB;
    b2Vec2 localCenterA, localCenterB;
    b2Fixed invIA, invIB;
    b2Manifold::Type type;
    b2Fixed radiusA, radiusB;
    int32_t pointCount;
    // For the rotations the bodies remember (b2Body::RotationAt).
    b2Body* bodyA;
    b2Body* bodyB;
};

struct b2ContactSolverDef
{
    b2TimeStep step;
    b2Contact** contacts;
    int32_t count;
    b2Position* positions;
    b2Velocity* velocities;
    b2StackAllocator* allocator;
};

// World-space normal, point and separation of one point of a position
// constraint under the current transforms.
struct b2PositionSolverManifold
{
    void Initialize(const b2ContactPositionConstraint* pc, const b2Transform& xfA,
                    const b2Transform& xfB, int32_t index);

    b2Vec2 normal;
    b2Vec2 point;
    b2Fixed separation;
};

// Sequential-impulse solver for the touching contacts of one island. Body
// state is read and written only through the island's position and velocity
// arrays, by island index. Working memory comes from the stack allocator and
// is released by the destructor.
class b2ContactSolver
{
public:
    explicit b2ContactSolver(b2ContactSolverDef* def);
    ~b2ContactSolver();

    b2ContactSolver(const b2ContactSolver&) = delete;
    b2ContactSolver& operator=(const b2ContactSolver&) = delete;

    void InitializeVelocityConstraints();

    void WarmStart();
    // One pass over all constraints; false when no impulse changed, so no
    // velocity did either and every further pass would change nothing. Only
    // small islands keep count (larger ones seldom settle): the others always
    // say true.
    bool SolveVelocityConstraints();
    // Up to the given number of passes, ending after the first one that
    // changes nothing: the same result as that many calls of
    // SolveVelocityConstraints with nothing else in between, without a call
    // per pass. Returns the passes run.
    int32_t SolveVelocityPasses(int32_t passes);
    void StoreImpulses();
    // Brings the constraints' impulses up to the vector solver's; call
    // before reading them after SolveVelocityConstraints (StoreImpulses
    // does it).
    void SyncImpulses();

    // True when the deepest penetration left is within three linear slops.
    bool SolvePositionConstraints();
    // Sub-step variant: only the two time-of-impact bodies move.
    bool SolveTOIPositionConstraints(int32_t toiIndexA, int32_t toiIndexB);

    b2TimeStep m_step;
    b2Position* m_positions;
    b2Velocity* m_velocities;
    b2StackAllocator* m_allocator;
    b2ContactPositionConstraint* m_positionConstraints;
    b2ContactVelocityConstraint* m_velocityConstraints;
    b2Contact** m_contacts;
    int32_t m_count;

    // Four constraints at a time where the vector units are on; built by the
    // first SolveVelocityConstraints, so after InitializeVelocityConstraints.
    b2ContactVectorSolver* m_vectorSolver = nullptr;
    // Its impulses are behind the constraints' after a scalar solve.
    bool m_vectorImpulsesBehind = false;
    // The constraints' impulses are behind its, after a vector solve: they
    // are written back once, when read, not after every iteration.
    bool m_vectorImpulsesAhead = false;
};
