#pragma once

#include <cstdint>

class b2StackAllocator;
struct b2ContactVelocityConstraint;
struct b2Velocity;
struct b2ContactVectorGroup;

// Solves the velocity constraints of one island four at a time on the vector
// units, with exactly the results of the one-by-one loop. Gauss-Seidel order
// matters only between constraints that share a moving body (a side without
// inverse mass and inverse inertia is never written), so each constraint gets
// a level: one more than the highest level of the earlier constraints on its
// moving bodies. Constraints of one level touch disjoint moving bodies, and
// every pair that shares one keeps its order, so solving level by level, in
// any order inside a level, gives the same bits. Four constraints of one
// level and one point count form a group; the rest goes through the scalar
// routine, in its level.
//
// Built from the constraints once they are initialised; the normal and
// tangent impulses then live here until StoreImpulses writes them back.
// Memory comes from the island's stack allocator (two blocks, released by
// Destroy in reverse order).
class b2ContactVectorSolver
{
public:
    // Null when the vector units are missing or the memory is not available.
    static b2ContactVectorSolver* Create(b2ContactVelocityConstraint* constraints, int32_t count,
                                         b2StackAllocator* allocator);
    static void Destroy(b2ContactVectorSolver* solver, b2StackAllocator* allocator);

    b2ContactVectorSolver(const b2ContactVectorSolver&) = delete;
    b2ContactVectorSolver& operator=(const b2ContactVectorSolver&) = delete;

    // The order of work: a value >= 0 is a constraint for the scalar routine,
    // a value v < 0 is group -1 - v.
    const int32_t* GetSteps() const { return m_steps; }
    int32_t GetStepCount() const { return m_stepCount; }
    int32_t GetGroupCount() const { return m_groupCount; }
    int32_t GetLevelCount() const { return m_levelCount; }

    void SolveGroup(int32_t group, b2Velocity* velocities);

    // Impulses from and to the constraints (the scalar routine, the
    // time-of-impact solver and warm starting read them there).
    void LoadImpulses();
    void StoreImpulses() const;

private:
    b2ContactVectorSolver() = default;

    b2ContactVelocityConstraint* m_constraints = nullptr;
    b2ContactVectorGroup* m_groups = nullptr;
    int32_t* m_steps = nullptr;
    int32_t m_stepCount = 0;
    int32_t m_groupCount = 0;
    int32_t m_levelCount = 0;
};
