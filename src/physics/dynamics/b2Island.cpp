#include "physics/dynamics/b2Island.h"
#include "physics/common/b2ForceInline.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/dynamics/contacts/b2ContactSolver.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/dynamics/joints/b2RevolutePointSolve.h"
#include "physics/common/b2StackAllocator.h"
#include "physics/common/b2Timer.h"
#include "physics/dynamics/b2WorldCallbacks.h"

namespace
{

template <typename T>
T* stackArray(b2StackAllocator* allocator, int32_t count)
{
    return static_cast<T*>(allocator->Allocate(count * static_cast<int32_t>(sizeof(T))));
}

// Caps the motion of one (sub)step so that nothing tunnels through the
// broad phase's margins in one go, then moves the position.
B2_FORCE_INLINE void integratePosition(b2Fixed h, b2Vec2* c, b2Fixed* a, b2Vec2* v, b2Fixed* w)
{
    const b2Vec2 translation(h * v->x, h * v->y);
    if (b2Dot(translation, translation) > b2_maxTranslationSquared)
    {
        const b2Fixed ratio = b2_maxTranslation / translation.Length();
        *v = b2Vec2(ratio * v->x, ratio * v->y);
    }

    const b2Fixed rotation = h * *w;
    if (rotation * rotation > b2_maxRotationSquared)
    {
        const b2Fixed ratio = b2_maxRotation / b2Abs(rotation);
        *w = ratio * *w;
    }

    *c += b2Vec2(h * v->x, h * v->y);
    *a += h * *w;
}

// Joint objects of smaller islands stay in the nearest cache between the
// iterations anyway, and packing them would only add work.
constexpr int32_t kJointRowsMinJoints = 64;

// The island's joints packed for the velocity pass (b2RevolutePointRow),
// from the stack allocator; none for small islands or when it has no room,
// and the joints are then solved in place.
class b2JointRows
{
public:
    b2JointRows(b2StackAllocator* allocator, int32_t jointCount) : m_allocator(allocator)
    {
        // The size must fit the allocator's 32-bit sizes.
        if (jointCount >= kJointRowsMinJoints &&
            static_cast<int64_t>(jointCount) * static_cast<int64_t>(sizeof(b2RevolutePointRow)) <= INT32_MAX)
            m_rows = stackArray<b2RevolutePointRow>(allocator, jointCount);
    }
    ~b2JointRows()
    {
        if (m_rows != nullptr)
            m_allocator->Free(m_rows);
    }

    b2JointRows(const b2JointRows&) = delete;
    b2JointRows& operator=(const b2JointRows&) = delete;

    b2RevolutePointRow* rows() const { return m_rows; }

private:
    b2StackAllocator* m_allocator;
    b2RevolutePointRow* m_rows = nullptr;
};

}  // namespace

b2Island::b2Island(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity,
                   b2StackAllocator* allocator, b2ContactListener* listener)
{
    m_bodyCapacity = bodyCapacity;
    m_contactCapacity = contactCapacity;
    m_jointCapacity = jointCapacity;
    m_bodyCount = 0;
    m_contactCount = 0;
    m_jointCount = 0;

    m_allocator = allocator;
    m_listener = listener;

    m_bodies = stackArray<b2Body*>(m_allocator, bodyCapacity);
    m_contacts = stackArray<b2Contact*>(m_allocator, contactCapacity);
    m_joints = stackArray<b2Joint*>(m_allocator, jointCapacity);
    m_velocities = stackArray<b2Velocity>(m_allocator, bodyCapacity);
    m_positions = stackArray<b2Position>(m_allocator, bodyCapacity);
}

b2Island::~b2Island()
{
    // Stack order.
    m_allocator->Free(m_positions);
    m_allocator->Free(m_velocities);
    m_allocator->Free(m_joints);
    m_allocator->Free(m_contacts);
    m_allocator->Free(m_bodies);
}

void b2Island::Add(b2Body* body)
{
    body->m_islandIndex = m_bodyCount;
    m_bodies[m_bodyCount] = body;
    ++m_bodyCount;
}

void b2Island::Solve(b2Profile* profile, const b2TimeStep& step, const b2Vec2& gravity, bool allowSleep)
{
    // Without a profile to fill the timer stays stopped.
    b2Profile unused;
    b2Timer timer(profile != nullptr);
    if (profile == nullptr)
        profile = &unused;

    const b2Fixed h = step.dt;
    const b2Fixed one = b2Fixed::fromRaw(b2Fixed::kOne);

    // Integrate velocities and apply damping.
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Body* b = m_bodies[i];

        const b2Vec2 c = b->m_sweep.c;
        const b2Fixed a = b->m_sweep.a;
        b2Vec2 v = b->m_linearVelocity;
        b2Fixed w = b->m_angularVelocity;

        b->m_sweep.c0 = b->m_sweep.c;
        b->m_sweep.a0 = b->m_sweep.a;

        if (b->m_type == b2_dynamicBody)
        {
            // Most bodies have no force or torque applied: a product with a
            // raw 0 is 0 and adding 0 changes nothing, so those terms go.
            if (b->m_force.x.raw() == 0 && b->m_force.y.raw() == 0)
            {
                v.x = v.x + h * (b->m_gravityScale * gravity.x);
                v.y = v.y + h * (b->m_gravityScale * gravity.y);
            }
            else
            {
                v.x = v.x + h * (b->m_invMass * b->m_force.x + b->m_gravityScale * gravity.x);
                v.y = v.y + h * (b->m_invMass * b->m_force.y + b->m_gravityScale * gravity.y);
            }
            if (b->m_torque.raw() != 0)
                w = w + (h * b->m_invI) * b->m_torque;

            // Without damping the factor is exactly one and changes nothing,
            // so the division is left out.
            const b2Fixed dampingL = h * b->m_linearDamping;
            if (dampingL.raw() != 0)
            {
                const b2Fixed dampL = (one + dampingL).reciprocal();
                v.x = v.x * dampL;
                v.y = v.y * dampL;
            }
            const b2Fixed dampingA = h * b->m_angularDamping;
            if (dampingA.raw() != 0)
                w = w * (one + dampingA).reciprocal();
        }

        m_positions[i].c = c;
        m_positions[i].a = a;
        m_velocities[i].v = v;
        m_velocities[i].w = w;
    }

    bool positionSolved = false;
    if (m_contactCount == 0 && m_jointCount == 0)
    {
        // Nothing between the bodies to solve (a lone body, most often): they
        // move as integrated, and with no constraint every position pass
        // would report them solved.
        timer.Reset();
        profile->solveInit = timer.GetMilliseconds();
        profile->solveVelocity = timer.GetMilliseconds();
        for (int32_t i = 0; i < m_bodyCount; ++i)
        {
            b2Vec2 c = m_positions[i].c;
            b2Fixed a = m_positions[i].a;
            b2Vec2 v = m_velocities[i].v;
            b2Fixed w = m_velocities[i].w;

            integratePosition(h, &c, &a, &v, &w);

            b2Body* body = m_bodies[i];
            body->m_sweep.c = c;
            body->m_sweep.a = a;
            body->m_linearVelocity = v;
            body->m_angularVelocity = w;
            body->SynchronizeTransform();
        }
        positionSolved = step.positionIterations > 0;
        profile->solvePosition = timer.GetMilliseconds();
    }
    else
    {
        positionSolved = SolveConstraints(profile, step, &timer);
    }

    if (allowSleep)
    {
        b2Fixed minSleepTime = b2_maxFloat;

        for (int32_t i = 0; i < m_bodyCount; ++i)
        {
            b2Body* b = m_bodies[i];
            if (b->m_type == b2_staticBody)
                continue;

            const b2Vec2& v = b->m_linearVelocity;
            const b2Fixed w = b->m_angularVelocity;
            if ((b->m_flags & b2Body::e_autoSleepFlag) == 0 ||
                w * w >= b2_angularSleepToleranceSquared ||
                v.x * v.x + v.y * v.y >= b2_linearSleepToleranceSquared)
            {
                b->m_sleepTime = b2Fixed();
                minSleepTime = b2Fixed();
            }
            else
            {
                b->m_sleepTime += h;
                minSleepTime = b2Min(minSleepTime, b->m_sleepTime);
            }
        }

        if (minSleepTime >= b2_timeToSleep && positionSolved)
        {
            for (int32_t i = 0; i < m_bodyCount; ++i)
                m_bodies[i]->SetAwake(false);
        }
    }
}

bool b2Island::SolveConstraints(b2Profile* profile, const b2TimeStep& step, b2Timer* timer)
{
    const b2Fixed h = step.dt;

    timer->Reset();

    b2SolverData solverData;
    solverData.step = step;
    solverData.positions = m_positions;
    solverData.velocities = m_velocities;

    b2ContactSolverDef contactSolverDef;
    contactSolverDef.step = step;
    contactSolverDef.contacts = m_contacts;
    contactSolverDef.count = m_contactCount;
    contactSolverDef.positions = m_positions;
    contactSolverDef.velocities = m_velocities;
    contactSolverDef.allocator = m_allocator;

    // Taken before the contact solver's arrays, so freed after them.
    const b2JointRows jointRows(m_allocator, m_jointCount);
    b2RevolutePointRow* rows = jointRows.rows();

    b2ContactSolver contactSolver(&contactSolverDef);
    contactSolver.InitializeVelocityConstraints();

    if (step.warmStarting)
        contactSolver.WarmStart();

    for (int32_t i = 0; i < m_jointCount; ++i)
    {
        m_joints[i]->InitVelocityConstraints(solverData);
        // Packed while the set-up's writes are still in the nearest cache.
        if (rows != nullptr)
            rows[i].Load(m_joints[i]);
    }

    profile->solveInit = timer->GetMilliseconds();

    timer->Reset();
    if (m_jointCount == 0)
    {
        // Contacts alone: all passes in one call, which also stops once a
        // pass changes nothing (so would every further one).
        contactSolver.SolveVelocityPasses(step.velocityIterations);
    }
    for (int32_t i = 0; i < step.velocityIterations && m_jointCount > 0; ++i)
    {
        // Same joints, same order: only the call is left out for the
        // commonest joint (a revolute joint with neither motor nor limit).
        if (rows != nullptr)
        {
            for (int32_t j = 0; j < m_jointCount; ++j)
            {
                if (rows[j].indexA >= 0)
                    b2SolveRevolutePointRow(rows + j, m_velocities);
                else
                    rows[j].joint->SolveVelocityConstraints(solverData);
            }
        }
        else
        {
            for (int32_t j = 0; j < m_jointCount; ++j)
            {
                b2Joint* joint = m_joints[j];
                if (joint->GetType() == e_revoluteJoint && static_cast<b2RevoluteJoint*>(joint)->m_pointOnly)
                    static_cast<b2RevoluteJoint*>(joint)->SolvePointOnly(m_velocities);
                else
                    joint->SolveVelocityConstraints(solverData);
            }
        }

        contactSolver.SolveVelocityConstraints();
    }
    if (rows != nullptr)
    {
        for (int32_t j = 0; j < m_jointCount; ++j)
            rows[j].Store();
    }

    // Kept for warm starting the next step.
    contactSolver.StoreImpulses();
    profile->solveVelocity = timer->GetMilliseconds();

    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Vec2 c = m_positions[i].c;
        b2Fixed a = m_positions[i].a;
        b2Vec2 v = m_velocities[i].v;
        b2Fixed w = m_velocities[i].w;

        integratePosition(h, &c, &a, &v, &w);

        m_positions[i].c = c;
        m_positions[i].a = a;
        m_velocities[i].v = v;
        m_velocities[i].w = w;
    }

    timer->Reset();
    bool positionSolved = false;
    for (int32_t i = 0; i < step.positionIterations; ++i)
    {
        const bool contactsOkay = contactSolver.SolvePositionConstraints();

        bool jointsOkay = true;
        for (int32_t j = 0; j < m_jointCount; ++j)
        {
            const bool jointOkay = rows != nullptr && rows[j].indexA >= 0
                                       ? b2SolveRevolutePointRowPosition(rows + j, m_positions)
                                       : m_joints[j]->SolvePositionConstraints(solverData);
            jointsOkay = jointsOkay && jointOkay;
        }

        if (contactsOkay && jointsOkay)
        {
            positionSolved = true;
            break;
        }
    }

    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Body* body = m_bodies[i];
        body->m_sweep.c = m_positions[i].c;
        body->m_sweep.a = m_positions[i].a;
        body->m_linearVelocity = m_velocities[i].v;
        body->m_angularVelocity = m_velocities[i].w;
        body->SynchronizeTransform();
    }

    profile->solvePosition = timer->GetMilliseconds();

    Report(contactSolver.m_velocityConstraints);
    return positionSolved;
}

void b2Island::SolveTOI(const b2TimeStep& subStep, int32_t toiIndexA, int32_t toiIndexB)
{
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        const b2Body* b = m_bodies[i];
        m_positions[i].c = b->m_sweep.c;
        m_positions[i].a = b->m_sweep.a;
        m_velocities[i].v = b->m_linearVelocity;
        m_velocities[i].w = b->m_angularVelocity;
    }

    b2ContactSolverDef contactSolverDef;
    contactSolverDef.contacts = m_contacts;
    contactSolverDef.count = m_contactCount;
    contactSolverDef.allocator = m_allocator;
    contactSolverDef.step = subStep;
    contactSolverDef.positions = m_positions;
    contactSolverDef.velocities = m_velocities;
    b2ContactSolver contactSolver(&contactSolverDef);

    // Push the time-of-impact bodies apart first.
    for (int32_t i = 0; i < subStep.positionIterations; ++i)
    {
        if (contactSolver.SolveTOIPositionConstraints(toiIndexA, toiIndexB))
            break;
    }

    // The sweeps of the two bodies start at the solved place.
    m_bodies[toiIndexA]->m_sweep.c0 = m_positions[toiIndexA].c;
    m_bodies[toiIndexA]->m_sweep.a0 = m_positions[toiIndexA].a;
    m_bodies[toiIndexB]->m_sweep.c0 = m_positions[toiIndexB].c;
    m_bodies[toiIndexB]->m_sweep.a0 = m_positions[toiIndexB].a;

    // No warm starting: the impulses of this sub-step are not kept.
    contactSolver.InitializeVelocityConstraints();
    // A sub-step's island has no joints.
    contactSolver.SolveVelocityPasses(subStep.velocityIterations);

    const b2Fixed h = subStep.dt;
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Vec2 c = m_positions[i].c;
        b2Fixed a = m_positions[i].a;
        b2Vec2 v = m_velocities[i].v;
        b2Fixed w = m_velocities[i].w;

        integratePosition(h, &c, &a, &v, &w);

        m_positions[i].c = c;
        m_positions[i].a = a;
        m_velocities[i].v = v;
        m_velocities[i].w = w;

        b2Body* body = m_bodies[i];
        body->m_sweep.c = c;
        body->m_sweep.a = a;
        body->m_linearVelocity = v;
        body->m_angularVelocity = w;
        body->SynchronizeTransform();
    }

    contactSolver.SyncImpulses();
    Report(contactSolver.m_velocityConstraints);
}

void b2Island::Report(const b2ContactVelocityConstraint* constraints)
{
    if (m_listener == nullptr)
        return;

    for (int32_t i = 0; i < m_contactCount; ++i)
    {
        b2Contact* c = m_contacts[i];
        const b2ContactVelocityConstraint* vc = constraints + i;

        b2ContactImpulse impulse;
        impulse.count = vc->pointCount;
        for (int32_t j = 0; j < vc->pointCount; ++j)
        {
            impulse.normalImpulses[j] = vc->points[j].normalImpulse;
            impulse.tangentImpulses[j] = vc->points[j].tangentImpulse;
        }

        m_listener->PostSolve(c, &impulse);
    }
}
