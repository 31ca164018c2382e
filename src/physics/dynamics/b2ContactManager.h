#pragma once

#include "physics/broadphase/b2BroadPhase.h"

#include <cstdint>

class b2BlockAllocator;
class b2Contact;
class b2ContactFilter;
class b2ContactListener;

// Owns the broad phase and the world's contact list: creates contacts for
// new proxy pairs, updates them once per step and destroys those whose boxes
// separated or whose filter says no.
class b2ContactManager
{
public:
    b2ContactManager();

    b2ContactManager(const b2ContactManager&) = delete;
    b2ContactManager& operator=(const b2ContactManager&) = delete;

    // Broad-phase pair callback; both are b2FixtureProxy addresses.
    void AddPair(void* proxyUserDataA, void* proxyUserDataB);
    void FindNewContacts();
    // Puts a constructed contact at the head of the world list and of both
    // bodies' lists (contact creation, and restoring a saved world).
    void LinkContact(b2Contact* contact);
    void Destroy(b2Contact* contact);
    void Collide();

    b2BroadPhase m_broadPhase;
    b2Contact* m_contactList;
    int32_t m_contactCount;
    b2ContactFilter* m_contactFilter;
    b2ContactListener* m_contactListener;
    b2BlockAllocator* m_allocator;
    // Set whenever a contact comes or goes, or a body or fixture changes what
    // the continuous pass may sweep; the world rebuilds its list of sweepable
    // contacts before it trusts it again.
    bool m_sweepListStale = true;
};

// The library's default contact filter and listener (process-wide, the
// listener does nothing).
extern b2ContactFilter b2_defaultFilter;
extern b2ContactListener b2_defaultListener;
