/*
 * Holds a rigid body's state and keeps its derived parts in step: the transform, the sweep of its
 * centre of mass, the mass data, and its fixtures' broad-phase proxies and contacts. The sweep
 * describes the centre of mass while m_xf places the body origin, so a change to one has to be
 * carried over to the other through localCenter. Changes to fixtures, type, mass or position are
 * refused while the world is locked. Write and Read carry the body's own numbers as a fixed-order
 * record, without its fixtures or joints.
 */
#include "physics/dynamics/b2Body.h"

#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"

#include <new>

b2Body::b2Body(const b2BodyDef* bd, b2World* world)
{
    m_flags = 0;
    if (bd->bullet)
        m_flags |= e_bulletFlag;
    if (bd->fixedRotation)
        m_flags |= e_fixedRotationFlag;
    if (bd->allowSleep)
        m_flags |= e_autoSleepFlag;
    if (bd->awake)
        m_flags |= e_awakeFlag;
    if (bd->active)
        m_flags |= e_activeFlag;

    m_world = world;

    m_xf.p = bd->position;
    m_xf.q.Set(bd->angle);
    m_xf0 = m_xf;
    // m_rotationAngle is the raw angle that m_rotation was computed for, so the two must change
    // together.
    m_rotationAngle = bd->angle.raw();
    m_rotation = m_xf.q;

    m_sweep.localCenter.SetZero();
    m_sweep.c0 = m_xf.p;
    m_sweep.c = m_xf.p;
    m_sweep.a0 = bd->angle;
    m_sweep.a = bd->angle;
    m_sweep.alpha0 = b2Fixed();

    m_prev = nullptr;
    m_next = nullptr;
    m_jointList = nullptr;
    m_contactList = nullptr;
    m_fixtureList = nullptr;
    m_fixtureCount = 0;
    // -1 means the body has no index in an island.
    m_islandIndex = -1;

    m_linearVelocity = bd->linearVelocity;
    m_angularVelocity = bd->angularVelocity;
    m_linearDamping = bd->linearDamping;
    m_angularDamping = bd->angularDamping;
    m_gravityScale = bd->gravityScale;
    m_force.SetZero();
    m_torque = b2Fixed();
    m_sleepTime = b2Fixed();

    m_type = bd->type;
    // A dynamic body starts with mass 1 even before it has a fixture. For the other types an
    // inverse mass of 0 acts as infinite mass, so impulses cannot move them.
    if (m_type == b2_dynamicBody)
    {
        m_mass = b2Fixed::fromRaw(b2Fixed::kOne);
        m_invMass = b2Fixed::fromRaw(b2Fixed::kOne);
    }
    else
    {
        m_mass = b2Fixed();
        m_invMass = b2Fixed();
    }
    m_I = b2Fixed();
    m_invI = b2Fixed();

    m_userData = bd->userData;
}

void b2Body::SetBullet(bool flag)
{
    if (flag)
        m_flags |= e_bulletFlag;
    else
        m_flags &= static_cast<uint16_t>(~e_bulletFlag);
    // A listener may do this in the middle of the continuous pass.
    m_world->m_contactManager.m_sweepListStale = true;
}

void b2Body::SetType(b2BodyType type)
{
    if (m_world->IsLocked())
        return;
    if (m_type == type)
        return;

    // Static bodies live on a list of their own. The unlink must come before m_type changes,
    // because the old type tells which list and which count the body belongs to.
    if (m_type == b2_staticBody)
        b2World::UnlinkBody(this, &m_world->m_staticBodyList, &m_world->m_staticBodyCount);
    else
        b2World::UnlinkBody(this, &m_world->m_bodyList, &m_world->m_bodyCount);

    m_type = type;
    // Uses the new type: a body turned dynamic gets its mass from its fixtures, while any other
    // type drops to zero mass and inertia.
    ResetMassData();

    if (m_type == b2_staticBody)
    {
        // A static body must not keep leftover motion. Both ends of the sweep are brought together
        // before SynchronizeFixtures, so the proxies are updated for a body at rest and not for
        // the path of its last step.
        m_sweep.alpha0 = b2Fixed();
        m_linearVelocity.SetZero();
        m_angularVelocity = b2Fixed();
        m_sweep.a0 = m_sweep.a;
        m_sweep.c0 = m_sweep.c;
        m_xf0 = m_xf;
        m_flags &= static_cast<uint16_t>(~e_islandFlag);
        m_force.SetZero();
        m_torque = b2Fixed();
        SynchronizeFixtures();
    }

    if (m_type == b2_staticBody)
        b2World::LinkBody(this, &m_world->m_staticBodyList, &m_world->m_staticBodyCount);
    else
        b2World::LinkBody(this, &m_world->m_bodyList, &m_world->m_bodyCount);

    SetAwake(true);
    m_force.SetZero();
    m_torque = b2Fixed();

    // Existing contacts were made for the old type, and whether a pair may collide depends on the
    // type (see ShouldCollide).
    ResetContacts();
}

void b2Body::ResetContacts()
{
    b2ContactManager& manager = m_world->m_contactManager;
    b2ContactEdge* edge = m_contactList;
    while (edge)
    {
        // The next edge is read first, because Destroy removes the contact that this edge belongs
        // to.
        b2ContactEdge* next = edge->next;
        manager.Destroy(edge->contact);
        edge = next;
    }
    m_contactList = nullptr;

    // The pairs come back at the next step, built for the new state.
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
    {
        for (int32_t i = 0; i < f->m_proxyCount; ++i)
            manager.m_broadPhase.TouchProxy(f->m_proxies[i].proxyId);
    }
}

void b2Body::SetAwake(bool flag)
{
    if (flag)
    {
        // Waking a body that is already awake does not restart its sleep timer, so repeated calls
        // do not by themselves keep it from falling asleep.
        if ((m_flags & e_awakeFlag) == 0)
        {
            m_flags |= e_awakeFlag;
            m_sleepTime = b2Fixed();
        }
    }
    else
    {
        // Velocity, force and torque are cleared, so a body that is woken later starts from rest
        // instead of resuming its old motion.
        m_flags &= static_cast<uint16_t>(~e_awakeFlag);
        m_sleepTime = b2Fixed();
        m_linearVelocity.SetZero();
        m_angularVelocity = b2Fixed();
        m_force.SetZero();
        m_torque = b2Fixed();
    }
}

void b2Body::SetActive(bool flag)
{
    // Proxies exist only while the body is active. Without this check a second activation would
    // create them twice.
    if (flag == IsActive())
        return;

    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    if (flag)
    {
        m_flags |= e_activeFlag;
        // Contacts come back at the next step.
        for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
            f->CreateProxies(broadPhase, m_xf);
    }
    else
    {
        m_flags &= static_cast<uint16_t>(~e_activeFlag);
        // The fixtures themselves stay on the body, which lets a later activation rebuild their
        // proxies at the current transform.
        for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
            f->DestroyProxies(broadPhase);

        b2ContactEdge* edge = m_contactList;
        while (edge)
        {
            b2ContactEdge* next = edge->next;
            m_world->m_contactManager.Destroy(edge->contact);
            edge = next;
        }
        m_contactList = nullptr;
    }
}

void b2Body::SetFixedRotation(bool flag)
{
    if (flag == IsFixedRotation())
        return;

    if (flag)
        m_flags |= e_fixedRotationFlag;
    else
        m_flags &= static_cast<uint16_t>(~e_fixedRotationFlag);

    // Spin is cleared whichever way the flag changes. ResetMassData then sets the inertia to zero
    // or works it out again from the fixtures, which also replaces values given through
    // SetMassData. With no spin left, its velocity correction adds nothing.
    m_angularVelocity = b2Fixed();
    ResetMassData();
}

b2Fixture* b2Body::CreateFixture(const b2FixtureDef* def)
{
    if (m_world->IsLocked() || def == nullptr || def->shape == nullptr)
        return nullptr;

    b2BlockAllocator* allocator = &m_world->m_blockAllocator;
    void* mem = allocator->Allocate(sizeof(b2Fixture));
    // Built in memory from the world's block allocator, so DestroyFixture has to call the
    // destructor itself and return the block with the same size.
    b2Fixture* fixture = new (mem) b2Fixture;
    fixture->Create(allocator, this, def);

    // A fixture added to an inactive body gets its proxies later, from SetActive.
    if (m_flags & e_activeFlag)
        fixture->CreateProxies(&m_world->m_contactManager.m_broadPhase, m_xf);

    fixture->m_next = m_fixtureList;
    m_fixtureList = fixture;
    ++m_fixtureCount;

    fixture->m_body = this;

    // A fixture of zero density adds no mass, so skipping the recount here keeps values set
    // through SetMassData.
    if (fixture->m_density.raw() > 0)
        ResetMassData();

    // Contacts of the new fixture are searched at the start of the next step.
    m_world->m_flags |= b2World::e_newFixture;

    return fixture;
}

b2Fixture* b2Body::CreateFixture(const b2Shape* shape, b2Fixed density)
{
    // Everything but shape and density keeps the definition's defaults.
    b2FixtureDef def;
    def.shape = shape;
    def.density = density;
    return CreateFixture(&def);
}

void b2Body::DestroyFixture(b2Fixture* fixture)
{
    if (m_world->IsLocked() || fixture == nullptr)
        return;

    // Unlink; a fixture of another body is left alone, since freeing it
    // would leave that body's list dangling.
    b2Fixture** node = &m_fixtureList;
    bool found = false;
    while (*node != nullptr)
    {
        if (*node == fixture)
        {
            *node = fixture->m_next;
            found = true;
            break;
        }
        node = &(*node)->m_next;
    }
    // Nothing has been changed yet at this point, so a foreign fixture leaves both bodies as they
    // were.
    if (!found)
        return;

    // Contacts that refer to the fixture must go before its proxies and memory do. The edge is
    // advanced before Destroy, which may remove the contact it belongs to.
    b2ContactEdge* edge = m_contactList;
    while (edge)
    {
        b2Contact* c = edge->contact;
        edge = edge->next;

        if (c->GetFixtureA() == fixture || c->GetFixtureB() == fixture)
            m_world->m_contactManager.Destroy(c);
    }

    b2BlockAllocator* allocator = &m_world->m_blockAllocator;

    // Mirrors CreateFixture: an inactive body's fixtures have no proxies to destroy.
    if (m_flags & e_activeFlag)
        fixture->DestroyProxies(&m_world->m_contactManager.m_broadPhase);

    fixture->Destroy(allocator);
    fixture->m_next = nullptr;
    fixture->m_body = nullptr;
    fixture->~b2Fixture();
    allocator->Free(fixture, sizeof(b2Fixture));

    --m_fixtureCount;

    // Runs whatever the fixture's density was, so removing even a massless fixture replaces mass
    // data set by hand.
    ResetMassData();
}

// Rebuilds the proxies from the fixture's present state at the current transform. It leaves
// existing contacts and the mass alone, and an inactive body is skipped because SetActive will
// create its proxies.
void b2Body::RefreshFixtureProxies(b2Fixture* fixture)
{
    if (m_world->IsLocked() || !IsActive() || fixture == nullptr)
        return;

    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    fixture->DestroyProxies(broadPhase);
    fixture->CreateProxies(broadPhase, m_xf);
}

// Sums mass, mass-weighted centre and inertia over the fixtures, then divides by the total mass.
// Two fixtures of mass 2 centred at x = 0 and x = 4 give mass 4 and a weighted sum of 8, hence a
// centre at x = 2. With inertias of 1 and 33 about the body origin, the sum 34 less 4 * 2 * 2
// leaves 18 about that centre. Whatever SetMassData stored before is overwritten.
void b2Body::ResetMassData()
{
    m_mass = b2Fixed();
    m_invMass = b2Fixed();
    m_I = b2Fixed();
    m_invI = b2Fixed();
    m_sweep.localCenter.SetZero();

    // Bodies that forces do not move use their origin as the centre of mass, and both ends of the
    // sweep are set to the present pose.
    if (m_type == b2_staticBody || m_type == b2_kinematicBody)
    {
        m_sweep.c0 = m_xf.p;
        m_sweep.c = m_xf.p;
        m_sweep.a0 = m_sweep.a;
        return;
    }

    b2Vec2 localCenter;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
    {
        if (f->m_density.raw() == 0)
            continue;

        b2MassData massData;
        f->m_shape->ComputeMass(&massData, f->m_density);
        m_mass += massData.mass;
        localCenter.x += massData.mass * massData.center.x;
        localCenter.y += massData.mass * massData.center.y;
        m_I += massData.I;
    }

    if (m_mass.raw() > 0)
    {
        m_invMass = m_mass.reciprocal();
        localCenter = b2Vec2(m_invMass * localCenter.x, m_invMass * localCenter.y);
    }
    else
    {
        // A dynamic body always has mass, so forces move it.
        m_mass = b2Fixed::fromRaw(b2Fixed::kOne);
        m_invMass = b2Fixed::fromRaw(b2Fixed::kOne);
    }

    if (m_I.raw() > 0 && (m_flags & e_fixedRotationFlag) == 0)
    {
        // Inertia about the centre of mass.
        m_I -= m_mass * (localCenter.x * localCenter.x + localCenter.y * localCenter.y);
        m_invI = m_I.reciprocal();
    }
    else
    {
        // With an inverse inertia of 0 no torque or off-centre impulse can turn the body, which is
        // how fixed rotation takes effect.
        m_I = b2Fixed();
        m_invI = b2Fixed();
    }

    // Saved before the sweep is overwritten, because the velocity correction below needs the
    // shift. With a spin of 2 and a centre moved by (1, 0), the linear velocity gains (0, 2).
    const b2Vec2 oldCenter = m_sweep.c;
    m_sweep.localCenter = localCenter;
    m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_sweep.c0 = m_sweep.c;

    // Keep the velocity of the old centre of mass.
    m_linearVelocity += b2Cross(m_angularVelocity, m_sweep.c - oldCenter);
}

// Replaces the mass data computed from the fixtures, until something calls ResetMassData again.
// The inertia passed in is taken about the body origin, not the centre of mass.
void b2Body::SetMassData(const b2MassData* massData)
{
    if (m_world->IsLocked())
        return;
    if (m_type != b2_dynamicBody)
        return;

    m_invMass = b2Fixed();
    m_I = b2Fixed();
    m_invI = b2Fixed();

    m_mass = massData->mass;
    // Zero or negative mass becomes 1, which also keeps the reciprocal below from dividing by
    // zero.
    if (m_mass.raw() <= 0)
        m_mass = b2Fixed::fromRaw(b2Fixed::kOne);
    m_invMass = m_mass.reciprocal();

    const b2Vec2 center = massData->center;
    if (massData->I.raw() > 0 && (m_flags & e_fixedRotationFlag) == 0)
    {
        // Moves the inertia to the centre of mass: mass 2, centre (1, 0) and inertia 5 leave 5 - 2
        // * 1 = 3. If the given inertia is not positive or rotation is fixed, both inertia values
        // stay 0.
        m_I = massData->I - m_mass * (center.x * center.x + center.y * center.y);
        m_invI = m_I.reciprocal();
    }

    const b2Vec2 oldCenter = m_sweep.c;
    m_sweep.localCenter = center;
    m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_sweep.c0 = m_sweep.c;

    m_linearVelocity += b2Cross(m_angularVelocity, m_sweep.c - oldCenter);
}

// Places the body origin, not the centre of mass, at the position. Velocity, sleep state and
// existing contacts are left as they are.
void b2Body::SetTransform(const b2Vec2& position, b2Fixed angle)
{
    if (m_world->IsLocked())
        return;

    m_xf.q.Set(angle);
    m_xf.p = position;
    // A teleport shows no motion to an interpolating reader.
    m_xf0 = m_xf;

    // Both ends of the sweep take the new pose, otherwise the jump would count as motion during
    // the step. m_rotation and m_rotationAngle are not touched and remain a matching pair for the
    // earlier angle.
    m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_sweep.a = angle;
    m_sweep.c0 = m_sweep.c;
    m_sweep.a0 = angle;

    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
        f->Synchronize(broadPhase, m_xf, m_xf);
}

// Updates the proxies for the motion from the start of the sweep to the current transform. The
// caller must have m_xf up to date, since only the starting transform is worked out here.
void b2Body::SynchronizeFixtures()
{
    b2Transform xf1;
    xf1.q.Set(m_sweep.a0);
    // c0 is the centre of mass, so the rotated local centre is taken off to get the origin: at
    // angle 0, with c0 at (5, 3) and localCenter at (1, 0), the origin is (4, 3).
    xf1.p = m_sweep.c0 - b2Mul(xf1.q, m_sweep.localCenter);

    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
        f->Synchronize(broadPhase, xf1, m_xf);
}

void b2Body::SynchronizeTransform()
{
    // Remembered for the next step's joint set-up, which asks for this angle.
    m_xf.q.Set(m_sweep.a);
    m_rotation = m_xf.q;
    m_rotationAngle = m_sweep.a.raw();
    // Has to follow the rotation update, because the offset from the centre to the origin turns
    // with the body.
    m_xf.p = m_sweep.c - b2Mul(m_xf.q, m_sweep.localCenter);
}

// Moves the start of the sweep forward to alpha and then pulls its end back to the same pose, so
// the rest of the step's motion is dropped. The proxies are not updated here.
void b2Body::Advance(b2Fixed alpha)
{
    m_sweep.Advance(alpha);
    m_sweep.c = m_sweep.c0;
    m_sweep.a = m_sweep.a0;
    SynchronizeTransform();
}

bool b2Body::ShouldCollide(const b2Body* other) const
{
    // At least one body must be dynamic, so a kinematic body never collides with a static one.
    if (m_type != b2_dynamicBody && other->m_type != b2_dynamicBody)
        return false;

    for (const b2JointEdge* jn = m_jointList; jn; jn = jn->next)
    {
        // One joint that forbids collision is enough, even if another joint between the same two
        // bodies allows it.
        if (jn->other == other && !jn->joint->m_collideConnected)
            return false;
    }
    return true;
}

// The record has no tags, so Read must take the same fields in the same order and widths. It is
// 115 bytes long: 1 for the type, 2 for the flags, 4 for the island index and 27 fixed values of 4
// bytes each.
void b2Body::Write(b2StateStream* stream) const
{
    stream->WriteByte(static_cast<uint8_t>(m_type));
    stream->WriteUInt16(m_flags);
    stream->WriteInt32(m_islandIndex);
    stream->WriteFixed(m_xf.p.x);
    stream->WriteFixed(m_xf.p.y);
    stream->WriteFixed(m_xf.q.c);
    stream->WriteFixed(m_xf.q.s);
    stream->WriteFixed(m_sweep.localCenter.x);
    stream->WriteFixed(m_sweep.localCenter.y);
    stream->WriteFixed(m_sweep.c0.x);
    stream->WriteFixed(m_sweep.c0.y);
    stream->WriteFixed(m_sweep.c.x);
    stream->WriteFixed(m_sweep.c.y);
    stream->WriteFixed(m_sweep.a0);
    stream->WriteFixed(m_sweep.a);
    stream->WriteFixed(m_sweep.alpha0);
    stream->WriteFixed(m_linearVelocity.x);
    stream->WriteFixed(m_linearVelocity.y);
    stream->WriteFixed(m_angularVelocity);
    stream->WriteFixed(m_force.x);
    stream->WriteFixed(m_force.y);
    stream->WriteFixed(m_torque);
    stream->WriteFixed(m_mass);
    stream->WriteFixed(m_invMass);
    stream->WriteFixed(m_I);
    stream->WriteFixed(m_invI);
    stream->WriteFixed(m_linearDamping);
    stream->WriteFixed(m_angularDamping);
    stream->WriteFixed(m_gravityScale);
    stream->WriteFixed(m_sleepTime);
}

void b2Body::Read(b2StateStream* stream)
{
    // Everything is read into locals first, so a short or invalid record leaves the body exactly
    // as it was.
    const uint8_t type = stream->ReadByte();
    const uint16_t flags = stream->ReadUInt16();
    const int32_t islandIndex = stream->ReadInt32();
    b2Transform xf;
    xf.p.x = stream->ReadFixed();
    xf.p.y = stream->ReadFixed();
    xf.q.c = stream->ReadFixed();
    xf.q.s = stream->ReadFixed();
    b2Sweep sweep;
    sweep.localCenter.x = stream->ReadFixed();
    sweep.localCenter.y = stream->ReadFixed();
    sweep.c0.x = stream->ReadFixed();
    sweep.c0.y = stream->ReadFixed();
    sweep.c.x = stream->ReadFixed();
    sweep.c.y = stream->ReadFixed();
    sweep.a0 = stream->ReadFixed();
    sweep.a = stream->ReadFixed();
    sweep.alpha0 = stream->ReadFixed();
    b2Vec2 v;
    v.x = stream->ReadFixed();
    v.y = stream->ReadFixed();
    const b2Fixed w = stream->ReadFixed();
    b2Vec2 force;
    force.x = stream->ReadFixed();
    force.y = stream->ReadFixed();
    const b2Fixed torque = stream->ReadFixed();
    const b2Fixed mass = stream->ReadFixed();
    const b2Fixed invMass = stream->ReadFixed();
    const b2Fixed I = stream->ReadFixed();
    const b2Fixed invI = stream->ReadFixed();
    const b2Fixed linearDamping = stream->ReadFixed();
    const b2Fixed angularDamping = stream->ReadFixed();
    const b2Fixed gravityScale = stream->ReadFixed();
    const b2Fixed sleepTime = stream->ReadFixed();
    if (stream->HasFailed())
        return;
    // Checked before the cast to the enum. Failing the stream lets the owner reject the whole
    // buffer and makes later reads fail too.
    if (type > b2_dynamicBody)
    {
        stream->SetFailed();
        return;
    }

    // Set directly, without the move between world lists that SetType makes, so the caller has to
    // see that the body is on the list for this type.
    m_type = static_cast<b2BodyType>(type);
    m_flags = flags;
    m_islandIndex = islandIndex;
    m_xf = xf;
    // Not part of the record: the restored body shows no motion until its
    // next step.
    m_xf0 = xf;
    m_sweep = sweep;
    m_linearVelocity = v;
    m_angularVelocity = w;
    m_force = force;
    m_torque = torque;
    // Mass and inverses are restored as stored and not recomputed, so values from SetMassData
    // survive and the numbers match bit for bit.
    m_mass = mass;
    m_invMass = invMass;
    m_I = I;
    m_invI = invI;
    m_linearDamping = linearDamping;
    m_angularDamping = angularDamping;
    m_gravityScale = gravityScale;
    m_sleepTime = sleepTime;
    // A pointer means nothing in a saved record, so the caller must attach its data again after a
    // restore.
    m_userData = nullptr;
}
