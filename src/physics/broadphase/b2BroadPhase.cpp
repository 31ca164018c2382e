/*
 * Gathers proxies that were created, left their fat box or were touched, and turns them into a
 * sorted list of overlapping pairs. CollectPairs queries the tree once per live move entry; the
 * tree calls back into QueryCallback, which records each hit together with m_queryProxyId.
 * Repeated pairs are left in the buffer, where sorting makes them neighbours that UpdatePairs can
 * skip. For a restore, Reset comes first, then the counts and contents, then Validate.
 */
#include "physics/broadphase/b2BroadPhase.h"

#include "physics/common/b2Settings.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int32_t kInitialPairCapacity = 16;

// Zeroed, so that saved buffers never carry indeterminate bytes.
template <typename T>
T* allocateBuffer(int32_t capacity)
{
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(T);
    auto* buffer = static_cast<T*>(b2Alloc(static_cast<int32_t>(bytes)));
    std::memset(static_cast<void*>(buffer), 0, bytes);
    return buffer;
}

// Doubles the buffer, keeping the first `count` entries.
template <typename T>
void growBuffer(T** buffer, int32_t* capacity, int32_t count)
{
    // `count` must not exceed the old capacity. A capacity of 0 would stay 0 when doubled, so it
    // has to be at least 1.
    T* old = *buffer;
    *capacity *= 2;
    *buffer = allocateBuffer<T>(*capacity);
    std::memcpy(static_cast<void*>(*buffer), old, static_cast<size_t>(count) * sizeof(T));
    b2Free(old);
}

// (proxyIdA, proxyIdB) as one number of the same order: proxy ids of
// gathered pairs are never negative.
uint64_t pairSortKey(const b2Pair& pair)
{
    // Ids (3, 7) give 3 * 2^32 + 7, below any key that starts with 4. The casts to uint32_t keep a
    // sign bit of proxyIdB out of the upper half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(pair.proxyIdA)) << 32) |
           static_cast<uint32_t>(pair.proxyIdB);
}

// A function object, so that the sort inlines the comparison.
struct PairLessThan
{
    bool operator()(const b2Pair& pair1, const b2Pair& pair2) const
    {
        return pairSortKey(pair1) < pairSortKey(pair2);
    }
};

}  // namespace

b2BroadPhase::b2BroadPhase()
{
    m_proxyCount = 0;

    m_pairCapacity = kInitialPairCapacity;
    m_pairCount = 0;
    m_pairBuffer = allocateBuffer<b2Pair>(m_pairCapacity);

    m_moveCapacity = kInitialPairCapacity;
    m_moveCount = 0;
    m_moveBuffer = allocateBuffer<int32_t>(m_moveCapacity);

    m_queryProxyId = e_nullProxy;
}

b2BroadPhase::~b2BroadPhase()
{
    b2Free(m_moveBuffer);
    b2Free(m_pairBuffer);
}

int32_t b2BroadPhase::CreateProxy(const b2AABB& aabb, void* userData)
{
    const int32_t proxyId = m_tree.CreateProxy(aabb, userData);
    ++m_proxyCount;
    BufferMove(proxyId);
    return proxyId;
}

void b2BroadPhase::DestroyProxy(int32_t proxyId)
{
    // Must come before the tree frees the node: its id can be handed out again, and a stale entry
    // would then name the wrong proxy.
    UnBufferMove(proxyId);
    --m_proxyCount;
    m_tree.DestroyProxy(proxyId);
}

void b2BroadPhase::MoveProxy(int32_t proxyId, const b2AABB& aabb, const b2Vec2& displacement)
{
    if (m_tree.MoveProxy(proxyId, aabb, displacement))
        BufferMove(proxyId);
}

void b2BroadPhase::TouchProxy(int32_t proxyId)
{
    BufferMove(proxyId);
}

bool b2BroadPhase::TestOverlap(int32_t proxyIdA, int32_t proxyIdB) const
{
    return b2TestOverlap(m_tree.GetFatAABB(proxyIdA), m_tree.GetFatAABB(proxyIdB));
}

void b2BroadPhase::BufferMove(int32_t proxyId)
{
    // Duplicates are not looked for. A proxy buffered twice is queried twice, and its repeated
    // pairs collapse in UpdatePairs.
    if (m_moveCount == m_moveCapacity)
        growBuffer(&m_moveBuffer, &m_moveCapacity, m_moveCount);

    m_moveBuffer[m_moveCount] = proxyId;
    ++m_moveCount;
}

void b2BroadPhase::UnBufferMove(int32_t proxyId)
{
    // Cleared in place, not removed, so the other entries keep their order.
    for (int32_t i = 0; i < m_moveCount; ++i)
    {
        // No early exit, because the same proxy may have been buffered more than once.
        if (m_moveBuffer[i] == proxyId)
            m_moveBuffer[i] = e_nullProxy;
    }
}

bool b2BroadPhase::QueryCallback(int32_t proxyId)
{
    // A proxy does not pair with itself.
    if (proxyId == m_queryProxyId)
        return true;

    if (m_pairCount == m_pairCapacity)
        growBuffer(&m_pairBuffer, &m_pairCapacity, m_pairCount);

    // Smaller id first, so a pair found from both ends is stored alike: 9 meeting 4 and 4 meeting
    // 9 both become (4, 9).
    m_pairBuffer[m_pairCount].proxyIdA = std::min(proxyId, m_queryProxyId);
    m_pairBuffer[m_pairCount].proxyIdB = std::max(proxyId, m_queryProxyId);
    ++m_pairCount;
    // True keeps the tree walk going, so that all overlaps are found.
    return true;
}

void b2BroadPhase::CollectPairs()
{
    m_pairCount = 0;

    for (int32_t i = 0; i < m_moveCount; ++i)
    {
        const int32_t proxyId = m_moveBuffer[i];
        if (proxyId == e_nullProxy)
            continue;
        m_queryProxyId = proxyId;

        const b2AABB fatAABB = m_tree.GetFatAABB(proxyId);
        // The read-only walk fits because QueryCallback writes to the pair buffer and never to the
        // tree.
        m_tree.QueryReadOnly(this, fatAABB);
    }

    // Emptied before UpdatePairs reports anything, so a proxy buffered from within AddPair waits
    // for the next update and is not lost.
    m_moveCount = 0;

    // Equal pairs are identical, so any sort gives the same order.
    std::sort(m_pairBuffer, m_pairBuffer + m_pairCount, PairLessThan());
}

bool b2BroadPhase::Reset(int32_t moveCapacity, int32_t pairCapacity)
{
    // Both capacities are checked before either buffer is freed, so a refusal has no effect. The
    // tree, m_proxyCount and m_queryProxyId are not touched at all.
    if (moveCapacity < 1 || moveCapacity > e_maxBufferCapacity)
        return false;
    if (pairCapacity < 1 || pairCapacity > e_maxBufferCapacity)
        return false;

    b2Free(m_moveBuffer);
    b2Free(m_pairBuffer);

    m_moveCapacity = moveCapacity;
    m_moveCount = 0;
    m_moveBuffer = allocateBuffer<int32_t>(m_moveCapacity);

    m_pairCapacity = pairCapacity;
    m_pairCount = 0;
    m_pairBuffer = allocateBuffer<b2Pair>(m_pairCapacity);
    return true;
}

bool b2BroadPhase::SetProxyCount(int32_t count)
{
    // Only the sign can be judged here; Validate compares the count with the tree.
    if (count < 0)
        return false;
    m_proxyCount = count;
    return true;
}

bool b2BroadPhase::SetMoveCount(int32_t count)
{
    if (count < 0 || count > m_moveCapacity)
        return false;
    m_moveCount = count;
    return true;
}

bool b2BroadPhase::SetPairCount(int32_t count)
{
    if (count < 0 || count > m_pairCapacity)
        return false;
    m_pairCount = count;
    return true;
}

bool b2BroadPhase::Validate() const
{
    if (!m_tree.Validate())
        return false;

    // A tree of n leaves has 2n - 1 nodes.
    const int32_t nodeCount = m_tree.GetNodeCount();
    // For example, 7 nodes mean 4 leaves, and a lone root means 1.
    const int32_t leafCount = nodeCount == 0 ? 0 : (nodeCount + 1) / 2;
    if (m_proxyCount != leafCount)
        return false;

    if (m_moveCount < 0 || m_moveCount > m_moveCapacity)
        return false;
    if (m_pairCount < 0 || m_pairCount > m_pairCapacity)
        return false;

    for (int32_t i = 0; i < m_moveCount; ++i)
    {
        const int32_t proxyId = m_moveBuffer[i];
        if (proxyId == e_nullProxy)
            continue;
        // In a valid tree, height 0 marks exactly the leaves.
        const b2TreeNode* node = m_tree.GetNode(proxyId);
        // GetNode answers null outside the array, so a wild id is refused before its height is
        // read.
        if (node == nullptr || node->height != 0)
            return false;
    }
    return true;
}
