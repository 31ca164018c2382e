/*
 * Manages a shape attached to a body: it copies the definition, keeps one broad-phase entry for
 * each shape child and saves its settings to a state stream. Create clones the shape and allocates
 * the entries, but none of them is in the broad phase until CreateProxies runs. Synchronize then
 * moves the entries as the body moves, and DestroyProxies takes them out again. DestroyProxies has
 * to come before Destroy, because the broad phase keeps pointers into the block that Destroy
 * frees. Changes of filter or sensor state reach the world's contact manager through the owning
 * body.
 */
#include "physics/dynamics/b2Fixture.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/dynamics/b2Body.h"
#include "physics/broadphase/b2BroadPhase.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"

#include <new>

namespace
{

// A chain of fewer than two vertices has no children.
int32_t proxyCountOf(const b2Shape* shape)
{
    const int32_t count = shape->GetChildCount();
    return count < 0 ? 0 : count;
}

}  // namespace

b2Fixture::b2Fixture()
    : m_density(),
      m_next(nullptr),
      m_body(nullptr),
      m_shape(nullptr),
      m_friction(),
      m_restitution(),
      m_proxies(nullptr),
      m_proxyCount(0),
      m_filter(),
      m_isSensor(false),
      m_userData(nullptr),
      m_userTag(0)
{
}

void b2Fixture::Create(b2BlockAllocator* allocator, b2Body* body, const b2FixtureDef* def)
{
    m_userData = def->userData;
    m_friction = def->friction;
    m_restitution = def->restitution;
    m_filter = def->filter;
    m_isSensor = def->isSensor;
    m_density = def->density;

    m_next = nullptr;
    m_body = body;
    m_shape = def->shape->Clone(allocator);

    // The size depends on the clone's child count, and Destroy works it out again from the same
    // shape, so that count must not change in between.
    const int32_t childCount = proxyCountOf(m_shape);
    m_proxies = static_cast<b2FixtureProxy*>(
        allocator->Allocate(childCount * static_cast<int32_t>(sizeof(b2FixtureProxy))));
    for (int32_t i = 0; i < childCount; ++i)
    {
        m_proxies[i].aabb = b2AABB();
        m_proxies[i].fixture = nullptr;
        m_proxies[i].childIndex = 0;
        m_proxies[i].proxyId = b2BroadPhase::e_nullProxy;
    }
    // The block exists but nothing is in the broad phase yet; loops over m_proxyCount do nothing
    // until CreateProxies sets it.
    m_proxyCount = 0;
}

void b2Fixture::Destroy(b2BlockAllocator* allocator)
{
    // Taken from the shape because DestroyProxies has already set m_proxyCount to 0, and read
    // before the shape goes.
    const int32_t childCount = proxyCountOf(m_shape);
    if (m_proxies)
        allocator->Free(m_proxies, childCount * static_cast<int32_t>(sizeof(b2FixtureProxy)));
    m_proxies = nullptr;

    // The size has to be looked up while the object still lives, since its type cannot be read
    // after the destructor.
    const int32_t size = b2Shape::GetClassSize(m_shape->GetType());
    m_shape->~b2Shape();
    allocator->Free(m_shape, size);
    m_shape = nullptr;
}

void b2Fixture::CreateProxies(b2BroadPhase* broadPhase, const b2Transform& xf)
{
    m_proxyCount = proxyCountOf(m_shape);
    for (int32_t i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        m_shape->ComputeAABB(&proxy->aabb, xf, i);
        // The entry's address becomes the proxy's user data, which the world's queries cast back,
        // so the array must stay in place while proxies exist.
        proxy->proxyId = broadPhase->CreateProxy(proxy->aabb, proxy);
        proxy->fixture = this;
        proxy->childIndex = i;
    }
}

void b2Fixture::DestroyProxies(b2BroadPhase* broadPhase)
{
    for (int32_t i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        broadPhase->DestroyProxy(proxy->proxyId);
        proxy->proxyId = b2BroadPhase::e_nullProxy;
    }
    // With the count at 0 a second call has nothing left to remove.
    m_proxyCount = 0;
}

void b2Fixture::Synchronize(b2BroadPhase* broadPhase, const b2Transform& xf1, const b2Transform& xf2)
{
    for (int32_t i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;

        // The box covers the whole motion of the step.
        b2AABB aabb1, aabb2;
        m_shape->ComputeAABB(&aabb1, xf1, proxy->childIndex);
        m_shape->ComputeAABB(&aabb2, xf2, proxy->childIndex);
        proxy->aabb.Combine(aabb1, aabb2);

        // How far the body's origin moved in the step, handed on with the swept box.
        const b2Vec2 displacement = xf2.p - xf1.p;
        broadPhase->MoveProxy(proxy->proxyId, proxy->aabb, displacement);
    }
}

void b2Fixture::SetFilterData(const b2Filter& filter)
{
    m_filter = filter;
    Refilter();
}

void b2Fixture::Refilter()
{
    // Without a body there are no contacts to flag and no world to reach.
    if (m_body == nullptr)
        return;

    for (b2ContactEdge* edge = m_body->GetContactList(); edge; edge = edge->next)
    {
        b2Contact* contact = edge->contact;
        if (contact->GetFixtureA() == this || contact->GetFixtureB() == this)
            contact->FlagForFiltering();
    }

    b2World* world = m_body->GetWorld();
    if (world == nullptr)
        return;

    // Have the broad phase report this fixture's pairs again.
    b2BroadPhase* broadPhase = &world->m_contactManager.m_broadPhase;
    for (int32_t i = 0; i < m_proxyCount; ++i)
        broadPhase->TouchProxy(m_proxies[i].proxyId);
}

void b2Fixture::SetSensor(bool sensor)
{
    // Setting the same value neither wakes the body nor costs a rebuild. A real change marks the
    // sweep list stale, since that list is chosen by sensor state.
    if (sensor != m_isSensor)
    {
        m_body->SetAwake(true);
        m_isSensor = sensor;
        m_body->m_world->m_contactManager.m_sweepListStale = true;
    }
}

void b2Fixture::Write(b2StateStream* stream) const
{
    // Three fixed values take 12 bytes, the two single bytes 2, the filter 6 and the count 4,
    // which makes the 24 of e_recordSize. Read must keep the same order.
    stream->WriteFixed(m_density);
    stream->WriteFixed(m_friction);
    stream->WriteFixed(m_restitution);
    stream->WriteByte(m_isSensor ? 1 : 0);
    stream->WriteByte(m_userTag);
    stream->WriteUInt16(m_filter.categoryBits);
    stream->WriteUInt16(m_filter.maskBits);
    stream->WriteInt16(m_filter.groupIndex);
    stream->WriteInt32(m_proxyCount);
}

void b2Fixture::Read(b2StateStream* stream)
{
    // Everything goes into locals first, so the failure test below comes before any member is
    // touched.
    const b2Fixed density = stream->ReadFixed();
    const b2Fixed friction = stream->ReadFixed();
    const b2Fixed restitution = stream->ReadFixed();
    const bool isSensor = stream->ReadBool();
    const uint8_t userTag = stream->ReadByte();
    b2Filter filter;
    filter.categoryBits = stream->ReadUInt16();
    filter.maskBits = stream->ReadUInt16();
    filter.groupIndex = stream->ReadInt16();
    const int32_t proxyCount = stream->ReadInt32();
    if (stream->HasFailed())
        return;

    m_density = density;
    m_friction = friction;
    m_restitution = restitution;
    m_isSensor = isSensor;
    m_userTag = userTag;
    m_filter = filter;
    // The record holds the count alone; the entries in m_proxies are left as they are.
    m_proxyCount = proxyCount;
    m_userData = nullptr;
}
