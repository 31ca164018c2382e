/*
 * Turns overlapping broad-phase proxies into contacts and keeps them on three intrusive lists: the
 * world's and one per body. FindNewContacts drives the broad phase, which calls back AddPair; that
 * rejects duplicates and filtered pairs, then creates and links a contact. Collide walks the world
 * list, destroying contacts that fail filtering or whose boxes separated and updating the rest.
 * LinkContact and Destroy mirror each other, so list membership, the contact count and the stale
 * mark on the sweep list change together.
 */
#include "physics/dynamics/b2ContactManager.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2WorldCallbacks.h"

b2ContactFilter b2_defaultFilter;
b2ContactListener b2_defaultListener;

bool b2ContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const b2Filter& filterA = fixtureA->GetFilterData();
    const b2Filter& filterB = fixtureB->GetFilterData();

    // A shared nonzero group overrides the category masks: two fixtures in group 3 collide, two in
    // group -3 do not. Group 0, or differing groups, falls through to the masks.
    if (filterA.groupIndex == filterB.groupIndex && filterA.groupIndex != 0)
        return filterA.groupIndex > 0;

    // Both sides must accept. With A at category 2, mask 4 and B at category 4, mask 1, A accepts
    // B (4 & 4) but B refuses A (1 & 2 is 0), so the result is false.
    return (filterA.maskBits & filterB.categoryBits) != 0 && (filterA.categoryBits & filterB.maskBits) != 0;
}

b2ContactManager::b2ContactManager()
{
    m_contactList = nullptr;
    m_contactCount = 0;
    m_contactFilter = &b2_defaultFilter;
    m_contactListener = &b2_defaultListener;
    m_allocator = nullptr;
}

void b2ContactManager::Destroy(b2Contact* c)
{
    b2Fixture* fixtureA = c->GetFixtureA();
    b2Fixture* fixtureB = c->GetFixtureB();
    b2Body* bodyA = fixtureA->GetBody();
    b2Body* bodyB = fixtureB->GetBody();

    // The listener is told before any unlinking, so it still sees a contact that is whole and on
    // its lists.
    if (m_contactListener && c->IsTouching())
        m_contactListener->EndContact(c);

    // World list.
    if (c->m_prev)
        c->m_prev->m_next = c->m_next;
    if (c->m_next)
        c->m_next->m_prev = c->m_prev;
    // The head has no predecessor to patch, so the list pointer itself must move on.
    if (c == m_contactList)
        m_contactList = c->m_next;

    // Body A's list.
    if (c->m_nodeA.prev)
        c->m_nodeA.prev->next = c->m_nodeA.next;
    if (c->m_nodeA.next)
        c->m_nodeA.next->prev = c->m_nodeA.prev;
    if (&c->m_nodeA == bodyA->m_contactList)
        bodyA->m_contactList = c->m_nodeA.next;

    // Body B's list.
    if (c->m_nodeB.prev)
        c->m_nodeB.prev->next = c->m_nodeB.next;
    if (c->m_nodeB.next)
        c->m_nodeB.next->prev = c->m_nodeB.prev;
    if (&c->m_nodeB == bodyB->m_contactList)
        bodyB->m_contactList = c->m_nodeB.next;

    // The list nodes are embedded in the contact, so all three lists must have let go of it before
    // its memory is given back.
    b2Contact::Destroy(c, m_allocator);
    --m_contactCount;
    m_sweepListStale = true;
}

void b2ContactManager::Collide()
{
    b2Contact* c = m_contactList;
    while (c)
    {
        b2Fixture* fixtureA = c->GetFixtureA();
        b2Fixture* fixtureB = c->GetFixtureB();
        const int32_t indexA = c->GetChildIndexA();
        const int32_t indexB = c->GetChildIndexB();
        b2Body* bodyA = fixtureA->GetBody();
        b2Body* bodyB = fixtureB->GetBody();

        // Refiltering comes before the sleep test, so a flagged contact between two sleeping
        // bodies can still be dropped.
        if (c->m_flags & b2Contact::e_filterFlag)
        {
            if (!bodyB->ShouldCollide(bodyA) || !m_contactFilter->ShouldCollide(fixtureA, fixtureB))
            {
                b2Contact* doomed = c;
                // The successor is read first because Destroy releases the contact that holds the
                // link.
                c = doomed->GetNext();
                Destroy(doomed);
                continue;
            }
            c->m_flags &= ~static_cast<uint32_t>(b2Contact::e_filterFlag);
        }

        // One awake, non-static body is enough to keep the pair updated; a static body's awake
        // flag does not count.
        const bool activeA = bodyA->IsAwake() && bodyA->m_type != b2_staticBody;
        const bool activeB = bodyB->IsAwake() && bodyB->m_type != b2_staticBody;

        // Sleeping and static bodies keep their contacts as they are.
        if (!activeA && !activeB)
        {
            c = c->GetNext();
            continue;
        }

        const int32_t proxyIdA = fixtureA->m_proxies[indexA].proxyId;
        const int32_t proxyIdB = fixtureB->m_proxies[indexB].proxyId;
        if (!m_broadPhase.TestOverlap(proxyIdA, proxyIdB))
        {
            b2Contact* doomed = c;
            c = doomed->GetNext();
            Destroy(doomed);
            continue;
        }

        c->Update(m_contactListener);
        c = c->GetNext();
    }
}

void b2ContactManager::FindNewContacts()
{
    m_broadPhase.UpdatePairs(this);
}

void b2ContactManager::AddPair(void* proxyUserDataA, void* proxyUserDataB)
{
    b2FixtureProxy* proxyA = static_cast<b2FixtureProxy*>(proxyUserDataA);
    b2FixtureProxy* proxyB = static_cast<b2FixtureProxy*>(proxyUserDataB);

    b2Fixture* fixtureA = proxyA->fixture;
    b2Fixture* fixtureB = proxyB->fixture;
    const int32_t indexA = proxyA->childIndex;
    const int32_t indexB = proxyB->childIndex;

    b2Body* bodyA = fixtureA->GetBody();
    b2Body* bodyB = fixtureB->GetBody();

    // Fixtures of one body never get a contact with each other.
    if (bodyA == bodyB)
        return;

    // Already a contact for this pair (either way round)?
    for (b2ContactEdge* edge = bodyB->GetContactList(); edge; edge = edge->next)
    {
        // Searching one body's list is enough, since LinkContact puts a contact on both. Two
        // bodies may share several contacts, one per pair of fixture children, so matching the
        // body alone does not settle it.
        if (edge->other != bodyA)
            continue;

        const b2Fixture* fA = edge->contact->GetFixtureA();
        const b2Fixture* fB = edge->contact->GetFixtureB();
        const int32_t iA = edge->contact->GetChildIndexA();
        const int32_t iB = edge->contact->GetChildIndexB();

        if (fA == fixtureA && fB == fixtureB && iA == indexA && iB == indexB)
            return;
        // A contact stored as (fixtureB, child 0, fixtureA, child 2) is the same pair as an
        // incoming (fixtureA, child 2, fixtureB, child 0).
        if (fA == fixtureB && fB == fixtureA && iA == indexB && iB == indexA)
            return;
    }

    if (!bodyB->ShouldCollide(bodyA))
        return;
    if (m_contactFilter && !m_contactFilter->ShouldCollide(fixtureA, fixtureB))
        return;

    b2Contact* c = b2Contact::Create(fixtureA, indexA, fixtureB, indexB, m_allocator);
    // No contact was made for this pair, so nothing is linked or woken.
    if (c == nullptr)
        return;

    LinkContact(c);

    // Creation may have swapped the fixtures.
    if (!c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor())
    {
        c->GetFixtureA()->GetBody()->SetAwake(true);
        c->GetFixtureB()->GetBody()->SetAwake(true);
    }
}

void b2ContactManager::LinkContact(b2Contact* c)
{
    b2Body* bodyA = c->GetFixtureA()->GetBody();
    b2Body* bodyB = c->GetFixtureB()->GetBody();

    c->m_prev = nullptr;
    c->m_next = m_contactList;
    // The old head needs its back link before m_contactList is overwritten; an empty list has none
    // to patch.
    if (m_contactList != nullptr)
        m_contactList->m_prev = c;
    m_contactList = c;

    c->m_nodeA.contact = c;
    c->m_nodeA.other = bodyB;
    c->m_nodeA.prev = nullptr;
    // Each node's other field names the opposite body, which is what the duplicate search in
    // AddPair compares.
    c->m_nodeA.next = bodyA->m_contactList;
    if (bodyA->m_contactList != nullptr)
        bodyA->m_contactList->prev = &c->m_nodeA;
    bodyA->m_contactList = &c->m_nodeA;

    c->m_nodeB.contact = c;
    c->m_nodeB.other = bodyA;
    c->m_nodeB.prev = nullptr;
    c->m_nodeB.next = bodyB->m_contactList;
    if (bodyB->m_contactList != nullptr)
        bodyB->m_contactList->prev = &c->m_nodeB;
    bodyB->m_contactList = &c->m_nodeB;

    ++m_contactCount;
    m_sweepListStale = true;
}
