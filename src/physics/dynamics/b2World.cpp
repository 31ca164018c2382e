/*
 * Owns the bodies, joints and particle systems of a simulation and advances them in time. Step
 * first updates the contacts, then Solve groups awake bodies into islands and integrates them over
 * the whole step, and SolveTOI goes back to handle fast pairs at their moment of impact. Bodies,
 * fixtures and joints come from the block allocator, while the islands' working arrays come from
 * the stack allocator and must be freed in reverse order. While a step runs the world is locked,
 * and the create and destroy calls return without doing anything. Queries, ray casts and debug
 * drawing read the same lists and broad phase.
 */
#include "physics/dynamics/b2World.h"

#include "physics/dynamics/b2Body.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/common/b2Draw.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2Island.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/particles/b2ParticleSystem.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/joints/b2PulleyJoint.h"
#include "physics/collision/b2TimeOfImpact.h"
#include "physics/common/b2Timer.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <algorithm>
#include <new>

namespace
{

// Limits of one continuous-collision sub-step.
constexpr int32_t kMaxTOIContacts = 32;
// Two bodies for each contact, so 64 for the 32 contacts.
constexpr int32_t kMaxTOIBodies = 2 * kMaxTOIContacts;
// Compared with a greater-than test, so a contact can be picked with counts 0 to 8, nine times in
// a step, before the scan passes over it.
constexpr int32_t kMaxSubSteps = 8;
// An upper bound; the island stops earlier once the two bodies are far enough apart.
constexpr int32_t kTOIPositionIterations = 20;
// A time of impact this close to the end of the step ends the pass.
constexpr b2Fixed kTOICompletion = b2Fixed::fromRaw(b2Fixed::kOne - 10 * 4);

// Broad-phase query hook that hands each proxy's fixture to the caller.
struct QueryWrapper
{
    bool QueryCallback(int32_t proxyId)
    {
        const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        // The callback's answer goes back to the broad phase unchanged, so the callback decides
        // whether the query goes on.
        return callback->ReportFixture(proxy->fixture);
    }

    const b2BroadPhase* broadPhase;
    b2QueryCallback* callback;
};

// Broad-phase ray hook: casts against the proxy's shape child and reports
// hits with their world point.
struct RayCastWrapper
{
    b2Fixed RayCastCallback(const b2RayCastInput& input, int32_t proxyId)
    {
        const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        const int32_t index = proxy->childIndex;

        b2RayCastOutput output;
        const bool hit = fixture->GetShape()->RayCast(&output, input, fixture->GetBody()->GetTransform(), index);
        // A miss hands back the current limit, so the ray keeps its length for the proxies still
        // to come.
        if (!hit)
            return input.maxFraction;

        const b2Fixed fraction = output.fraction;
        // The hit point is a blend of the two ends: with p1 (0, 0), p2 (8, 4) and a fraction of
        // 0.25 it is (2, 1).
        const b2Fixed rest = b2_fixedOne - fraction;
        const b2Vec2 point(rest * input.p1.x + fraction * input.p2.x, rest * input.p1.y + fraction * input.p2.y);
        // The returned value becomes the ray's new limit, which lets the callback shorten the ray,
        // stop it or let it run on.
        return callback->ReportFixture(fixture, point, output.normal, fraction);
    }

    const b2BroadPhase* broadPhase;
    b2RayCastCallback* callback;
};

}  // namespace

b2World::b2World(const b2Vec2& gravity)
{
    m_destructionListener = nullptr;
    m_debugDraw = nullptr;

    m_bodyList = nullptr;
    m_jointList = nullptr;
    m_particleSystemList = nullptr;
    // Static bodies have a list of their own, so the walks made in every step do not touch them.
    m_staticBodyList = nullptr;

    m_bodyCount = 0;
    m_jointCount = 0;
    m_staticBodyCount = 0;

    m_warmStarting = true;
    m_continuousPhysics = true;
    m_subStepping = false;
    // True while no step is left half done; SolveTOI clears it when sub-stepping stops after a
    // single event.
    m_stepComplete = true;

    m_allowSleep = true;
    m_gravity = gravity;

    m_flags = e_clearForces;
    // Makes dtRatio 0 in the first step, as there is no earlier step to scale impulses from.
    m_inv_dt0 = b2Fixed();

    // The contact manager and the stack allocator keep pointers to members of this world, so a
    // world must stay at its address.
    m_contactManager.m_allocator = &m_blockAllocator;
    m_stackAllocator.SetOverflowCallbacks(b2RecyclingAllocator::AllocateCallback,
                                          b2RecyclingAllocator::FreeCallback, &m_scratchBlocks);

    m_profile = b2Profile();
}

b2World::~b2World()
{
    // Shapes may hold heap memory of their own (chains); everything else goes
    // with the block allocator.
    for (b2Body* lists[2] = {m_bodyList, m_staticBodyList}; b2Body* head : lists)
    {
        for (b2Body* b = head; b; b = b->m_next)
        {
            b2Fixture* f = b->m_fixtureList;
            while (f)
            {
                b2Fixture* next = f->m_next;
                // The proxies are not taken out one by one, since the whole broad phase goes with
                // the world. Only the memory held by the shapes matters here.
                f->m_proxyCount = 0;
                f->Destroy(&m_blockAllocator);
                f = next;
            }
        }
    }

    // DestroyParticleSystem returns at once in a locked world, and the loop below would then never
    // end.
    m_flags &= ~static_cast<uint32_t>(e_locked);
    while (m_particleSystemList)
        DestroyParticleSystem(m_particleSystemList);

    // This array comes from b2Alloc and not from the block allocator, so it has to be freed by
    // itself.
    if (m_sweepList != nullptr)
        b2Free(m_sweepList);
}

void b2World::SetContactListener(b2ContactListener* listener)
{
    m_contactManager.m_contactListener = listener;
}

b2Body* b2World::CreateBody(const b2BodyDef* def)
{
    if (IsLocked() || def == nullptr)
        return nullptr;

    void* mem = m_blockAllocator.Allocate(sizeof(b2Body));
    // Built in place in allocator memory; DestroyBody therefore calls the destructor by hand and
    // frees the block with the same size.
    b2Body* b = new (mem) b2Body(def, this);

    if (b->m_type == b2_staticBody)
        LinkBody(b, &m_staticBodyList, &m_staticBodyCount);
    else
        LinkBody(b, &m_bodyList, &m_bodyCount);

    return b;
}

void b2World::DestroyBody(b2Body* b)
{
    // A locked world is in the middle of walking its lists, so the call is dropped, not put off
    // until later.
    if (IsLocked() || b == nullptr)
        return;

    // Joints first, announced before they go.
    b2JointEdge* je = b->m_jointList;
    while (je)
    {
        b2JointEdge* je0 = je;
        // The edge is stored inside the joint that is about to be destroyed, so the next one has
        // to be read first.
        je = je->next;

        // The listener is told while the joint is still whole and linked.
        if (m_destructionListener)
            m_destructionListener->SayGoodbye(je0->joint);

        DestroyJoint(je0->joint);
        b->m_jointList = je;
    }
    b->m_jointList = nullptr;

    b2ContactEdge* ce = b->m_contactList;
    while (ce)
    {
        b2ContactEdge* ce0 = ce;
        ce = ce->next;
        // Contacts point at fixtures, so they go before the fixtures do.
        m_contactManager.Destroy(ce0->contact);
    }
    b->m_contactList = nullptr;

    b2Fixture* f = b->m_fixtureList;
    while (f)
    {
        b2Fixture* f0 = f;
        f = f->m_next;

        if (m_destructionListener)
            m_destructionListener->SayGoodbye(f0);

        // The proxies leave first: the broad phase holds pointers into the array that Destroy
        // frees on the next line.
        f0->DestroyProxies(&m_contactManager.m_broadPhase);
        f0->Destroy(&m_blockAllocator);
        f0->~b2Fixture();
        m_blockAllocator.Free(f0, sizeof(b2Fixture));

        // The head moves on after each fixture, so a listener called for the next one finds only
        // living fixtures in the body's list.
        b->m_fixtureList = f;
        b->m_fixtureCount -= 1;
    }
    b->m_fixtureList = nullptr;
    b->m_fixtureCount = 0;

    // The body must be in the list that matches its present type, otherwise the wrong head and
    // count would be changed.
    if (b->m_type == b2_staticBody)
        UnlinkBody(b, &m_staticBodyList, &m_staticBodyCount);
    else
        UnlinkBody(b, &m_bodyList, &m_bodyCount);

    b->~b2Body();
    m_blockAllocator.Free(b, sizeof(b2Body));
}

// Takes a body out of a doubly linked list. The head changes only when the body was first, and the
// cleared links leave the body ready for LinkBody.
void b2World::UnlinkBody(b2Body* body, b2Body** head, int32_t* count)
{
    if (body->m_prev)
        body->m_prev->m_next = body->m_next;
    if (body->m_next)
        body->m_next->m_prev = body->m_prev;
    if (body == *head)
        *head = body->m_next;
    body->m_prev = nullptr;
    body->m_next = nullptr;
    --*count;
}

// Puts the body at the front, so the newest body is visited first. The list order also sets the
// order in which Solve builds its islands.
void b2World::LinkBody(b2Body* body, b2Body** head, int32_t* count)
{
    body->m_prev = nullptr;
    body->m_next = *head;
    if (*head)
        (*head)->m_prev = body;
    *head = body;
    ++*count;
}

b2Joint* b2World::CreateJoint(const b2JointDef* def)
{
    if (IsLocked() || def == nullptr || def->bodyA == nullptr || def->bodyB == nullptr)
        return nullptr;
    // Types outside this range are refused before anything is allocated.
    if (def->type < e_revoluteJoint || def->type > e_motorJoint)
        return nullptr;

    b2Joint* j = b2Joint::Create(def, &m_blockAllocator);
    if (j == nullptr)
        return nullptr;

    LinkJoint(j);

    // Contacts between the two bodies may have to go.
    if (!def->collideConnected)
    {
        // Walking one body's list is enough, because a contact between the two has an edge in the
        // lists of both. The contact is only flagged here, not destroyed.
        for (b2ContactEdge* edge = def->bodyB->GetContactList(); edge; edge = edge->next)
        {
            if (edge->other == def->bodyA)
                edge->contact->FlagForFiltering();
        }
    }

    return j;
}

// Links the joint into the world's list and into the joint lists of both bodies. The two edges are
// part of the joint, so nothing is allocated, and each edge names the opposite body so that the
// island search can cross the joint.
void b2World::LinkJoint(b2Joint* j)
{
    j->m_prev = nullptr;
    j->m_next = m_jointList;
    if (m_jointList)
        m_jointList->m_prev = j;
    m_jointList = j;
    ++m_jointCount;

    b2Body* bodyA = j->m_bodyA;
    b2Body* bodyB = j->m_bodyB;

    j->m_edgeA.joint = j;
    j->m_edgeA.other = bodyB;
    j->m_edgeA.prev = nullptr;
    j->m_edgeA.next = bodyA->m_jointList;
    if (bodyA->m_jointList)
        bodyA->m_jointList->prev = &j->m_edgeA;
    bodyA->m_jointList = &j->m_edgeA;

    j->m_edgeB.joint = j;
    j->m_edgeB.other = bodyA;
    j->m_edgeB.prev = nullptr;
    j->m_edgeB.next = bodyB->m_jointList;
    if (bodyB->m_jointList)
        bodyB->m_jointList->prev = &j->m_edgeB;
    bodyB->m_jointList = &j->m_edgeB;
}

void b2World::DestroyJoint(b2Joint* j)
{
    if (IsLocked() || j == nullptr)
        return;

    // Copied now because it is needed after the joint has been destroyed; the two body pointers
    // are copied for the same reason.
    const bool collideConnected = j->m_collideConnected;

    if (j->m_prev)
        j->m_prev->m_next = j->m_next;
    if (j->m_next)
        j->m_next->m_prev = j->m_prev;
    if (j == m_jointList)
        m_jointList = j->m_next;

    b2Body* bodyA = j->m_bodyA;
    b2Body* bodyB = j->m_bodyB;

    // Sleeping bodies would otherwise stay where the joint held them, since Solve starts only from
    // awake ones.
    bodyA->SetAwake(true);
    bodyB->SetAwake(true);

    // Each edge is unlinked from its neighbours, and the body's head moves on only if this edge
    // was the first.
    if (j->m_edgeA.prev)
        j->m_edgeA.prev->next = j->m_edgeA.next;
    if (j->m_edgeA.next)
        j->m_edgeA.next->prev = j->m_edgeA.prev;
    if (&j->m_edgeA == bodyA->m_jointList)
        bodyA->m_jointList = j->m_edgeA.next;
    j->m_edgeA.prev = nullptr;
    j->m_edgeA.next = nullptr;

    if (j->m_edgeB.prev)
        j->m_edgeB.prev->next = j->m_edgeB.next;
    if (j->m_edgeB.next)
        j->m_edgeB.next->prev = j->m_edgeB.prev;
    if (&j->m_edgeB == bodyB->m_jointList)
        bodyB->m_jointList = j->m_edgeB.next;
    j->m_edgeB.prev = nullptr;
    j->m_edgeB.next = nullptr;

    b2Joint::Destroy(j, &m_blockAllocator);

    --m_jointCount;

    // The bodies may collide again.
    if (!collideConnected)
    {
        // Flagged contacts are filtered again, this time without the joint in the bodies' lists.
        for (b2ContactEdge* edge = bodyB->GetContactList(); edge; edge = edge->next)
        {
            if (edge->other == bodyA)
                edge->contact->FlagForFiltering();
        }
    }
}

b2ParticleSystem* b2World::CreateParticleSystem(const b2ParticleSystemDef* def)
{
    // Radius and density must both be above zero; anything else gives a null result, as does a
    // locked world.
    if (IsLocked() || def == nullptr || def->radius.raw() <= 0 || def->density.raw() <= 0)
        return nullptr;

    void* mem = m_blockAllocator.Allocate(sizeof(b2ParticleSystem));
    b2ParticleSystem* p = new (mem) b2ParticleSystem(def, this);

    p->m_prev = nullptr;
    p->m_next = m_particleSystemList;
    if (m_particleSystemList)
        m_particleSystemList->m_prev = p;
    m_particleSystemList = p;
    return p;
}

void b2World::DestroyParticleSystem(b2ParticleSystem* p)
{
    if (IsLocked() || p == nullptr)
        return;

    // Unlinked before the destructor runs, so the world's list does not hold a dead system.
    if (p->m_prev)
        p->m_prev->m_next = p->m_next;
    if (p->m_next)
        p->m_next->m_prev = p->m_prev;
    if (p == m_particleSystemList)
        m_particleSystemList = p->m_next;

    p->~b2ParticleSystem();
    m_blockAllocator.Free(p, sizeof(b2ParticleSystem));
}

void b2World::SetAllowSleeping(bool flag)
{
    if (flag == m_allowSleep)
        return;

    m_allowSleep = flag;
    // Switching sleep off has to wake the bodies already asleep, as Solve would not pick them as
    // seeds. Switching it on needs nothing, because the islands put bodies to sleep themselves.
    if (!m_allowSleep)
    {
        for (b2Body* b = m_bodyList; b; b = b->m_next)
            b->SetAwake(true);
    }
}

// Covers m_bodyList only; forces are integrated for dynamic bodies alone, and those are in this
// list.
void b2World::ClearForces()
{
    for (b2Body* b = m_bodyList; b; b = b->m_next)
    {
        b->m_force.SetZero();
        b->m_torque = b2Fixed();
    }
}

// Advances the world by dt. The order matters: contacts are brought up to date before the solvers
// read them, and the continuous pass works on the sweeps that Solve leaves behind. With dt at 0
// only the contacts are updated and nothing moves.
void b2World::Step(const b2Fixed& dt, int32_t velocityIterations, int32_t positionIterations,
                   int32_t particleIterations)
{
    b2StepClock::Scope clock;
    b2Timer stepTimer(m_profiling);

    // Fixtures added since the last step get their contacts now.
    if (m_flags & e_newFixture)
    {
        // Done before Collide, so that the new pairs are already evaluated in this step.
        m_contactManager.FindNewContacts();
        m_flags &= ~static_cast<uint32_t>(e_newFixture);
    }

    // From here until the flag is cleared, listeners cannot create or destroy bodies, joints or
    // particle systems, and the lists walked below stay intact.
    m_flags |= e_locked;

    b2TimeStep step;
    step.dt = dt;
    step.velocityIterations = velocityIterations;
    step.positionIterations = positionIterations;
    step.particleIterations = particleIterations;
    // A zero or negative dt gives 0 and avoids the division.
    step.inv_dt = dt.raw() > 0 ? dt.reciprocal() : b2Fixed();
    // Scales the impulses kept from the last step. If that step was 1/60 s and this one is 1/30 s,
    // the ratio is 60 / 30 = 2.
    step.dtRatio = m_inv_dt0 * dt;
    step.warmStarting = m_warmStarting;

    {
        b2Timer timer(m_profiling);
        m_contactManager.Collide();
        m_profile.collide = timer.GetMilliseconds();
    }

    // Skipped while an earlier step is still being finished in sub-steps, since its bodies have
    // already been integrated.
    if (m_stepComplete && step.dt.raw() > 0)
    {
        b2Timer timer(m_profiling);
        // The particle systems are solved first, before the bodies move in this step.
        for (b2ParticleSystem* p = m_particleSystemList; p; p = p->GetNext())
            p->Solve(step);
        Solve(step);
        m_profile.solve = timer.GetMilliseconds();
    }

    if (m_continuousPhysics && step.dt.raw() > 0)
    {
        b2Timer timer(m_profiling);
        SolveTOI(step);
        m_profile.solveTOI = timer.GetMilliseconds();
    }

    // A zero step leaves the old value, so the ratio of the next real step still refers to the
    // last one that moved anything.
    if (step.dt.raw() > 0)
        m_inv_dt0 = step.inv_dt;

    // With the flag set a force lasts for one step; without it the caller has to call ClearForces.
    if (m_flags & e_clearForces)
        ClearForces();

    m_flags &= ~static_cast<uint32_t>(e_locked);

    m_profile.step = stepTimer.GetMilliseconds();
}

void b2World::Solve(const b2TimeStep& step)
{
    // Drawing interpolates from here; one walk of the list also clears the
    // island marks.
    for (b2Body* b = m_bodyList; b; b = b->m_next)
    {
        b->m_xf0 = b->m_xf;
        b->m_flags &= static_cast<uint16_t>(~b2Body::e_islandFlag);
    }

    m_profile.solveInit = 0.0f;
    m_profile.solveVelocity = 0.0f;
    m_profile.solvePosition = 0.0f;

    // Sized for the worst case of one island holding everything. The same island object is then
    // reused through Clear, with no allocation for each group.
    const int32_t totalBodies = m_bodyCount + m_staticBodyCount;
    b2Island island(totalBodies, m_contactManager.m_contactCount, m_jointCount, &m_stackAllocator,
                    m_contactManager.m_contactListener);

    for (b2Contact* c = m_contactManager.m_contactList; c; c = c->m_next)
        c->m_flags &= ~static_cast<uint32_t>(b2Contact::e_islandFlag);
    for (b2Joint* j = m_jointList; j; j = j->m_next)
        j->m_islandFlag = false;

    // Depth-first search over the constraint graph.
    b2Body** stack =
        static_cast<b2Body**>(m_stackAllocator.Allocate(totalBodies * static_cast<int32_t>(sizeof(b2Body*))));
    // Only this list provides seeds, so a static body is reached solely through a contact or a
    // joint.
    for (b2Body* seed = m_bodyList; seed; seed = seed->m_next)
    {
        if (seed->m_flags & b2Body::e_islandFlag)
            continue;
        if (!seed->IsAwake() || !seed->IsActive())
            continue;

        island.Clear();
        int32_t stackCount = 0;
        stack[stackCount++] = seed;
        // Marked when pushed, not when popped, so a body is on the stack at most once for an
        // island and the stack cannot outgrow totalBodies.
        seed->m_flags |= b2Body::e_islandFlag;

        while (stackCount > 0)
        {
            b2Body* b = stack[--stackCount];
            island.Add(b);

            // Everything connected to an awake body wakes up.
            b->SetAwake(true);

            // Static bodies do not carry an island across.
            if (b->m_type == b2_staticBody)
                continue;

            for (b2ContactEdge* ce = b->m_contactList; ce; ce = ce->next)
            {
                b2Contact* contact = ce->contact;

                // A contact is seen from both of its bodies, and the mark keeps it from being
                // added twice.
                if (contact->m_flags & b2Contact::e_islandFlag)
                    continue;
                if (!contact->IsEnabled() || !contact->IsTouching())
                    continue;
                // Sensors report overlap but push nothing, so they do not join bodies into an
                // island.
                if (contact->m_fixtureA->m_isSensor || contact->m_fixtureB->m_isSensor)
                    continue;

                island.Add(contact);
                contact->m_flags |= b2Contact::e_islandFlag;

                b2Body* other = ce->other;
                // The contact still counts when the body is already in; only the second push is
                // left out.
                if (other->m_flags & b2Body::e_islandFlag)
                    continue;

                stack[stackCount++] = other;
                other->m_flags |= b2Body::e_islandFlag;
            }

            for (b2JointEdge* je = b->m_jointList; je; je = je->next)
            {
                if (je->joint->m_islandFlag)
                    continue;

                b2Body* other = je->other;
                // A joint to an inactive body is left out of the island, so it exerts nothing in
                // this step.
                if (!other->IsActive())
                    continue;

                island.Add(je->joint);
                je->joint->m_islandFlag = true;

                if (other->m_flags & b2Body::e_islandFlag)
                    continue;

                stack[stackCount++] = other;
                other->m_flags |= b2Body::e_islandFlag;
            }
        }

        b2Profile profile;
        // With profiling off the local profile stays at zero, and the sums below add nothing.
        island.Solve(m_profiling ? &profile : nullptr, step, m_gravity, m_allowSleep);
        m_profile.solveInit += profile.solveInit;
        m_profile.solveVelocity += profile.solveVelocity;
        m_profile.solvePosition += profile.solvePosition;

        // Static bodies may join later islands.
        for (int32_t i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* b = island.m_bodies[i];
            if (b->m_type == b2_staticBody)
                b->m_flags &= static_cast<uint16_t>(~b2Body::e_islandFlag);
        }
    }
    // The stack was taken after the island's arrays, so it has to go before the island's
    // destructor frees those.
    m_stackAllocator.Free(stack);

    {
        b2Timer timer(m_profiling);
        for (b2Body* b = m_bodyList; b; b = b->m_next)
        {
            // A body without the mark was in no island and has not moved, so its proxies are still
            // right.
            if ((b->m_flags & b2Body::e_islandFlag) == 0)
                continue;
            b->SynchronizeFixtures();
        }

        // Runs after all boxes have moved, so a pair is judged by the new place of both its
        // members.
        m_contactManager.FindNewContacts();
        m_profile.broadphase = timer.GetMilliseconds();
    }
}

// Collects the contacts that the continuous pass has to look at, so that its repeated scans need
// not walk the whole contact list.
void b2World::RebuildSweepList()
{
    if (m_sweepCapacity < m_contactManager.m_contactCount)
    {
        if (m_sweepList != nullptr)
            b2Free(m_sweepList);
        // Grows to at least double: a capacity of 100 becomes 200 for 120 contacts but 300 for
        // 300. The old entries are not copied, as the list is filled again from the start.
        m_sweepCapacity = std::max(m_contactManager.m_contactCount, 2 * m_sweepCapacity);
        m_sweepList = static_cast<b2Contact**>(b2Alloc(m_sweepCapacity * static_cast<int32_t>(sizeof(b2Contact*))));
    }

    m_sweepCount = 0;
    for (b2Contact* c = m_contactManager.m_contactList; c; c = c->m_next)
    {
        const b2Fixture* fA = c->m_fixtureA;
        const b2Fixture* fB = c->m_fixtureB;
        const b2Body* bA = fA->m_body;
        const b2Body* bB = fB->m_body;
        // A pair qualifies without sensors and with at least one bullet or non-dynamic body, the
        // same test that SolveTOI makes.
        const bool sweepable = !fA->m_isSensor && !fB->m_isSensor &&
                               (bA->IsBullet() || bA->m_type != b2_dynamicBody || bB->IsBullet() ||
                                bB->m_type != b2_dynamicBody);
        // A contact with a stored time of impact is kept whatever its bodies are now, because
        // SolveTOI uses the stored time before it looks at them.
        if (sweepable || (c->m_flags & b2Contact::e_toiFlag) != 0)
            m_sweepList[m_sweepCount++] = c;
    }
    m_contactManager.m_sweepListStale = false;
}

// Repeatedly finds the earliest impact left in the step, moves the two bodies there, solves a
// small island around them for the remaining time and scans again. It ends when no impact is left
// before the end of the step, or after one event when sub-stepping.
void b2World::SolveTOI(const b2TimeStep& step)
{
    b2Island island(kMaxTOIBodies, kMaxTOIContacts, 0, &m_stackAllocator, m_contactManager.m_contactListener);

    // A step being resumed keeps its marks, counts and sweep times; only a fresh one starts from
    // zero.
    if (m_stepComplete)
    {
        for (b2Body* b = m_bodyList; b; b = b->m_next)
            b->m_flags &= static_cast<uint16_t>(~b2Body::e_islandFlag);

        for (b2Contact* c = m_contactManager.m_contactList; c; c = c->m_next)
        {
            c->m_flags &= ~static_cast<uint32_t>(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
            c->m_toiCount = 0;
            c->m_toi = b2_fixedOne;
            // Reset through the contacts because static bodies are not in m_bodyList, yet their
            // sweep times are compared below.
            c->m_fixtureA->m_body->m_sweep.alpha0 = b2Fixed();
            c->m_fixtureB->m_body->m_sweep.alpha0 = b2Fixed();
        }
    }

    // Solve the earliest time-of-impact event, then look again.
    for (;;)
    {
        b2Contact* minContact = nullptr;
        // Starts at 1 with a strict comparison, so a contact whose time is 1, meaning no impact,
        // is never chosen.
        b2Fixed minAlpha = b2_fixedOne;

        // Contacts outside the list would be skipped below anyway; new or
        // destroyed contacts and changes of a body's bullet or type or a
        // fixture's sensor state mark it stale. A kept list may hold
        // contacts that no longer qualify: their visit below changes nothing.
        if (m_contactManager.m_sweepListStale)
            RebuildSweepList();
        for (int32_t k = 0; k < m_sweepCount; ++k)
        {
            b2Contact* c = m_sweepList[k];
            if (!c->IsEnabled())
                continue;
            if (c->m_toiCount > kMaxSubSteps)
                continue;

            b2Fixed alpha = b2_fixedOne;
            // The time is still valid if neither body has been moved by an event since, which
            // saves the costly computation.
            if (c->m_flags & b2Contact::e_toiFlag)
            {
                alpha = c->m_toi;
            }
            else
            {
                b2Fixture* fA = c->m_fixtureA;
                b2Fixture* fB = c->m_fixtureB;
                if (fA->m_isSensor || fB->m_isSensor)
                    continue;

                b2Body* bA = fA->m_body;
                b2Body* bB = fB->m_body;

                const b2BodyType typeA = bA->m_type;
                const b2BodyType typeB = bB->m_type;

                const bool activeA = bA->IsAwake() && typeA != b2_staticBody;
                const bool activeB = bB->IsAwake() && typeB != b2_staticBody;
                // If neither body is both awake and non-static, nothing moves and there is no
                // impact to find.
                if (!activeA && !activeB)
                    continue;

                // Only bullets, or pairs with a non-dynamic body, are swept.
                const bool collideA = bA->IsBullet() || typeA != b2_dynamicBody;
                const bool collideB = bB->IsBullet() || typeB != b2_dynamicBody;
                if (!collideA && !collideB)
                    continue;

                // Bring both sweeps to the same start time.
                b2Fixed alpha0 = bA->m_sweep.alpha0;
                // Earlier events may have left one body further along. With start times of 0.25
                // and 0.5 the first sweep is advanced to 0.5, so that both describe the same
                // stretch of time.
                if (bA->m_sweep.alpha0 < bB->m_sweep.alpha0)
                {
                    alpha0 = bB->m_sweep.alpha0;
                    bA->m_sweep.Advance(alpha0);
                }
                else if (bB->m_sweep.alpha0 < bA->m_sweep.alpha0)
                {
                    alpha0 = bA->m_sweep.alpha0;
                    bB->m_sweep.Advance(alpha0);
                }

                b2TOIInput input;
                input.proxyA.Set(fA->GetShape(), c->m_indexA);
                input.proxyB.Set(fB->GetShape(), c->m_indexB);
                input.sweepA = bA->m_sweep;
                input.sweepB = bB->m_sweep;
                input.tMax = b2_fixedOne;

                b2TOIOutput output;
                b2TimeOfImpact(&output, &input);

                // The result is a fraction of the time left, not of the whole step. Starting at
                // 0.5 with a result of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
                const b2Fixed beta = output.t;
                if (output.state == b2TOIOutput::e_touching)
                    alpha = b2Min(alpha0 + beta * (b2_fixedOne - alpha0), b2_fixedOne);
                else
                    alpha = b2_fixedOne;

                c->m_toi = alpha;
                c->m_flags |= b2Contact::e_toiFlag;
            }

            // On equal times the contact found first is kept, so the choice depends only on the
            // list order.
            if (alpha < minAlpha)
            {
                minContact = c;
                minAlpha = alpha;
            }
        }

        // The limit is 65496 / 65536, about 0.9994; an impact later than that is left to the next
        // step.
        if (minContact == nullptr || minAlpha > kTOICompletion)
        {
            m_stepComplete = true;
            break;
        }

        b2Body* bA = minContact->m_fixtureA->m_body;
        b2Body* bB = minContact->m_fixtureB->m_body;

        // Saved before the bodies are advanced, to undo the move if the contact turns out not to
        // touch.
        const b2Sweep backup1 = bA->m_sweep;
        const b2Sweep backup2 = bB->m_sweep;

        bA->Advance(minAlpha);
        bB->Advance(minAlpha);

        // The manifold has to be worked out again at the place of impact, and the listener may
        // react to it here.
        minContact->Update(m_contactManager.m_contactListener);
        minContact->m_flags &= ~static_cast<uint32_t>(b2Contact::e_toiFlag);
        // Counted even if the event is dropped below, which bounds how often one contact can be
        // picked.
        ++minContact->m_toiCount;

        // A listener may have disabled it, or the bodies just miss.
        if (!minContact->IsEnabled() || !minContact->IsTouching())
        {
            // Disabled so that the next scan passes over it; with the sweeps restored the same
            // impact would otherwise be found again.
            minContact->SetEnabled(false);
            bA->m_sweep = backup1;
            bB->m_sweep = backup2;
            bA->SynchronizeTransform();
            bB->SynchronizeTransform();
            continue;
        }

        bA->SetAwake(true);
        bB->SetAwake(true);

        island.Clear();
        // These two go in first, and Add stores the island indexes that SolveTOI is given later.
        island.Add(bA);
        island.Add(bB);
        island.Add(minContact);

        bA->m_flags |= b2Body::e_islandFlag;
        bB->m_flags |= b2Body::e_islandFlag;
        minContact->m_flags |= b2Contact::e_islandFlag;

        // Pull in the contacts of the two bodies that the sub-step must see.
        b2Body* bodies[2] = {bA, bB};
        for (b2Body* body : bodies)
        {
            // Only dynamic bodies bring in neighbours, as the others are not pushed by their
            // contacts.
            if (body->m_type != b2_dynamicBody)
                continue;

            for (b2ContactEdge* ce = body->m_contactList; ce; ce = ce->next)
            {
                // A full island simply stops growing; contacts that do not fit are left out of
                // this sub-step.
                if (island.m_bodyCount == island.m_bodyCapacity)
                    break;
                if (island.m_contactCount == island.m_contactCapacity)
                    break;

                b2Contact* contact = ce->contact;
                if (contact->m_flags & b2Contact::e_islandFlag)
                    continue;

                b2Body* other = ce->other;
                // Two dynamic bodies are taken together only if one of them is a bullet, in line
                // with the rule for the scan.
                if (other->m_type == b2_dynamicBody && !body->IsBullet() && !other->IsBullet())
                    continue;

                if (contact->m_fixtureA->m_isSensor || contact->m_fixtureB->m_isSensor)
                    continue;

                const b2Sweep backup = other->m_sweep;
                // Bodies already in the island stand at minAlpha, so only newcomers are moved
                // there.
                if ((other->m_flags & b2Body::e_islandFlag) == 0)
                    other->Advance(minAlpha);

                contact->Update(m_contactManager.m_contactListener);

                if (!contact->IsEnabled() || !contact->IsTouching())
                {
                    // Puts a newcomer back where it was. For a body already in the island the
                    // saved sweep is its present one.
                    other->m_sweep = backup;
                    other->SynchronizeTransform();
                    continue;
                }

                contact->m_flags |= b2Contact::e_islandFlag;
                island.Add(contact);

                if (other->m_flags & b2Body::e_islandFlag)
                    continue;

                other->m_flags |= b2Body::e_islandFlag;
                // Waking is left out for static bodies, which take part but do not move.
                if (other->m_type != b2_staticBody)
                    other->SetAwake(true);
                island.Add(other);
            }
        }

        b2TimeStep subStep;
        // The time left after the impact: a step of 1/60 s with the impact at 0.75 leaves 1/240 s.
        subStep.dt = step.dt * (b2_fixedOne - minAlpha);
        subStep.inv_dt = subStep.dt.reciprocal();
        subStep.dtRatio = b2_fixedOne;
        subStep.positionIterations = kTOIPositionIterations;
        subStep.velocityIterations = step.velocityIterations;
        subStep.particleIterations = step.particleIterations;
        // Stored impulses belong to a whole step and do not suit this short one, and the island's
        // sub-step solver does not apply them.
        subStep.warmStarting = false;
        island.SolveTOI(subStep, bA->m_islandIndex, bB->m_islandIndex);

        // Reset the island flags and move the proxies of the moved bodies.
        for (int32_t i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* body = island.m_bodies[i];
            body->m_flags &= static_cast<uint16_t>(~b2Body::e_islandFlag);

            // Proxies and times of impact are refreshed for dynamic bodies only.
            if (body->m_type != b2_dynamicBody)
                continue;

            body->SynchronizeFixtures();

            // Their times of impact are invalid now.
            for (b2ContactEdge* ce = body->m_contactList; ce; ce = ce->next)
                ce->contact->m_flags &= ~static_cast<uint32_t>(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
        }

        // The moved proxies may meet new fixtures, and such contacts must be there for the next
        // scan.
        m_contactManager.FindNewContacts();

        if (m_subStepping)
        {
            // The next Step sees this, leaves out Solve and goes on here with the following event.
            m_stepComplete = false;
            break;
        }
    }
}

// Reports a fixture once for each of its proxies that the query finds, so a chain with three
// children in the box can be reported three times.
void b2World::QueryAABB(b2QueryCallback* callback, const b2AABB& aabb) const
{
    QueryWrapper wrapper;
    wrapper.broadPhase = &m_contactManager.m_broadPhase;
    wrapper.callback = callback;
    m_contactManager.m_broadPhase.Query(&wrapper, aabb);
}

void b2World::RayCast(b2RayCastCallback* callback, const b2Vec2& point1, const b2Vec2& point2) const
{
    RayCastWrapper wrapper;
    wrapper.broadPhase = &m_contactManager.m_broadPhase;
    wrapper.callback = callback;

    b2RayCastInput input;
    input.maxFraction = b2_fixedOne;
    input.p1 = point1;
    input.p2 = point2;
    m_contactManager.m_broadPhase.RayCast(&wrapper, input);

    for (b2ParticleSystem* p = m_particleSystemList; p; p = p->GetNext())
    {
        // Particle systems get the full segment, not one shortened by fixture hits, and only if
        // the callback asks for them.
        if (callback->ShouldQueryParticleSystem(p))
            p->RayCast(callback, point1, point2);
    }
}

// Draws one fixture through m_debugDraw, which must be set; DrawDebugData checks that before it
// calls.
void b2World::DrawShape(b2Fixture* fixture, const b2Transform& xf, const b2Color& color)
{
    switch (fixture->GetType())
    {
    case b2Shape::e_circle:
    {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
        const b2Vec2 center = b2Mul(xf, circle->m_p);
        // The cosine and sine of the angle form the body's x axis, so the drawn radius shows the
        // rotation.
        const b2Vec2 axis(xf.q.c, xf.q.s);
        m_debugDraw->DrawSolidCircle(center, circle->m_radius, axis, color);
        break;
    }
    case b2Shape::e_edge:
    {
        const b2EdgeShape* edge = static_cast<const b2EdgeShape*>(fixture->GetShape());
        m_debugDraw->DrawSegment(b2Mul(xf, edge->m_vertex1), b2Mul(xf, edge->m_vertex2), color);
        break;
    }
    case b2Shape::e_chain:
    {
        const b2ChainShape* chain = static_cast<const b2ChainShape*>(fixture->GetShape());
        // An empty chain has no first vertex to read. With n vertices the loop draws n - 1
        // segments.
        if (chain->m_count < 1)
            break;
        b2Vec2 v1 = b2Mul(xf, chain->m_vertices[0]);
        for (int32_t i = 1; i < chain->m_count; ++i)
        {
            const b2Vec2 v2 = b2Mul(xf, chain->m_vertices[i]);
            m_debugDraw->DrawSegment(v1, v2, color);
            v1 = v2;
        }
        break;
    }
    case b2Shape::e_polygon:
    {
        const b2PolygonShape* poly = static_cast<const b2PolygonShape*>(fixture->GetShape());
        // The transformed copy lives on the stack, so the polygon's count must not exceed this
        // limit.
        b2Vec2 vertices[b2_maxPolygonVertices];
        const int32_t count = poly->m_count;
        for (int32_t i = 0; i < count; ++i)
            vertices[i] = b2Mul(xf, poly->m_vertices[i]);
        m_debugDraw->DrawSolidPolygon(vertices, count, color);
        break;
    }
    default:
        break;
    }
}

void b2World::DrawJoint(b2Joint* joint)
{
    const b2Vec2 x1 = joint->GetBodyA()->GetTransform().p;
    const b2Vec2 x2 = joint->GetBodyB()->GetTransform().p;
    const b2Vec2 p1 = joint->GetAnchorA();
    const b2Vec2 p2 = joint->GetAnchorB();

    // Raw values over 65536: about 0.5, 0.8 and 0.8.
    const b2Color color(b2Fixed::fromRaw(32768), b2Fixed::fromRaw(52428), b2Fixed::fromRaw(52428));

    switch (joint->GetType())
    {
    case e_revoluteJoint:
        m_debugDraw->DrawCircle(p1, b2Fixed::fromRaw(3276), color);
        break;
    case e_distanceJoint:
    case e_ropeJoint:
        m_debugDraw->DrawSegment(p1, p2, color);
        break;
    case e_pulleyJoint:
    {
        // Draws each rope from its ground anchor to the body's anchor, then the line between the
        // two ground anchors.
        const b2PulleyJoint* pulley = static_cast<const b2PulleyJoint*>(joint);
        const b2Vec2 s1 = pulley->GetGroundAnchorA();
        const b2Vec2 s2 = pulley->GetGroundAnchorB();
        m_debugDraw->DrawSegment(s1, p1, color);
        m_debugDraw->DrawSegment(s2, p2, color);
        m_debugDraw->DrawSegment(s1, s2, color);
        break;
    }
    case e_mouseJoint:
        break;
    default:
        // Other joints show as a path from one body's origin through both anchors to the other
        // body's origin.
        m_debugDraw->DrawSegment(x1, p1, color);
        m_debugDraw->DrawSegment(p1, p2, color);
        m_debugDraw->DrawSegment(x2, p2, color);
        break;
    }
}

void b2World::DrawDebugData()
{
    if (m_debugDraw == nullptr)
        return;

    const uint32_t flags = m_debugDraw->GetFlags();
    auto rgb = [](int32_t r, int32_t g, int32_t b) {
        return b2Color(b2Fixed::fromRaw(r), b2Fixed::fromRaw(g), b2Fixed::fromRaw(b));
    };
    // The names give tenths: 19660 / 65536 is about 0.3, and 65536 is 1.
    constexpr int32_t k03 = 19660, k05 = 32768, k06 = 39321, k07 = 45875, k09 = 58982, k10 = 65536;

    if (flags & b2Draw::e_shapeBit)
    {
        for (b2Body* b = m_bodyList; b; b = b->GetNext())
        {
            const b2Transform& xf = b->GetTransform();
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                // Tested first, so an inactive body has the same colour whatever its type or sleep
                // state.
                if (!b->IsActive())
                    DrawShape(f, xf, rgb(k05, k05, k03));
                else if (b->GetType() == b2_kinematicBody)
                    DrawShape(f, xf, rgb(k05, k05, k09));
                else if (b->GetType() == b2_staticBody)
                    DrawShape(f, xf, rgb(k05, k09, k05));
                else if (b->IsAwake())
                    DrawShape(f, xf, rgb(k03, k10, k03));
                else
                    DrawShape(f, xf, rgb(k10, k03, k03));
            }
        }
    }

    if (flags & b2Draw::e_staticShapeBit)
    {
        // Static bodies are not in m_bodyList, so they need this second walk, which has a draw bit
        // of its own.
        for (b2Body* b = m_staticBodyList; b; b = b->GetNext())
        {
            const b2Transform& xf = b->GetTransform();
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                if (!b->IsActive())
                    DrawShape(f, xf, rgb(k05, k05, k05));
                else if (b->GetType() == b2_kinematicBody)
                    DrawShape(f, xf, rgb(k05, k05, k09));
                else if (b->GetType() == b2_staticBody)
                    DrawShape(f, xf, rgb(k05, k09, k05));
                else if (b->IsAwake())
                    DrawShape(f, xf, rgb(k09, k07, k07));
                else
                    DrawShape(f, xf, rgb(k06, k06, k06));
            }
        }
    }

    if (flags & b2Draw::e_particleBit)
    {
        for (b2ParticleSystem* p = m_particleSystemList; p; p = p->GetNext())
        {
            const int32_t count = p->GetParticleCount();
            if (count)
                m_debugDraw->DrawParticles(p->GetPositionBuffer(), p->GetRadius(), p->GetColorBufferIfAny(), count);
        }
    }

    if (flags & b2Draw::e_jointBit)
    {
        for (b2Joint* j = m_jointList; j; j = j->GetNext())
            DrawJoint(j);
    }

    if (flags & b2Draw::e_aabbBit)
    {
        const b2Color color = rgb(k09, k03, k09);
        const b2BroadPhase* bp = &m_contactManager.m_broadPhase;

        for (b2Body* b = m_bodyList; b; b = b->GetNext())
        {
            if (!b->IsActive())
                continue;

            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                for (int32_t i = 0; i < f->m_proxyCount; ++i)
                {
                    // The box is the one the broad phase tests with, not the tight box of the
                    // shape. Static bodies are not outlined, as only m_bodyList is walked.
                    const b2AABB aabb = bp->GetFatAABB(f->m_proxies[i].proxyId);
                    b2Vec2 vs[4];
                    // Corners go anticlockwise from the lower left.
                    vs[0].Set(aabb.lowerBound.x, aabb.lowerBound.y);
                    vs[1].Set(aabb.upperBound.x, aabb.lowerBound.y);
                    vs[2].Set(aabb.upperBound.x, aabb.upperBound.y);
                    vs[3].Set(aabb.lowerBound.x, aabb.upperBound.y);
                    m_debugDraw->DrawPolygon(vs, 4, color);
                }
            }
        }
    }

    if (flags & b2Draw::e_centerOfMassBit)
    {
        for (b2Body* b = m_bodyList; b; b = b->GetNext())
        {
            // A copy, so moving the origin to the centre of mass does not change the body.
            b2Transform xf = b->GetTransform();
            xf.p = b->GetWorldCenter();
            m_debugDraw->DrawTransform(xf);
        }
    }
}
