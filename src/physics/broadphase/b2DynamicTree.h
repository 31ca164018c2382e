#pragma once

#include "physics/common/b2GrowableStack.h"
#include "physics/common/b2Math.h"
#include "physics/collision/shapes/b2Shape.h"

#include <cstdint>

inline constexpr int32_t b2_nullNode = -1;

// Node of the box tree. Leaves hold one fattened proxy box; inner nodes the
// union of their two children.
struct b2TreeNode
{
    bool IsLeaf() const { return child1 == b2_nullNode; }

    b2AABB aabb;
    void* userData;  // leaves only
    union
    {
        int32_t parent;
        int32_t next;  // while the node is on the free list
    };
    int32_t child1;  // b2_nullNode marks a leaf
    int32_t child2;
    int32_t height;  // 0 for a leaf, -1 for a free node
};

// Dynamic bounding-volume tree. Proxy boxes are fattened so that small
// motions do not touch the tree; insertion picks the sibling by the
// perimeter heuristic and every changed path is rebalanced by rotations.
// Node ids stay stable while a proxy lives, so they double as proxy ids.
class b2DynamicTree
{
public:
    // Largest node array a restored tree may ask for.
    static constexpr int32_t e_maxNodeCapacity = 1 << 20;

    b2DynamicTree();
    ~b2DynamicTree();

    b2DynamicTree(const b2DynamicTree&) = delete;
    b2DynamicTree& operator=(const b2DynamicTree&) = delete;

    // New leaf with the box fattened by b2_aabbExtension on every side.
    int32_t CreateProxy(const b2AABB& aabb, void* userData);
    // `proxyId` must be a live proxy.
    void DestroyProxy(int32_t proxyId);
    // False (tree untouched) while the fat box still contains `aabb`; else the
    // leaf is reinserted with a new fat box stretched along twice the
    // displacement, and true is returned.
    bool MoveProxy(int32_t proxyId, const b2AABB& aabb, const b2Vec2& displacement);

    void* GetUserData(int32_t proxyId) const { return m_nodes[proxyId].userData; }
    const b2AABB& GetFatAABB(int32_t proxyId) const { return m_nodes[proxyId].aabb; }

    // Calls callback->QueryCallback(proxyId) -> bool for every leaf whose box
    // overlaps `aabb`; false ends the query. child2 is visited before child1.
    template <typename T>
    void Query(T* callback, const b2AABB& aabb) const;
    // The same walk for callbacks that leave the tree alone: children are
    // tested before they are pushed, so the same leaves come in the same
    // order with fewer stack entries.
    template <typename T>
    void QueryReadOnly(T* callback, const b2AABB& aabb) const;

    // Calls callback->RayCastCallback(input, proxyId) -> b2Fixed for every
    // leaf the segment may cross. The answer 0 ends the cast, a positive value
    // becomes the new maximum fraction and clips the segment, a negative one
    // leaves it as it is.
    template <typename T>
    void RayCast(T* callback, const b2RayCastInput& input) const;

    // Replaces the node array by an uninitialised (here zeroed) one for a
    // restore; the caller then fills every node and should call Validate.
    // Refused, with the tree unchanged, when the values cannot describe a
    // tree (capacity outside 1 .. e_maxNodeCapacity, count or indices out of
    // range).
    bool Reset(int32_t nodeCount, int32_t nodeCapacity, int32_t root, int32_t freeList);

    // True when the node array is a well-formed tree plus free list: every
    // index in range, no node reached twice, parent links, heights and inner
    // boxes consistent, counts matching. A restored tree that fails this must
    // not be used: its operations would index outside the array.
    bool Validate() const;

    // Height of the root; 0 for an empty tree.
    int32_t GetHeight() const { return m_root == b2_nullNode ? 0 : m_nodes[m_root].height; }
    // Largest height difference of two siblings anywhere in the tree.
    int32_t GetMaxBalance() const;

    int32_t GetRoot() const { return m_root; }
    int32_t GetNodeCount() const { return m_nodeCount; }
    int32_t GetNodeCapacity() const { return m_nodeCapacity; }
    int32_t GetFreeList() const { return m_freeList; }
    uint32_t GetPath() const { return m_path; }
    int32_t GetInsertionCount() const { return m_insertionCount; }

    // Node access for saving and restoring; null outside the array.
    const b2TreeNode* GetNode(int32_t index) const;
    b2TreeNode* GetNode(int32_t index);

private:
    int32_t AllocateNode();
    void FreeNode(int32_t nodeId);

    void InsertLeaf(int32_t leaf);
    void RemoveLeaf(int32_t leaf);

    int32_t Balance(int32_t index);

    int32_t m_root;

    b2TreeNode* m_nodes;
    int32_t m_nodeCount;
    int32_t m_nodeCapacity;

    int32_t m_freeList;

    uint32_t m_path;

    int32_t m_insertionCount;
};

template <typename T>
void b2DynamicTree::Query(T* callback, const b2AABB& aabb) const
{
    b2GrowableStack<int32_t, 256> stack;
    stack.Push(m_root);

    while (stack.GetCount() > 0)
    {
        const int32_t nodeId = stack.Pop();
        if (nodeId == b2_nullNode)
            continue;

        // Re-read through the array each time: a callback may add proxies and
        // move the node array.
        const b2TreeNode* node = m_nodes + nodeId;
        if (!b2TestOverlap(node->aabb, aabb))
            continue;

        if (node->IsLeaf())
        {
            if (!callback->QueryCallback(nodeId))
                return;
        }
        else
        {
            stack.Push(node->child1);
            stack.Push(node->child2);
        }
    }
}

template <typename T>
void b2DynamicTree::QueryReadOnly(T* callback, const b2AABB& aabb) const
{
    if (m_root == b2_nullNode || !b2TestOverlap(m_nodes[m_root].aabb, aabb))
        return;

    b2GrowableStack<int32_t, 256> stack;
    stack.Push(m_root);

    while (stack.GetCount() > 0)
    {
        const int32_t nodeId = stack.Pop();
        const b2TreeNode* node = m_nodes + nodeId;
        if (node->IsLeaf())
        {
            if (!callback->QueryCallback(nodeId))
                return;
            continue;
        }
        if (b2TestOverlap(m_nodes[node->child1].aabb, aabb))
            stack.Push(node->child1);
        if (b2TestOverlap(m_nodes[node->child2].aabb, aabb))
            stack.Push(node->child2);
    }
}

template <typename T>
void b2DynamicTree::RayCast(T* callback, const b2RayCastInput& input) const
{
    const b2Vec2 p1 = input.p1;
    const b2Vec2 p2 = input.p2;
    const b2Vec2 d = p2 - p1;
    b2Vec2 r = d;
    r.Normalize();

    // Normal of the segment; |dot(v, p1 - c)| > dot(|v|, h) separates a box.
    const b2Vec2 v = b2Cross(b2Fixed::fromRaw(b2Fixed::kOne), r);
    const b2Vec2 absV = b2Abs(v);

    b2Fixed maxFraction = input.maxFraction;

    b2AABB segmentAABB;
    {
        const b2Vec2 t = p1 + maxFraction * d;
        segmentAABB.lowerBound = b2Min(p1, t);
        segmentAABB.upperBound = b2Max(p1, t);
    }

    b2GrowableStack<int32_t, 256> stack;
    stack.Push(m_root);

    while (stack.GetCount() > 0)
    {
        const int32_t nodeId = stack.Pop();
        if (nodeId == b2_nullNode)
            continue;

        const b2TreeNode* node = m_nodes + nodeId;
        if (!b2TestOverlap(node->aabb, segmentAABB))
            continue;

        const b2Vec2 c = node->aabb.GetCenter();
        const b2Vec2 h = node->aabb.GetExtents();
        if (b2Abs(b2Dot(v, p1 - c)) > b2Dot(absV, h))
            continue;

        if (node->IsLeaf())
        {
            b2RayCastInput subInput;
            subInput.p1 = p1;
            subInput.p2 = p2;
            subInput.maxFraction = maxFraction;

            const b2Fixed value = callback->RayCastCallback(subInput, nodeId);
            if (value.raw() == 0)
                return;

            if (value.raw() > 0)
            {
                maxFraction = value;
                const b2Vec2 t = p1 + maxFraction * d;
                segmentAABB.lowerBound = b2Min(p1, t);
                segmentAABB.upperBound = b2Max(p1, t);
            }
        }
        else
        {
            stack.Push(node->child1);
            stack.Push(node->child2);
        }
    }
}
