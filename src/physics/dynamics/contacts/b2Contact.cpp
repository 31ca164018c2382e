/*
 * Pairs two fixtures by shape type, keeps their manifold up to date and saves or restores that
 * state. A table indexed by both shape types, filled on the first Create, selects the class to
 * construct, and Destroy looks the table up again to free the block. In between, Update recomputes
 * the manifold through the virtual Evaluate, carries old impulses over and then tells the listener
 * what changed. Write and Read must stay in step field for field, since the record has no tags.
 */
#include "physics/dynamics/contacts/b2Contact.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/contacts/b2ChainAndCircleContact.h"
#include "physics/dynamics/contacts/b2ChainAndPolygonContact.h"
#include "physics/dynamics/contacts/b2CircleContact.h"
#include "physics/dynamics/contacts/b2EdgeAndCircleContact.h"
#include "physics/dynamics/contacts/b2EdgeAndPolygonContact.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/contacts/b2PolygonAndCircleContact.h"
#include "physics/dynamics/contacts/b2PolygonContact.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <new>

// Pairs that are not registered keep a null createFcn, which is how Create knows that edge against
// edge, for example, has no contact.
b2ContactRegister b2Contact::s_registers[b2Shape::e_typeCount][b2Shape::e_typeCount];

// Geometric mean: frictions 0.25 and 1 mix to 0.5, and a zero on either side gives zero.
b2Fixed b2Contact::MixFriction(b2Fixed friction1, b2Fixed friction2)
{
    return b2Sqrt(friction1 * friction2);
}

b2Fixed b2Contact::MixRestitution(b2Fixed restitution1, b2Fixed restitution2)
{
    return restitution1 > restitution2 ? restitution1 : restitution2;
}

void b2Contact::InitializeRegisters()
{
    AddType(b2CircleContact::Create, b2CircleContact::Destroy, b2Shape::e_circle, b2Shape::e_circle);
    AddType(b2PolygonAndCircleContact::Create, b2PolygonAndCircleContact::Destroy, b2Shape::e_polygon,
            b2Shape::e_circle);
    AddType(b2PolygonContact::Create, b2PolygonContact::Destroy, b2Shape::e_polygon, b2Shape::e_polygon);
    AddType(b2EdgeAndCircleContact::Create, b2EdgeAndCircleContact::Destroy, b2Shape::e_edge,
            b2Shape::e_circle);
    AddType(b2EdgeAndPolygonContact::Create, b2EdgeAndPolygonContact::Destroy, b2Shape::e_edge,
            b2Shape::e_polygon);
    AddType(b2ChainAndCircleContact::Create, b2ChainAndCircleContact::Destroy, b2Shape::e_chain,
            b2Shape::e_circle);
    AddType(b2ChainAndPolygonContact::Create, b2ChainAndPolygonContact::Destroy, b2Shape::e_chain,
            b2Shape::e_polygon);
}

void b2Contact::AddType(b2ContactCreateFcn createFcn, b2ContactDestroyFcn destroyFcn, b2Shape::Type typeA,
                        b2Shape::Type typeB)
{
    s_registers[typeA][typeB].createFcn = createFcn;
    s_registers[typeA][typeB].destroyFcn = destroyFcn;
    s_registers[typeA][typeB].primary = true;

    // The mirrored entry shares the functions but is not primary, which tells Create to swap.
    // Same-type pairs must skip this, or it would clear primary on the one entry they have.
    if (typeA != typeB)
    {
        s_registers[typeB][typeA].createFcn = createFcn;
        s_registers[typeB][typeA].destroyFcn = destroyFcn;
        s_registers[typeB][typeA].primary = false;
    }
}

b2Contact* b2Contact::Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator)
{
    // Filled before the first contact of the process, once even when worlds
    // on several threads meet their first contacts together.
    static const bool registered = (InitializeRegisters(), true);
    (void)registered;

    const int32_t type1 = fixtureA->GetType();
    const int32_t type2 = fixtureB->GetType();
    if (type1 < 0 || type1 >= b2Shape::e_typeCount || type2 < 0 || type2 >= b2Shape::e_typeCount)
        return nullptr;

    const b2ContactRegister& reg = s_registers[type1][type2];
    if (reg.createFcn == nullptr)
        return nullptr;

    // A circle passed first with a polygon second finds the mirrored entry, so the polygon becomes
    // fixture A. The child indices swap along with their fixtures.
    if (reg.primary)
        return reg.createFcn(fixtureA, indexA, fixtureB, indexB, allocator);
    return reg.createFcn(fixtureB, indexB, fixtureA, indexA, allocator);
}

void b2Contact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    // Both fixtures and their bodies are still read here, so they have to outlive the contact.
    b2Fixture* fixtureA = contact->m_fixtureA;
    b2Fixture* fixtureB = contact->m_fixtureB;

    // Bodies that rested on each other may have to move once the contact is gone, and a sleeping
    // one would stay where it is.
    if (contact->m_manifold.pointCount > 0 && !fixtureA->IsSensor() && !fixtureB->IsSensor())
    {
        fixtureA->GetBody()->SetAwake(true);
        fixtureB->GetBody()->SetAwake(true);
    }

    const int32_t typeA = fixtureA->GetType();
    const int32_t typeB = fixtureB->GetType();
    s_registers[typeA][typeB].destroyFcn(contact, allocator);
}

int32_t b2Contact::BlockSize()
{
    return sizeof(b2CircleContact);
}

// The contact was built by placement new in allocator memory, so the destructor is called by hand
// and the block returned separately. Free needs the size that Allocate was given, which BlockSize
// supplies for every class.
void b2Contact::DestroyBlock(b2Contact* contact, b2BlockAllocator* allocator)
{
    contact->~b2Contact();
    allocator->Free(contact, BlockSize());
}

b2Contact::b2Contact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB,
        int32_t indexB)
{
    // A new contact starts as not touching, so the first Update that finds a touch reports
    // BeginContact. The list pointers below start null; nothing here joins the contact to the
    // world or body lists.
    m_flags = e_enabledFlag;

    m_fixtureA = fixtureA;
    m_fixtureB = fixtureB;
    m_indexA = indexA;
    m_indexB = indexB;

    m_prev = nullptr;
    m_next = nullptr;
    m_nodeA = b2ContactEdge();
    m_nodeB = b2ContactEdge();

    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
    {
        m_manifold.points[i].localPoint.SetZero();
        m_manifold.points[i].normalImpulse = b2Fixed();
        m_manifold.points[i].tangentImpulse = b2Fixed();
        m_manifold.points[i].id.key = 0;
    }
    m_manifold.localNormal.SetZero();
    m_manifold.localPoint.SetZero();
    m_manifold.type = b2Manifold::e_circles;
    m_manifold.pointCount = 0;

    m_toiCount = 0;
    m_toi = b2Fixed();

    // Mixed once and then kept: a later change to a fixture's material does not reach this contact
    // until ResetFriction or ResetRestitution is called.
    m_friction = MixFriction(m_fixtureA->m_friction, m_fixtureB->m_friction);
    m_restitution = MixRestitution(m_fixtureA->m_restitution, m_fixtureB->m_restitution);
    m_tangentSpeed = b2Fixed();
}

void b2Contact::ResetFriction()
{
    m_friction = MixFriction(m_fixtureA->m_friction, m_fixtureB->m_friction);
}

void b2Contact::ResetRestitution()
{
    m_restitution = MixRestitution(m_fixtureA->m_restitution, m_fixtureB->m_restitution);
}

void b2Contact::GetWorldManifold(b2WorldManifold* worldManifold) const
{
    const b2Body* bodyA = m_fixtureA->GetBody();
    const b2Body* bodyB = m_fixtureB->GetBody();
    const b2Shape* shapeA = m_fixtureA->GetShape();
    const b2Shape* shapeB = m_fixtureB->GetShape();

    worldManifold->Initialize(&m_manifold, bodyA->GetTransform(), shapeA->m_radius, bodyB->GetTransform(),
                              shapeB->m_radius);
}

void b2Contact::Update(b2ContactListener* listener)
{
    // Copied before Evaluate overwrites m_manifold, because the impulse matching below and
    // PreSolve both need the previous points.
    const b2Manifold oldManifold = m_manifold;

    // Until the listener says otherwise.
    m_flags |= e_enabledFlag;

    bool touching = false;
    // Has to be read before the flag is rewritten below, otherwise begin and end could not be told
    // apart from no change.
    const bool wasTouching = (m_flags & e_touchingFlag) != 0;

    const bool sensorA = m_fixtureA->IsSensor();
    const bool sensorB = m_fixtureB->IsSensor();
    const bool sensor = sensorA || sensorB;

    b2Body* bodyA = m_fixtureA->GetBody();
    b2Body* bodyB = m_fixtureB->GetBody();
    const b2Transform& xfA = bodyA->GetTransform();
    const b2Transform& xfB = bodyB->GetTransform();

    if (sensor)
    {
        // A sensor touches without having points, so its state lives in e_touchingFlag alone, and
        // a change of it wakes neither body.
        touching = b2TestOverlap(m_fixtureA->GetShape(), m_indexA, m_fixtureB->GetShape(), m_indexB, xfA, xfB);
        // Sensors have no points.
        m_manifold.pointCount = 0;
    }
    else
    {
        Evaluate(&m_manifold, xfA, xfB);
        touching = m_manifold.pointCount > 0;

        // Carry the impulses over by feature id, for warm starting.
        for (int32_t i = 0; i < m_manifold.pointCount; ++i)
        {
            b2ManifoldPoint* mp2 = m_manifold.points + i;
            // A point without a match starts from zero. If the old ids were 5 and 9 and the new
            // ones are 9 and 12, the first new point inherits the impulses of old 9 and the second
            // keeps zero.
            mp2->normalImpulse = b2Fixed();
            mp2->tangentImpulse = b2Fixed();
            const uint32_t id2 = mp2->id.key;

            for (int32_t j = 0; j < oldManifold.pointCount; ++j)
            {
                const b2ManifoldPoint* mp1 = oldManifold.points + j;
                if (mp1->id.key == id2)
                {
                    mp2->normalImpulse = mp1->normalImpulse;
                    mp2->tangentImpulse = mp1->tangentImpulse;
                    break;
                }
            }
        }

        // Waking on a change alone leaves bodies in steady contact free to fall asleep.
        if (touching != wasTouching)
        {
            bodyA->SetAwake(true);
            bodyB->SetAwake(true);
        }
    }

    if (touching)
        m_flags |= e_touchingFlag;
    else
        m_flags &= ~static_cast<uint32_t>(e_touchingFlag);

    if (listener == nullptr)
        return;
    if (!wasTouching && touching)
        listener->BeginContact(this);
    if (wasTouching && !touching)
        listener->EndContact(this);
    // Comes last and also runs in the Update that began the contact; a SetEnabled(false) made
    // there holds until the next Update.
    if (!sensor && touching)
        listener->PreSolve(this, &oldManifold);
}

// Two points give 53 + 2 × 24 = 101 bytes. Fixtures and list links are not in the record, so Read
// needs a contact already built between the same fixtures.
void b2Contact::Write(b2StateStream* stream) const
{
    stream->WriteUInt32(m_flags);
    stream->WriteInt32(m_indexA);
    stream->WriteInt32(m_indexB);
    stream->WriteByte(static_cast<uint8_t>(m_manifold.type));
    stream->WriteFixed(m_manifold.localNormal.x);
    stream->WriteFixed(m_manifold.localNormal.y);
    stream->WriteFixed(m_manifold.localPoint.x);
    stream->WriteFixed(m_manifold.localPoint.y);
    stream->WriteInt32(m_manifold.pointCount);
    for (int32_t i = 0; i < m_manifold.pointCount; ++i)
    {
        const b2ManifoldPoint& mp = m_manifold.points[i];
        stream->WriteByte(mp.id.cf.indexA);
        stream->WriteByte(mp.id.cf.indexB);
        stream->WriteByte(mp.id.cf.typeA);
        stream->WriteByte(mp.id.cf.typeB);
        // The key as a little-endian machine reads the four bytes, written
        // big-endian; spelled out so the record does not follow the host.
        stream->WriteByte(mp.id.cf.typeB);
        stream->WriteByte(mp.id.cf.typeA);
        stream->WriteByte(mp.id.cf.indexB);
        stream->WriteByte(mp.id.cf.indexA);
        stream->WriteFixed(mp.localPoint.x);
        stream->WriteFixed(mp.localPoint.y);
        stream->WriteFixed(mp.normalImpulse);
        stream->WriteFixed(mp.tangentImpulse);
    }
    stream->WriteInt32(m_toiCount);
    stream->WriteFixed(m_toi);
    stream->WriteFixed(m_friction);
    stream->WriteFixed(m_restitution);
    stream->WriteFixed(m_tangentSpeed);
}

// Everything goes into locals first and is stored after the last failure check, so a bad record
// cannot leave the contact half changed.
void b2Contact::Read(b2StateStream* stream)
{
    const uint32_t flags = stream->ReadUInt32();
    const int32_t indexA = stream->ReadInt32();
    const int32_t indexB = stream->ReadInt32();
    const uint8_t type = stream->ReadByte();
    b2Manifold manifold = m_manifold;
    manifold.localNormal = stream->ReadVec2();
    manifold.localPoint = stream->ReadVec2();
    const int32_t pointCount = stream->ReadInt32();
    // The count has to pass both checks before the loop uses it as a bound, since manifold.points
    // has just b2_maxManifoldPoints slots.
    if (stream->HasFailed())
        return;
    // Only Write of this build makes these records; anything else is corrupt.
    if (pointCount < 0 || pointCount > b2_maxManifoldPoints || type > b2Manifold::e_faceB)
    {
        stream->SetFailed();
        return;
    }
    manifold.type = static_cast<b2Manifold::Type>(type);
    manifold.pointCount = pointCount;
    for (int32_t i = 0; i < pointCount; ++i)
    {
        b2ManifoldPoint& mp = manifold.points[i];
        for (int32_t k = 0; k < 4; ++k)
            stream->ReadByte();
        // Write stores the id twice. The first copy was skipped and this one is reversed, so the
        // fields are filled from typeB back to indexA; going byte by byte gives the same id on any
        // host.
        mp.id.cf.typeB = stream->ReadByte();
        mp.id.cf.typeA = stream->ReadByte();
        mp.id.cf.indexB = stream->ReadByte();
        mp.id.cf.indexA = stream->ReadByte();
        mp.localPoint = stream->ReadVec2();
        mp.normalImpulse = stream->ReadFixed();
        mp.tangentImpulse = stream->ReadFixed();
    }
    const int32_t toiCount = stream->ReadInt32();
    const b2Fixed toi = stream->ReadFixed();
    const b2Fixed friction = stream->ReadFixed();
    const b2Fixed restitution = stream->ReadFixed();
    const b2Fixed tangentSpeed = stream->ReadFixed();
    if (stream->HasFailed())
        return;

    // The touching flag comes back too, so a contact restored as touching does not report
    // BeginContact again at its next Update. Friction and restitution are taken from the record
    // instead of being mixed, which preserves values set by SetFriction or SetRestitution.
    m_flags = flags;
    m_indexA = indexA;
    m_indexB = indexB;
    m_manifold = manifold;
    m_toiCount = toiCount;
    m_toi = toi;
    m_friction = friction;
    m_restitution = restitution;
    m_tangentSpeed = tangentSpeed;
}
