#pragma once

#include "physics/broadphase/b2DynamicTree.h"

#include <cstdint>

// Two proxies whose fat boxes overlap; proxyIdA <= proxyIdB.
struct b2Pair
{
    int32_t proxyIdA;
    int32_t proxyIdB;
};

// Keeps one fat box per fixture child in a dynamic tree and reports the
// pairs that involve proxies moved since the last update. The contact
// manager filters the reported pairs and keeps the contacts, so a pair may be
// reported again while it lasts.
class b2BroadPhase
{
public:
    static constexpr int32_t e_nullProxy = -1;
    // Largest move or pair buffer a restored broad phase may ask for.
    static constexpr int32_t e_maxBufferCapacity = 1 << 20;

    b2BroadPhase();
    ~b2BroadPhase();

    b2BroadPhase(const b2BroadPhase&) = delete;
    b2BroadPhase& operator=(const b2BroadPhase&) = delete;

    // The new proxy is buffered, so its pairs are found in the next update.
    int32_t CreateProxy(const b2AABB& aabb, void* userData);
    void DestroyProxy(int32_t proxyId);
    // Buffered only when the box left the proxy's fat box.
    void MoveProxy(int32_t proxyId, const b2AABB& aabb, const b2Vec2& displacement);
    // Buffers the proxy so that its pairs are reported again.
    void TouchProxy(int32_t proxyId);

    const b2AABB& GetFatAABB(int32_t proxyId) const { return m_tree.GetFatAABB(proxyId); }
    void* GetUserData(int32_t proxyId) const { return m_tree.GetUserData(proxyId); }
    bool TestOverlap(int32_t proxyIdA, int32_t proxyIdB) const;
    int32_t GetProxyCount() const { return m_proxyCount; }

    // Calls callback->AddPair(userDataA, userDataB) once for every distinct
    // overlapping pair that involves a buffered proxy, in ascending
    // (proxyIdA, proxyIdB) order, then empties the move buffer.
    template <typename T>
    void UpdatePairs(T* callback);

    template <typename T>
    void Query(T* callback, const b2AABB& aabb) const
    {
        m_tree.Query(callback, aabb);
    }

    template <typename T>
    void RayCast(T* callback, const b2RayCastInput& input) const
    {
        m_tree.RayCast(callback, input);
    }

    int32_t GetTreeHeight() const { return m_tree.GetHeight(); }
    int32_t GetTreeBalance() const { return m_tree.GetMaxBalance(); }
    const b2DynamicTree& GetTree() const { return m_tree; }
    b2DynamicTree& GetTree() { return m_tree; }

    // Tree query hook of UpdatePairs: records a pair with the proxy being
    // updated.
    bool QueryCallback(int32_t proxyId);

    // ---- saving and restoring ----

    // Replaces both buffers by zeroed ones of the given capacities. The move
    // and pair counts become 0; set them afterwards. Refused, with nothing
    // changed, for capacities outside 1 .. e_maxBufferCapacity.
    bool Reset(int32_t moveCapacity, int32_t pairCapacity);
    bool ResizeBuffers(int32_t moveCapacity, int32_t pairCapacity)
    {
        return Reset(moveCapacity, pairCapacity);
    }

    int32_t* GetMoveBuffer() { return m_moveBuffer; }
    const int32_t* GetMoveBuffer() const { return m_moveBuffer; }
    int32_t GetMoveCount() const { return m_moveCount; }
    int32_t GetMoveCapacity() const { return m_moveCapacity; }
    b2Pair* GetPairBuffer() { return m_pairBuffer; }
    const b2Pair* GetPairBuffer() const { return m_pairBuffer; }
    int32_t GetPairCount() const { return m_pairCount; }
    int32_t GetPairCapacity() const { return m_pairCapacity; }
    int32_t GetQueryProxyId() const { return m_queryProxyId; }

    // Each refuses a value outside its buffer (or a negative proxy count).
    bool SetProxyCount(int32_t count);
    bool SetMoveCount(int32_t count);
    bool SetPairCount(int32_t count);
    void SetQueryProxyId(int32_t proxyId) { m_queryProxyId = proxyId; }

    // True when the tree is well formed, the proxy count matches its leaves
    // and every live move entry names a leaf. A restored broad phase that
    // fails this must not be used.
    bool Validate() const;

private:
    void BufferMove(int32_t proxyId);
    void UnBufferMove(int32_t proxyId);
    // First half of UpdatePairs: gathers, clears the move buffer and sorts.
    void CollectPairs();

    b2DynamicTree m_tree;

    int32_t m_proxyCount;

    int32_t* m_moveBuffer;
    int32_t m_moveCapacity;
    int32_t m_moveCount;

    b2Pair* m_pairBuffer;
    int32_t m_pairCapacity;
    int32_t m_pairCount;

    int32_t m_queryProxyId;
};

template <typename T>
void b2BroadPhase::UpdatePairs(T* callback)
{
    CollectPairs();

    // Report the first of every run of equal pairs.
    int32_t i = 0;
    while (i < m_pairCount)
    {
        const b2Pair primaryPair = m_pairBuffer[i];
        void* userDataA = m_tree.GetUserData(primaryPair.proxyIdA);
        void* userDataB = m_tree.GetUserData(primaryPair.proxyIdB);

        callback->AddPair(userDataA, userDataB);
        ++i;

        while (i < m_pairCount)
        {
            const b2Pair& pair = m_pairBuffer[i];
            if (pair.proxyIdA != primaryPair.proxyIdA || pair.proxyIdB != primaryPair.proxyIdB)
                break;
            ++i;
        }
    }
}
