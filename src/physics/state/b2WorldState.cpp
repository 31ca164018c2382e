/*
 * Saves a whole physics world to a byte stream and rebuilds it from one. Writing first gathers
 * bodies, fixtures and joints into tables, then emits seven sections in which pointers become
 * table positions. Reading takes the sections in the same order, because tree nodes and contacts
 * name fixtures by index and joints name bodies by index, so those tables must already be filled.
 * New objects stay off the world's lists, while the tree and broad-phase buffers are filled in
 * place. Only when all the sections pass are the objects linked in; any failure destroys them and
 * starts the broad phase over.
 */
#include "physics/state/b2WorldState.h"

#include "physics/dynamics/b2Body.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"

#include <new>
#include <unordered_map>

namespace
{

// Smallest number of bytes each kind of entry takes, to bound counts by
// what the stream can still hold before anything is allocated.
constexpr int64_t kMinBodyBytes = b2Body::e_recordSize + 1;
// The extra 1 and 4 are the shape's type byte and radius, which follow the fixture record. Boxes
// and shape data vary in length and are not counted, so this stays a lower bound.
constexpr int64_t kMinFixtureBytes = b2Fixture::e_recordSize + 1 + 4;
constexpr int64_t kProxyBytes = 16;
// Nine words: four for the box, then parent, two children, height and fixture index. A child index
// follows only for nodes that hold a proxy, so it is not counted.
constexpr int64_t kNodeBytes = 9 * 4;
// The 8 covers the two fixture indices written ahead of the contact's own record.
constexpr int64_t kMinContactBytes = 8 + b2Contact::e_recordBaseSize;
// The 1 and the 8 are the type byte and the two body indices.
constexpr int64_t kMinJointBytes = 1 + 8 + 6;

// The world flags a stored state may carry; Run refuses a state with any other bit set.
constexpr uint32_t kSavedWorldFlags = b2World::e_newFixture | b2World::e_clearForces;

// A negative count is taken as zero, since the result sizes the proxy allocation and is compared
// with the stored proxy count.
int32_t recordedChildCount(const b2Shape* shape)
{
    const int32_t count = shape->GetChildCount();
    return count < 0 ? 0 : count;
}

// The upper corner goes before the lower one; readAABB must keep the same order.
void writeAABB(b2StateStream* stream, const b2AABB& aabb)
{
    stream->WriteFixed(aabb.upperBound.x);
    stream->WriteFixed(aabb.upperBound.y);
    stream->WriteFixed(aabb.lowerBound.x);
    stream->WriteFixed(aabb.lowerBound.y);
}

b2AABB readAABB(b2StateStream* stream)
{
    b2AABB aabb;
    aabb.upperBound.x = stream->ReadFixed();
    aabb.upperBound.y = stream->ReadFixed();
    aabb.lowerBound.x = stream->ReadFixed();
    aabb.lowerBound.y = stream->ReadFixed();
    return aabb;
}

// A shape of the given type in a block of the allocator, or null.
b2Shape* createShape(int32_t type, b2BlockAllocator* allocator)
{
    // The type is a raw byte from the stream, so an unknown value must end in null before anything
    // is allocated.
    switch (type)
    {
    case b2Shape::e_circle:
        return new (allocator->Allocate(sizeof(b2CircleShape))) b2CircleShape;
    case b2Shape::e_edge:
        return new (allocator->Allocate(sizeof(b2EdgeShape))) b2EdgeShape;
    case b2Shape::e_polygon:
        return new (allocator->Allocate(sizeof(b2PolygonShape))) b2PolygonShape;
    case b2Shape::e_chain:
        return new (allocator->Allocate(sizeof(b2ChainShape))) b2ChainShape;
    default:
        return nullptr;
    }
}

void destroyShape(b2Shape* shape, b2BlockAllocator* allocator)
{
    // The size has to be fetched before the destructor runs, because it depends on the type held
    // in the shape.
    const int32_t size = b2Shape::GetClassSize(shape->GetType());
    shape->~b2Shape();
    allocator->Free(shape, size);
}

// Dividing the remaining bytes avoids a product that could overflow. With 100 bytes left and a
// minimum of 36, at most 100 / 36 = 2 entries pass. This is only a lower bound on the need, so the
// reads that follow still check the stream for failure.
bool countFits(b2StateStream* stream, int32_t count, int64_t minBytes)
{
    return count >= 0 && count <= stream->GetRemaining() / minBytes;
}

// Everything a read has made so far, so that a failure can take it all
// back and leave the world empty.
class Reader
{
public:
    Reader(b2StateStream* stream, b2World* world, b2WorldState* tables)
        : m_stream(stream), m_world(world), m_tables(tables), m_allocator(&world->m_blockAllocator)
    {
    }

    b2WorldState::Result Run();

private:
    b2WorldState::Result ReadBodies(bool staticSection);
    b2WorldState::Result ReadFixture(b2Body* body, b2Fixture** tail);
    b2WorldState::Result ReadTree();
    b2WorldState::Result ReadContacts();
    b2WorldState::Result ReadJoints();
    b2WorldState::Result ReadBuffers();
    void Commit();
    void Rollback();

    // Marks the stream failed too, so that a caller reading on sees it.
    b2WorldState::Result Fail(b2WorldState::Result result)
    {
        m_stream->SetFailed();
        return result;
    }

    b2StateStream* m_stream;
    b2World* m_world;
    b2WorldState* m_tables;
    b2BlockAllocator* m_allocator;

    // Contacts made but not yet linked. Bodies, fixtures and joints are tracked in the tables of
    // b2WorldState instead.
    std::vector<b2Contact*> m_contacts;

    // The world words wait here until Commit, so a failed read leaves the world's own values as
    // they were.
    uint32_t m_flags = 0;
    b2Vec2 m_gravity;
    b2Fixed m_invDt0;
};

// Each section runs only if the one before it succeeded, and the run ends in either Commit or
// Rollback. The section readers therefore just return on failure and clean up only what no table
// records yet.
b2WorldState::Result Reader::Run()
{
    b2WorldState::Result r = ReadBodies(true);
    if (r == b2WorldState::e_ok)
        r = ReadBodies(false);
    if (r == b2WorldState::e_ok)
        r = ReadTree();
    if (r == b2WorldState::e_ok)
        r = ReadContacts();
    if (r == b2WorldState::e_ok)
        r = ReadJoints();
    if (r == b2WorldState::e_ok)
    {
        m_flags = m_stream->ReadUInt32();
        m_gravity = m_stream->ReadVec2();
        m_invDt0 = m_stream->ReadFixed();
        // Failure is tested before the flags, so a stream that ends here is reported as truncated
        // and not judged by bits it never held.
        if (m_stream->HasFailed())
            r = Fail(b2WorldState::e_truncated);
        else if ((m_flags & ~kSavedWorldFlags) != 0)
            r = Fail(b2WorldState::e_corrupt);
    }
    if (r == b2WorldState::e_ok)
        r = ReadBuffers();

    if (r == b2WorldState::e_ok)
        Commit();
    else
        Rollback();
    return r;
}

// Called once for static bodies and once for the rest. The table then holds static bodies first,
// in the order Write numbered them, which the joint indices depend on.
b2WorldState::Result Reader::ReadBodies(bool staticSection)
{
    const int32_t count = m_stream->ReadInt32();
    if (m_stream->HasFailed())
        return Fail(b2WorldState::e_truncated);
    if (!countFits(m_stream, count, kMinBodyBytes))
        return Fail(b2WorldState::e_truncated);

    for (int32_t i = 0; i < count; ++i)
    {
        // Testing the length up front separates the two errors: a short record is truncated, while
        // a failure inside the body's Read below counts as corrupt.
        if (m_stream->GetRemaining() < b2Body::e_recordSize)
            return Fail(b2WorldState::e_truncated);
        // The default definition serves only to construct the body; its recorded state comes from
        // the Read call below.
        b2BodyDef def;
        b2Body* body = new (m_allocator->Allocate(sizeof(b2Body))) b2Body(&def, m_world);
        body->Read(m_stream);
        if (m_stream->HasFailed())
        {
            // The body is not in the table yet, so Rollback would not find it and it must be freed
            // here.
            body->~b2Body();
            m_allocator->Free(body, sizeof(b2Body));
            return Fail(b2WorldState::e_corrupt);
        }
        // From here on Rollback frees the body, so later failures can simply return.
        m_tables->m_bodies.push_back(body);

        // The writer puts static bodies, and only those, in the first list.
        if ((body->m_type == b2_staticBody) != staticSection)
            return Fail(b2WorldState::e_corrupt);
        // Between steps no static body is marked as visited; a marked one
        // would join islands without being solved in them.
        if (staticSection && (body->m_flags & b2Body::e_islandFlag) != 0)
            return Fail(b2WorldState::e_corrupt);

        // The count is a single byte, so a body has at most 255 fixtures; Write fails the stream
        // for a body with more.
        const int32_t fixtureCount = m_stream->ReadByte();
        if (m_stream->HasFailed())
            return Fail(b2WorldState::e_truncated);
        if (!countFits(m_stream, fixtureCount, kMinFixtureBytes))
            return Fail(b2WorldState::e_truncated);

        // The tail is the link that receives the next fixture: first the list head, then the
        // m_next of the last one added. Fixtures written as F0, F1 thus come back as F0, F1 and
        // not reversed.
        b2Fixture** tail = &body->m_fixtureList;
        for (int32_t f = 0; f < fixtureCount; ++f)
        {
            const b2WorldState::Result r = ReadFixture(body, tail);
            if (r != b2WorldState::e_ok)
                return r;
            // ReadFixture has stored the new fixture in this link whenever it returns e_ok, so
            // following it is valid.
            tail = &(*tail)->m_next;
        }
    }
    return b2WorldState::e_ok;
}

// Reads one fixture: its record, the proxy boxes, the shape's type and radius, then the shape's
// own data. Nothing is attached to the body until every check has passed, so a failure has at most
// the loose shape to free.
b2WorldState::Result Reader::ReadFixture(b2Body* body, b2Fixture** tail)
{
    // The record comes before the shape, but the proxy array can't be sized until the shape is
    // known. The values are parked in a local fixture and copied over later.
    b2Fixture scratch;
    scratch.Read(m_stream);
    const int32_t proxyCount = scratch.m_proxyCount;
    if (m_stream->HasFailed())
        return Fail(b2WorldState::e_truncated);
    if (!countFits(m_stream, proxyCount, kProxyBytes))
        return Fail(b2WorldState::e_truncated);

    // The count was bounded by the bytes left before this allocation, so a huge stored value can't
    // cause a huge vector.
    std::vector<b2AABB> boxes(static_cast<size_t>(proxyCount));
    for (int32_t i = 0; i < proxyCount; ++i)
        boxes[static_cast<size_t>(i)] = readAABB(m_stream);

    const int32_t type = m_stream->ReadByte();
    const b2Fixed radius = m_stream->ReadFixed();
    if (m_stream->HasFailed())
        return Fail(b2WorldState::e_truncated);

    b2Shape* shape = createShape(type, m_allocator);
    if (shape == nullptr)
        return Fail(b2WorldState::e_corrupt);
    shape->m_radius = radius;
    shape->Read(m_stream);
    // The two neighbour vertices exist only in the extended layout. Nothing read here tells the
    // layouts apart, so m_extended must have the value it had when the state was written.
    if (m_tables->m_extended && type == b2Shape::e_chain)
    {
        b2ChainShape* chain = static_cast<b2ChainShape*>(shape);
        chain->m_prevVertex = m_stream->ReadVec2();
        chain->m_nextVertex = m_stream->ReadVec2();
    }
    if (m_stream->HasFailed())
    {
        // No fixture owns the shape yet, so Rollback can't reach it.
        destroyShape(shape, m_allocator);
        return Fail(b2WorldState::e_corrupt);
    }

    // An active body has every child in the broad phase, an inactive one none.
    const int32_t childCount = recordedChildCount(shape);
    // For a shape with 5 children, an active body must come with 5 boxes and an inactive one with
    // 0; any other number is refused.
    if (proxyCount != (body->IsActive() ? childCount : 0))
    {
        destroyShape(shape, m_allocator);
        return Fail(b2WorldState::e_corrupt);
    }

    b2Fixture* fixture = new (m_allocator->Allocate(sizeof(b2Fixture))) b2Fixture;
    fixture->m_density = scratch.m_density;
    fixture->m_friction = scratch.m_friction;
    fixture->m_restitution = scratch.m_restitution;
    fixture->m_isSensor = scratch.m_isSensor;
    fixture->m_userTag = scratch.m_userTag;
    fixture->m_filter = scratch.m_filter;
    fixture->m_proxyCount = proxyCount;
    fixture->m_body = body;
    fixture->m_shape = shape;
    // Sized by the child count, not the proxy count, so a fixture on an inactive body still gets
    // an entry for each child, with a default box.
    fixture->m_proxies = static_cast<b2FixtureProxy*>(
        m_allocator->Allocate(childCount * static_cast<int32_t>(sizeof(b2FixtureProxy))));
    for (int32_t i = 0; i < childCount; ++i)
    {
        b2FixtureProxy& proxy = fixture->m_proxies[i];
        proxy.aabb = i < proxyCount ? boxes[static_cast<size_t>(i)] : b2AABB();
        proxy.fixture = fixture;
        proxy.childIndex = i;
        // Null means that no tree node has claimed this proxy yet. ReadTree relies on it to spot
        // duplicates.
        proxy.proxyId = b2BroadPhase::e_nullProxy;
    }

    *tail = fixture;
    ++body->m_fixtureCount;
    // The position in this table is the index by which tree nodes and contacts name the fixture.
    m_tables->m_fixtures.push_back(fixture);
    return b2WorldState::e_ok;
}

// Refills the tree slot by slot at the original indices. A proxy id is a node index, so ids stored
// elsewhere, such as in the move buffer, keep their meaning. Node and proxy are tied to each other
// here as well.
b2WorldState::Result Reader::ReadTree()
{
    const int32_t nodeCount = m_stream->ReadInt32();
    const int32_t capacity = m_stream->ReadInt32();
    const int32_t root = m_stream->ReadInt32();
    const int32_t freeList = m_stream->ReadInt32();
    if (m_stream->HasFailed())
        return Fail(b2WorldState::e_truncated);
    // The capacity is bounded, not the node count, because the stream holds every slot, free ones
    // included.
    if (!countFits(m_stream, capacity, kNodeBytes))
        return Fail(b2WorldState::e_truncated);

    b2BroadPhase& broadPhase = m_world->m_contactManager.m_broadPhase;
    b2DynamicTree& tree = broadPhase.GetTree();
    if (!tree.Reset(nodeCount, capacity, root, freeList))
        return Fail(b2WorldState::e_corrupt);

    const int32_t fixtureCount = static_cast<int32_t>(m_tables->m_fixtures.size());
    int32_t proxyTotal = 0;
    for (int32_t i = 0; i < capacity; ++i)
    {
        b2TreeNode* node = tree.GetNode(i);
        node->aabb = readAABB(m_stream);
        node->parent = m_stream->ReadInt32();
        node->child1 = m_stream->ReadInt32();
        node->child2 = m_stream->ReadInt32();
        node->height = m_stream->ReadInt32();
        node->userData = nullptr;

        const int32_t fixtureIndex = m_stream->ReadInt32();
        if (m_stream->HasFailed())
            return Fail(b2WorldState::e_truncated);
        // A node without a proxy has no child index in the stream, so reading one here would shift
        // everything after it.
        if (fixtureIndex == -1)
            continue;

        const int32_t childIndex = m_stream->ReadInt32();
        if (m_stream->HasFailed())
            return Fail(b2WorldState::e_truncated);
        if (fixtureIndex < 0 || fixtureIndex >= fixtureCount)
            return Fail(b2WorldState::e_corrupt);
        b2Fixture* fixture = m_tables->m_fixtures[static_cast<size_t>(fixtureIndex)];
        // The limit is the number of live proxies, not of children, so no node can name a fixture
        // of an inactive body.
        if (childIndex < 0 || childIndex >= fixture->m_proxyCount)
            return Fail(b2WorldState::e_corrupt);
        b2FixtureProxy* proxy = fixture->m_proxies + childIndex;
        // A proxy already claimed by an earlier node is refused; otherwise two leaves would share
        // it.
        if (proxy->proxyId != b2BroadPhase::e_nullProxy)
            return Fail(b2WorldState::e_corrupt);

        proxy->proxyId = i;
        node->userData = proxy;
        ++proxyTotal;
    }

    if (!tree.Validate())
        return Fail(b2WorldState::e_corrupt);

    // Every proxy sits in a leaf and every leaf holds a proxy.
    for (b2Fixture* fixture : m_tables->m_fixtures)
    {
        for (int32_t i = 0; i < fixture->m_proxyCount; ++i)
        {
            // A proxy that no node claimed still has the null id here. A node's height is 0 only
            // in a leaf, so a proxy placed on an inner node is refused too.
            const int32_t proxyId = fixture->m_proxies[i].proxyId;
            const b2TreeNode* node = tree.GetNode(proxyId);
            if (node == nullptr || node->height != 0)
                return Fail(b2WorldState::e_corrupt);
        }
    }
    // A binary tree whose inner nodes have two children each has 2n - 1 nodes for n leaves, so 7
    // nodes give (7 + 1) / 2 = 4 leaves. Proxies are unique and sit in leaves by now, so equal
    // totals mean that no leaf is empty.
    const int32_t leafCount = nodeCount == 0 ? 0 : (nodeCount + 1) / 2;
    if (proxyTotal != leafCount || !broadPhase.SetProxyCount(proxyTotal))
        return Fail(b2WorldState::e_corrupt);

    return b2WorldState::e_ok;
}

// Rebuilds the contacts from pairs of fixture indices. They stay in m_contacts, outside the world,
// until Commit.
b2WorldState::Result Reader::ReadContacts()
{
    const int32_t count = m_stream->ReadInt32();
    if (m_stream->HasFailed() || !countFits(m_stream, count, kMinContactBytes))
        return Fail(b2WorldState::e_truncated);

    const int32_t fixtureCount = static_cast<int32_t>(m_tables->m_fixtures.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t indexA = m_stream->ReadInt32();
        const int32_t indexB = m_stream->ReadInt32();
        if (m_stream->HasFailed())
            return Fail(b2WorldState::e_truncated);
        if (indexA < 0 || indexA >= fixtureCount || indexB < 0 || indexB >= fixtureCount)
            return Fail(b2WorldState::e_corrupt);

        b2Fixture* fixtureA = m_tables->m_fixtures[static_cast<size_t>(indexA)];
        b2Fixture* fixtureB = m_tables->m_fixtures[static_cast<size_t>(indexB)];
        // This also refuses the same fixture index given twice.
        if (fixtureA->m_body == fixtureB->m_body)
            return Fail(b2WorldState::e_corrupt);

        // The child indices of 0 are placeholders; the real ones come with the contact's record
        // and are checked after it is read.
        b2Contact* c = b2Contact::Create(fixtureA, 0, fixtureB, 0, m_allocator);
        if (c == nullptr)
            return Fail(b2WorldState::e_corrupt);
        // Stored before the remaining checks, so that Rollback destroys the contact if one of them
        // fails.
        m_contacts.push_back(c);
        // The writer's fixture A already has the class's first shape type.
        if (c->m_fixtureA != fixtureA)
            return Fail(b2WorldState::e_corrupt);

        // Creating a contact can swap the fixtures to suit its class. The test above ensures that
        // the record's A and B data land on the fixtures they were written for.
        c->Read(m_stream);
        if (m_stream->HasFailed())
            return Fail(b2WorldState::e_corrupt);

        // Collide looks the children up among the live proxies.
        if (c->m_indexA < 0 || c->m_indexA >= fixtureA->m_proxyCount || c->m_indexB < 0 ||
            c->m_indexB >= fixtureB->m_proxyCount)
            return Fail(b2WorldState::e_corrupt);
    }
    return b2WorldState::e_ok;
}

// Needs the complete body table, since joints name their bodies by position in it.
b2WorldState::Result Reader::ReadJoints()
{
    const int32_t count = m_stream->ReadInt32();
    if (m_stream->HasFailed() || !countFits(m_stream, count, kMinJointBytes))
        return Fail(b2WorldState::e_truncated);

    const int32_t bodyCount = static_cast<int32_t>(m_tables->m_bodies.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t type = m_stream->ReadByte();
        const int32_t indexA = m_stream->ReadInt32();
        const int32_t indexB = m_stream->ReadInt32();
        if (m_stream->HasFailed())
            return Fail(b2WorldState::e_truncated);
        // The writer stores -1 for a body it can't find, which is refused here along with a joint
        // from a body to itself.
        if (indexA < 0 || indexA >= bodyCount || indexB < 0 || indexB >= bodyCount || indexA == indexB)
            return Fail(b2WorldState::e_corrupt);

        // Only the types whose record carries their state: the others would
        // come back with zero parameters (a gear joint without its joints).
        if (type != e_revoluteJoint && type != e_prismaticJoint && type != e_distanceJoint &&
            type != e_weldJoint && type != e_ropeJoint)
            return Fail(b2WorldState::e_corrupt);
        b2Joint* joint = b2Joint::CreateEmpty(static_cast<b2JointType>(type), m_allocator);
        if (joint == nullptr)
            return Fail(b2WorldState::e_corrupt);
        // Recorded at once, so that the failures below leave the joint to Rollback.
        m_tables->m_joints.push_back(joint);
        joint->m_type = static_cast<b2JointType>(type);
        joint->m_bodyA = m_tables->m_bodies[static_cast<size_t>(indexA)];
        joint->m_bodyB = m_tables->m_bodies[static_cast<size_t>(indexB)];
        joint->Read(m_stream);
        if (m_tables->m_extended && type == e_revoluteJoint)
        {
            const int32_t limitState = m_stream->ReadByte();
            // The value comes from one byte and can't be negative, so the upper bound is enough.
            if (limitState > e_equalLimits)
                return Fail(b2WorldState::e_corrupt);
            static_cast<b2RevoluteJoint*>(joint)->SetLimitState(static_cast<b2LimitState>(limitState));
        }
        if (m_stream->HasFailed())
            return Fail(b2WorldState::e_truncated);
    }
    return b2WorldState::e_ok;
}

// Restores the broad phase's move and pair buffers with their capacities. It has to follow
// ReadTree, because the final check matches moves against the proxies in the tree.
b2WorldState::Result Reader::ReadBuffers()
{
    const int32_t queryProxyId = m_stream->ReadInt32();
    const int32_t moveCount = m_stream->ReadInt32();
    const int32_t moveCapacity = m_stream->ReadInt32();
    const int32_t pairCount = m_stream->ReadInt32();
    const int32_t pairCapacity = m_stream->ReadInt32();
    if (m_stream->HasFailed())
        return Fail(b2WorldState::e_truncated);
    // Since both counts are at least 0 and no greater than their capacities, negative capacities
    // are ruled out as well.
    if (moveCount < 0 || pairCount < 0 || moveCount > moveCapacity || pairCount > pairCapacity)
        return Fail(b2WorldState::e_corrupt);
    // A move takes 4 bytes and a pair 8. The sum is done in 64 bits: 1,000,000,000 moves would
    // need 4,000,000,000 bytes, more than an int32_t can hold.
    if (static_cast<int64_t>(moveCount) * 4 + static_cast<int64_t>(pairCount) * 8 > m_stream->GetRemaining())
        return Fail(b2WorldState::e_truncated);

    b2BroadPhase& broadPhase = m_world->m_contactManager.m_broadPhase;
    if (!broadPhase.ResizeBuffers(moveCapacity, pairCapacity))
        return Fail(b2WorldState::e_corrupt);
    broadPhase.SetQueryProxyId(queryProxyId);
    broadPhase.SetMoveCount(moveCount);
    broadPhase.SetPairCount(pairCount);

    // The pointers are fetched after the resize, which may replace the arrays.
    int32_t* moves = broadPhase.GetMoveBuffer();
    for (int32_t i = 0; i < moveCount; ++i)
        moves[i] = m_stream->ReadInt32();
    b2Pair* pairs = broadPhase.GetPairBuffer();
    for (int32_t i = 0; i < pairCount; ++i)
    {
        pairs[i].proxyIdA = m_stream->ReadInt32();
        pairs[i].proxyIdB = m_stream->ReadInt32();
    }
    if (m_stream->HasFailed())
        return Fail(b2WorldState::e_truncated);

    // Moves must name live proxies; the pairs are scratch of the next update.
    if (!broadPhase.Validate())
        return Fail(b2WorldState::e_corrupt);
    return b2WorldState::e_ok;
}

// Publishes the finished objects and has no way to report failure, so everything that can be
// refused must be checked before it. Going backwards relies on the link calls adding at the head:
// for S0, S1 it links S1 first and then S0 in front of it.
void Reader::Commit()
{
    // From last to first, so both lists come out in written order.
    for (size_t i = m_tables->m_bodies.size(); i-- > 0;)
    {
        b2Body* body = m_tables->m_bodies[i];
        // One pass serves both lists, because the type picks the list and the relative order
        // within each is kept.
        if (body->m_type == b2_staticBody)
            b2World::LinkBody(body, &m_world->m_staticBodyList, &m_world->m_staticBodyCount);
        else
            b2World::LinkBody(body, &m_world->m_bodyList, &m_world->m_bodyCount);
    }
    for (size_t i = m_contacts.size(); i-- > 0;)
        m_world->m_contactManager.LinkContact(m_contacts[i]);
    for (size_t i = m_tables->m_joints.size(); i-- > 0;)
        m_world->LinkJoint(m_tables->m_joints[i]);

    m_world->m_flags = m_flags;
    m_world->m_gravity = m_gravity;
    m_world->m_inv_dt0 = m_invDt0;
}

// Joints and contacts go first because they point at fixtures and bodies. Fixtures are reached
// through their body's list, where ReadFixture puts only completed ones.
void Reader::Rollback()
{
    for (b2Joint* joint : m_tables->m_joints)
        b2Joint::Destroy(joint, m_allocator);
    for (b2Contact* c : m_contacts)
    {
        // Not linked and with bodies about to go: no wake-ups needed.
        c->m_manifold.pointCount = 0;
        b2Contact::Destroy(c, m_allocator);
    }
    for (b2Body* body : m_tables->m_bodies)
    {
        b2Fixture* f = body->m_fixtureList;
        while (f)
        {
            // The link must be saved before the fixture's memory is given back.
            b2Fixture* next = f->m_next;
            f->Destroy(m_allocator);
            f->~b2Fixture();
            m_allocator->Free(f, sizeof(b2Fixture));
            f = next;
        }
        body->~b2Body();
        m_allocator->Free(body, sizeof(b2Body));
    }
    // The tables would otherwise keep pointers to the freed objects after the failed read.
    m_contacts.clear();
    m_tables->m_bodies.clear();
    m_tables->m_fixtures.clear();
    m_tables->m_joints.clear();

    // The tree and buffers may be half filled: start them over.
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    // The broad phase is a member of the contact manager, so it is destroyed and built again in
    // the same storage, and its address stays the same.
    broadPhase->~b2BroadPhase();
    new (broadPhase) b2BroadPhase;
}

}  // namespace

// Numbers the objects first, then writes the sections. Any change in layout or order here needs
// the same change in Reader. On false the stream may hold part of a state.
bool b2WorldState::Write(b2StateStream* stream, const b2World* world)
{
    m_bodies.clear();
    m_fixtures.clear();
    m_joints.clear();

    // The tables store non-const pointers, so constness is dropped for gathering; nothing below
    // changes the world.
    b2World* w = const_cast<b2World*>(world);
    for (b2Body* b = w->m_staticBodyList; b; b = b->m_next)
        m_bodies.push_back(b);
    // Marks where the static bodies end in the table, which splits sections 1 and 2.
    const size_t staticCount = m_bodies.size();
    for (b2Body* b = w->m_bodyList; b; b = b->m_next)
        m_bodies.push_back(b);
    for (b2Body* b : m_bodies)
    {
        // Fixtures are numbered body by body in list order, the order in which the reader adds
        // them to its own table.
        for (b2Fixture* f = b->m_fixtureList; f; f = f->m_next)
            m_fixtures.push_back(f);
    }
    for (b2Joint* j = w->m_jointList; j; j = j->m_next)
        m_joints.push_back(j);

    const b2BroadPhase& broadPhase = w->m_contactManager.m_broadPhase;
    const b2DynamicTree& tree = broadPhase.GetTree();

    // Node index -> (fixture index, child index) of the proxy it holds.
    const int32_t capacity = tree.GetNodeCapacity();
    // The proxies know their node but not the reverse, so this lookup is built once up front. An
    // entry left at -1 marks a node without a proxy.
    std::vector<int32_t> nodeFixture(static_cast<size_t>(capacity), -1);
    std::vector<int32_t> nodeChild(static_cast<size_t>(capacity), -1);
    for (size_t fi = 0; fi < m_fixtures.size(); ++fi)
    {
        const b2Fixture* f = m_fixtures[fi];
        for (int32_t i = 0; i < f->m_proxyCount; ++i)
        {
            const int32_t proxyId = f->m_proxies[i].proxyId;
            if (proxyId >= 0 && proxyId < capacity)
            {
                nodeFixture[static_cast<size_t>(proxyId)] = static_cast<int32_t>(fi);
                nodeChild[static_cast<size_t>(proxyId)] = i;
            }
        }
    }

    // Sections 1 and 2: bodies with fixtures, proxies and shapes.
    size_t bodyIndex = 0;
    // The body index carries on from the first pass into the second. With 3 static bodies out of
    // 10, the first pass writes a count of 3 and bodies 0 to 2, the second a count of 7 and bodies
    // 3 to 9.
    for (int32_t section = 0; section < 2; ++section)
    {
        const size_t end = section == 0 ? staticCount : m_bodies.size();
        stream->WriteInt32(static_cast<int32_t>(end - bodyIndex));
        for (; bodyIndex < end; ++bodyIndex)
        {
            const b2Body* b = m_bodies[bodyIndex];
            b->Write(stream);
            // The count has to fit one byte: 256 would be stored as 0 and the reader would lose
            // its place, so the whole write is failed instead.
            if (b->m_fixtureCount > 255)
                stream->SetFailed();
            stream->WriteByte(static_cast<uint8_t>(b->m_fixtureCount));
            for (const b2Fixture* f = b->m_fixtureList; f; f = f->m_next)
            {
                f->Write(stream);
                for (int32_t i = 0; i < f->m_proxyCount; ++i)
                    writeAABB(stream, f->m_proxies[i].aabb);
                stream->WriteByte(static_cast<uint8_t>(f->m_shape->GetType()));
                stream->WriteFixed(f->m_shape->m_radius);
                f->m_shape->Write(stream);
                if (m_extended && f->m_shape->GetType() == b2Shape::e_chain)
                {
                    const b2ChainShape* chain = static_cast<const b2ChainShape*>(f->m_shape);
                    stream->WriteVec2(chain->m_prevVertex);
                    stream->WriteVec2(chain->m_nextVertex);
                }
            }
        }
    }

    // Section 3: the tree, node by node.
    stream->WriteInt32(tree.GetNodeCount());
    stream->WriteInt32(capacity);
    stream->WriteInt32(tree.GetRoot());
    stream->WriteInt32(tree.GetFreeList());
    // Free slots are written too, which keeps node indices and the free list valid after reading.
    for (int32_t i = 0; i < capacity; ++i)
    {
        const b2TreeNode* node = tree.GetNode(i);
        writeAABB(stream, node->aabb);
        stream->WriteInt32(node->parent);
        stream->WriteInt32(node->child1);
        stream->WriteInt32(node->child2);
        stream->WriteInt32(node->height);
        stream->WriteInt32(nodeFixture[static_cast<size_t>(i)]);
        if (nodeFixture[static_cast<size_t>(i)] != -1)
            stream->WriteInt32(nodeChild[static_cast<size_t>(i)]);
    }

    // Section 4: contacts in list order.
    std::unordered_map<const b2Fixture*, int32_t> fixtureIndices;
    // Maps each fixture to its table position, so a contact's fixtures are found without searching
    // the table.
    for (size_t i = 0; i < m_fixtures.size(); ++i)
        fixtureIndices.emplace(m_fixtures[i], static_cast<int32_t>(i));
    auto fixtureIndex = [&fixtureIndices](const b2Fixture* f) {
        const auto it = fixtureIndices.find(f);
        return it == fixtureIndices.end() ? -1 : it->second;
    };
    // The count comes from the manager and the entries from its list. The two must agree, or the
    // reader would misplace the next section.
    stream->WriteInt32(w->m_contactManager.m_contactCount);
    for (const b2Contact* c = w->m_contactManager.m_contactList; c; c = c->m_next)
    {
        stream->WriteInt32(fixtureIndex(c->m_fixtureA));
        stream->WriteInt32(fixtureIndex(c->m_fixtureB));
        c->Write(stream);
    }

    // Section 5: joints in list order.
    auto bodyIndexOf = [this](const b2Body* b) {
        // A linear search for each joint's body. The -1 for a body not in the table is refused by
        // ReadJoints.
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            if (m_bodies[i] == b)
                return static_cast<int32_t>(i);
        }
        return -1;
    };
    stream->WriteInt32(w->m_jointCount);
    for (const b2Joint* j : m_joints)
    {
        stream->WriteByte(static_cast<uint8_t>(j->m_type));
        stream->WriteInt32(bodyIndexOf(j->m_bodyA));
        stream->WriteInt32(bodyIndexOf(j->m_bodyB));
        j->Write(stream);
        // The limit state must directly follow the joint's record, where ReadJoints expects it in
        // the extended layout.
        if (m_extended && j->m_type == e_revoluteJoint)
            stream->WriteByte(static_cast<uint8_t>(static_cast<const b2RevoluteJoint*>(j)->GetLimitState()));
    }

    // Section 6: world words.
    stream->WriteUInt32(w->m_flags);
    stream->WriteVec2(w->m_gravity);
    stream->WriteFixed(w->m_inv_dt0);

    // Section 7: broad-phase buffers.
    stream->WriteInt32(broadPhase.GetQueryProxyId());
    // Counts and capacities precede the contents, so the reader can check and size the buffers
    // before filling them.
    stream->WriteInt32(broadPhase.GetMoveCount());
    stream->WriteInt32(broadPhase.GetMoveCapacity());
    stream->WriteInt32(broadPhase.GetPairCount());
    stream->WriteInt32(broadPhase.GetPairCapacity());
    for (int32_t i = 0; i < broadPhase.GetMoveCount(); ++i)
        stream->WriteInt32(broadPhase.GetMoveBuffer()[i]);
    for (int32_t i = 0; i < broadPhase.GetPairCount(); ++i)
    {
        stream->WriteInt32(broadPhase.GetPairBuffer()[i].proxyIdA);
        stream->WriteInt32(broadPhase.GetPairBuffer()[i].proxyIdB);
    }

    // The writes above are not checked one by one; a failure marked in the stream shows up here.
    return !stream->HasFailed();
}

// Writes into a vector of unknown final size by trying 4096 bytes and doubling. Each try starts
// over with a zeroed buffer and a new stream.
bool b2WorldState::Write(std::vector<uint8_t>* out, const b2World* world)
{
    int64_t capacity = 4096;
    for (;;)
    {
        out->assign(static_cast<size_t>(capacity), 0);
        b2StateStream stream(out->data(), capacity);
        if (Write(&stream, world))
        {
            // Cuts off the unused tail, leaving just the bytes written.
            out->resize(static_cast<size_t>(stream.GetPosition()));
            return true;
        }
        // Ran out of room: try again with more (a refusal for another reason
        // would repeat, so give up past any sane size).
        if (stream.GetPosition() < capacity - 1024 || capacity >= (int64_t(1) << 30))
        {
            // With 4096 bytes, a try that failed at a position below 3072 had room to spare, so
            // more memory would not help. A failure at 3072 or later leads to a try with 8192. The
            // largest size tried is 2^30 bytes.
            out->clear();
            return false;
        }
        capacity *= 2;
    }
}

// Fills an empty, unlocked world from the stream. On success the tables hold the new objects in
// stream order; on any error they are empty.
b2WorldState::Result b2WorldState::Read(b2StateStream* stream, b2World* world)
{
    m_bodies.clear();
    m_fixtures.clear();
    m_joints.clear();

    // The broad phase must be empty as well, because Rollback throws it away as a whole and would
    // take existing proxies with it.
    if (world->IsLocked() || world->m_bodyList || world->m_staticBodyList || world->m_jointList ||
        world->m_contactManager.m_contactList || world->m_contactManager.m_broadPhase.GetProxyCount() != 0)
        return e_notEmpty;
    // A stream that has already failed is turned away before anything is created.
    if (stream->HasFailed())
        return e_truncated;

    Reader reader(stream, world, this);
    return reader.Run();
}
