/*
 * Maintains a binary tree of boxes in one node array, linked by indices so that the array can grow
 * by copying. Between calls each node is either in the tree or on the free list, and m_nodeCount
 * counts those in the tree. Creating, destroying and moving a proxy all come down to InsertLeaf
 * and RemoveLeaf, which change one spot and then walk up to the root, rotating through Balance and
 * refitting heights and boxes. For a restore, Reset sets up a zeroed array, the caller fills it,
 * and Validate checks the result before use.
 */
#include "physics/broadphase/b2DynamicTree.h"

#include "physics/common/b2Settings.h"

#include <cstring>

namespace
{

constexpr int32_t kInitialNodeCapacity = 16;

// Doubling of a cost term, as a 32-bit shift.
inline __attribute__((always_inline)) b2Fixed twice(b2Fixed a)
{
    // Shifting as unsigned keeps negative values and overflow well defined: raw -3 becomes -6, and
    // a value too large wraps.
    return b2Fixed::fromRaw(static_cast<int32_t>(static_cast<uint32_t>(a.raw()) << 1));
}

inline __attribute__((always_inline)) b2AABB unionOf(const b2AABB& a, const b2AABB& b)
{
    b2AABB c;
    c.Combine(a, b);
    return c;
}

inline __attribute__((always_inline)) int32_t maxOf(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

b2TreeNode* allocateNodes(int32_t capacity)
{
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(b2TreeNode);
    auto* nodes = static_cast<b2TreeNode*>(b2Alloc(static_cast<int32_t>(bytes)));
    // Free nodes are saved with the rest of the array, so nothing in it may
    // be left indeterminate.
    std::memset(static_cast<void*>(nodes), 0, bytes);
    return nodes;
}

// Chains nodes [first, capacity) into a free list ending in b2_nullNode.
void chainFree(b2TreeNode* nodes, int32_t first, int32_t capacity)
{
    // Needs first < capacity, because the last node is written in any case. For 0 and 16 the chain
    // runs 0, 1, ... 15, so a new tree hands out ids in ascending order.
    for (int32_t i = first; i < capacity - 1; ++i)
    {
        nodes[i].next = i + 1;
        // `next` shares its storage with `parent`, so it is the height of -1, not the link, that
        // tells a free node from one in the tree.
        nodes[i].height = -1;
    }
    nodes[capacity - 1].next = b2_nullNode;
    nodes[capacity - 1].height = -1;
}

}  // namespace

b2DynamicTree::b2DynamicTree()
{
    m_root = b2_nullNode;

    m_nodeCapacity = kInitialNodeCapacity;
    m_nodeCount = 0;
    m_nodes = allocateNodes(m_nodeCapacity);
    chainFree(m_nodes, 0, m_nodeCapacity);
    m_freeList = 0;

    m_path = 0;
    m_insertionCount = 0;
}

b2DynamicTree::~b2DynamicTree()
{
    b2Free(m_nodes);
}

int32_t b2DynamicTree::AllocateNode()
{
    if (m_freeList == b2_nullNode)
    {
        // An empty free list means every node is in use, so the new half of
        // the array starts at the old capacity (which equals the node count).
        b2TreeNode* oldNodes = m_nodes;
        const int32_t oldCapacity = m_nodeCapacity;
        // Nodes keep their index through the copy, so proxy ids survive growth while pointers and
        // references into the array do not. Growing from 16 makes 16 to 31 free, and 16 is handed
        // out next.
        m_nodeCapacity *= 2;
        m_nodes = allocateNodes(m_nodeCapacity);
        std::memcpy(static_cast<void*>(m_nodes), oldNodes,
                    static_cast<size_t>(oldCapacity) * sizeof(b2TreeNode));
        b2Free(oldNodes);

        chainFree(m_nodes, oldCapacity, m_nodeCapacity);
        m_freeList = oldCapacity;
    }

    const int32_t nodeId = m_freeList;
    b2TreeNode& node = m_nodes[nodeId];
    // Has to be read before `parent` is set on the next line, since both occupy the same union
    // member storage.
    m_freeList = node.next;
    node.parent = b2_nullNode;
    node.child1 = b2_nullNode;
    node.child2 = b2_nullNode;
    node.height = 0;
    node.userData = nullptr;
    ++m_nodeCount;
    return nodeId;
}

void b2DynamicTree::FreeNode(int32_t nodeId)
{
    // The list is last in, first out: the node freed here is the next one AllocateNode returns.
    m_nodes[nodeId].next = m_freeList;
    m_nodes[nodeId].height = -1;
    m_freeList = nodeId;
    --m_nodeCount;
}

int32_t b2DynamicTree::CreateProxy(const b2AABB& aabb, void* userData)
{
    const int32_t proxyId = AllocateNode();

    const b2Vec2 r(b2_aabbExtension, b2_aabbExtension);
    // Taken after AllocateNode, which may move the array, and not used after InsertLeaf, which may
    // move it again.
    b2TreeNode& node = m_nodes[proxyId];
    node.aabb.lowerBound = aabb.lowerBound - r;
    node.aabb.upperBound = aabb.upperBound + r;
    node.userData = userData;
    node.height = 0;

    InsertLeaf(proxyId);
    return proxyId;
}

// The order of the two frees shows in later ids: the next CreateProxy gets this leaf's id back,
// and the parent node it needs is the one freed just before. A restored tree therefore has to keep
// its free list order to hand out the same ids.
void b2DynamicTree::DestroyProxy(int32_t proxyId)
{
    // The parent goes back to the free list first, the leaf on top of it.
    RemoveLeaf(proxyId);
    FreeNode(proxyId);
}

bool b2DynamicTree::MoveProxy(int32_t proxyId, const b2AABB& aabb, const b2Vec2& displacement)
{
    if (m_nodes[proxyId].aabb.Contains(aabb))
        return false;

    // The leaf leaves the tree but stays allocated, so the proxy id does not change. If a parent
    // is freed here, InsertLeaf takes that same node back, so a move never grows the array.
    RemoveLeaf(proxyId);

    // Fatten, then stretch towards where the proxy is heading.
    const b2Vec2 r(b2_aabbExtension, b2_aabbExtension);
    b2AABB b;
    b.lowerBound = aabb.lowerBound - r;
    b.upperBound = aabb.upperBound + r;

    const b2Vec2 d(twice(displacement.x), twice(displacement.y));
    // Only the side the proxy is heading for moves, so the box never shrinks. With a displacement
    // of -3, d.x is -6: the lower bound goes 6 further left and the upper bound stays.
    if (d.x.raw() < 0)
        b.lowerBound.x += d.x;
    else
        b.upperBound.x += d.x;

    if (d.y.raw() < 0)
        b.lowerBound.y += d.y;
    else
        b.upperBound.y += d.y;

    // Set while the leaf is out of the tree, because the boxes of its ancestors are unions that
    // include it.
    m_nodes[proxyId].aabb = b;

    InsertLeaf(proxyId);
    return true;
}

void b2DynamicTree::InsertLeaf(int32_t leaf)
{
    // Reinsertions by MoveProxy count too, and removals do not lower the number.
    ++m_insertionCount;

    if (m_root == b2_nullNode)
    {
        m_root = leaf;
        m_nodes[m_root].parent = b2_nullNode;
        return;
    }

    // Walk down to the cheapest sibling by the perimeter heuristic.
    const b2AABB leafAABB = m_nodes[leaf].aabb;
    int32_t index = m_root;
    while (!m_nodes[index].IsLeaf())
    {
        const int32_t child1 = m_nodes[index].child1;
        const int32_t child2 = m_nodes[index].child2;

        const b2Fixed area = m_nodes[index].aabb.GetPerimeter();
        const b2Fixed combinedArea = unionOf(m_nodes[index].aabb, leafAABB).GetPerimeter();

        // Cost of a new parent for this node and the leaf.
        const b2Fixed cost = twice(combinedArea);
        // Least cost of pushing the leaf further down.
        const b2Fixed inheritanceCost = twice(combinedArea - area);

        // Joining a leaf creates a parent with the whole union as its box, while an inner child is
        // charged only for its growth. Say this node's perimeter goes from 12 to 16: cost is 32
        // and inheritanceCost 8. A leaf child with a union of 10 costs 18, and an inner child
        // growing from 8 to 14 costs 14, so the walk goes on into the inner one.
        b2Fixed cost1;
        if (m_nodes[child1].IsLeaf())
        {
            cost1 = unionOf(leafAABB, m_nodes[child1].aabb).GetPerimeter() + inheritanceCost;
        }
        else
        {
            const b2Fixed oldArea = m_nodes[child1].aabb.GetPerimeter();
            const b2Fixed newArea = unionOf(leafAABB, m_nodes[child1].aabb).GetPerimeter();
            cost1 = (newArea - oldArea) + inheritanceCost;
        }

        b2Fixed cost2;
        if (m_nodes[child2].IsLeaf())
        {
            cost2 = unionOf(leafAABB, m_nodes[child2].aabb).GetPerimeter() + inheritanceCost;
        }
        else
        {
            const b2Fixed oldArea = m_nodes[child2].aabb.GetPerimeter();
            const b2Fixed newArea = unionOf(leafAABB, m_nodes[child2].aabb).GetPerimeter();
            cost2 = (newArea - oldArea) + inheritanceCost;
        }

        // Strict comparisons: on a tie with a child the walk goes down, and between equal children
        // it takes child2. Changing this would change the tree's shape and with it the order in
        // which queries visit leaves.
        if (cost < cost1 && cost < cost2)
            break;

        index = cost1 < cost2 ? child1 : child2;
    }

    const int32_t sibling = index;

    // New parent above the sibling. AllocateNode may move the array, so no
    // node references are held across it.
    const int32_t oldParent = m_nodes[sibling].parent;
    const int32_t newParent = AllocateNode();
    m_nodes[newParent].parent = oldParent;
    m_nodes[newParent].userData = nullptr;
    m_nodes[newParent].aabb = unionOf(leafAABB, m_nodes[sibling].aabb);
    // Already exact, because the new leaf has height 0 and cannot be the taller child.
    m_nodes[newParent].height = m_nodes[sibling].height + 1;
    m_nodes[newParent].child1 = sibling;
    m_nodes[newParent].child2 = leaf;
    m_nodes[sibling].parent = newParent;
    m_nodes[leaf].parent = newParent;

    if (oldParent != b2_nullNode)
    {
        if (m_nodes[oldParent].child1 == sibling)
            m_nodes[oldParent].child1 = newParent;
        else
            m_nodes[oldParent].child2 = newParent;
    }
    else
    {
        m_root = newParent;
    }

    // Refit and rebalance the path up to the root.
    index = m_nodes[leaf].parent;
    while (index != b2_nullNode)
    {
        // The height seen by Balance may be out of date. A node of height 1 whose child has just
        // grown from 0 to 1 is really 2 high, yet the early exit there is still right, since
        // children of heights 1 and 0 need no rotation.
        index = Balance(index);

        const int32_t child1 = m_nodes[index].child1;
        const int32_t child2 = m_nodes[index].child2;
        // After a rotation `index` is the node that rose. Its children are final by now, because
        // the walk goes from the bottom up and Balance has refitted the node it lowered.
        m_nodes[index].height = 1 + maxOf(m_nodes[child1].height, m_nodes[child2].height);
        m_nodes[index].aabb = unionOf(m_nodes[child1].aabb, m_nodes[child2].aabb);

        index = m_nodes[index].parent;
    }
}

void b2DynamicTree::RemoveLeaf(int32_t leaf)
{
    if (leaf == m_root)
    {
        // A leaf at the root is the only proxy, so there is no parent to free and nothing to
        // refit.
        m_root = b2_nullNode;
        return;
    }

    const int32_t parent = m_nodes[leaf].parent;
    // Read before the parent is freed, as FreeNode overwrites this link with the free list's.
    const int32_t grandParent = m_nodes[parent].parent;
    const int32_t sibling =
        m_nodes[parent].child1 == leaf ? m_nodes[parent].child2 : m_nodes[parent].child1;

    if (grandParent == b2_nullNode)
    {
        // The sibling's subtree is unchanged and nothing is above it, so no refit is needed.
        m_root = sibling;
        m_nodes[sibling].parent = b2_nullNode;
        FreeNode(parent);
        return;
    }

    // The sibling takes the parent's place.
    if (m_nodes[grandParent].child1 == parent)
        m_nodes[grandParent].child1 = sibling;
    else
        m_nodes[grandParent].child2 = sibling;
    m_nodes[sibling].parent = grandParent;
    FreeNode(parent);

    int32_t index = grandParent;
    // Every ancestor is refitted, as its box may shrink and its height may drop now that the leaf
    // is gone.
    while (index != b2_nullNode)
    {
        index = Balance(index);

        const int32_t child1 = m_nodes[index].child1;
        const int32_t child2 = m_nodes[index].child2;
        m_nodes[index].aabb = unionOf(m_nodes[child1].aabb, m_nodes[child2].aabb);
        m_nodes[index].height = 1 + maxOf(m_nodes[child1].height, m_nodes[child2].height);

        index = m_nodes[index].parent;
    }
}

// Rotates the taller child of A up into A's place when the two children's
// heights differ by more than one. Returns the node now at A's place.
int32_t b2DynamicTree::Balance(int32_t iA)
{
    // Pointers may be held throughout this function because nothing in it allocates nodes.
    b2TreeNode* A = m_nodes + iA;
    if (A->IsLeaf() || A->height < 2)
        return iA;

    const int32_t iB = A->child1;
    const int32_t iC = A->child2;
    b2TreeNode* B = m_nodes + iB;
    b2TreeNode* C = m_nodes + iC;

    // Positive when C is taller. Beyond 1 either way, the taller child is at least 2 high and so
    // has two children to hand over.
    const int32_t balance = C->height - B->height;

    if (balance > 1)
    {
        // C rises.
        const int32_t iF = C->child1;
        const int32_t iG = C->child2;
        b2TreeNode* F = m_nodes + iF;
        b2TreeNode* G = m_nodes + iG;

        C->child1 = iA;
        // Must precede the next line, while A still holds the parent link that C takes over.
        C->parent = A->parent;
        A->parent = iC;

        if (C->parent != b2_nullNode)
        {
            if (m_nodes[C->parent].child1 == iA)
                m_nodes[C->parent].child1 = iC;
            else
                m_nodes[C->parent].child2 = iC;
        }
        else
        {
            m_root = iC;
        }

        // The taller grandchild stays under C and the shorter moves to A. With B at 0, F at 1 and
        // G at 0, A was 3 high; now A is 1 and C is 2.
        if (F->height > G->height)
        {
            C->child2 = iF;
            A->child2 = iG;
            // F already has C as its parent, so only G, which changes hands, needs a new link.
            G->parent = iA;
            // A is refitted before C, whose box and height are computed from A's.
            A->aabb = unionOf(B->aabb, G->aabb);
            C->aabb = unionOf(A->aabb, F->aabb);
            A->height = 1 + maxOf(B->height, G->height);
            C->height = 1 + maxOf(A->height, F->height);
        }
        else
        {
            // Equal heights land here too, as can happen after a removal. With B at 0 and both F
            // and G at 1, A becomes 2 and C 3: no lower than before, but siblings now differ by 1
            // where they differed by 2.
            C->child2 = iG;
            A->child2 = iF;
            F->parent = iA;
            A->aabb = unionOf(B->aabb, F->aabb);
            C->aabb = unionOf(A->aabb, G->aabb);
            A->height = 1 + maxOf(B->height, F->height);
            C->height = 1 + maxOf(A->height, G->height);
        }

        return iC;
    }

    // Mirror image of the case above: A fills its child1, the slot B left, with the shorter child
    // of B.
    if (balance < -1)
    {
        // B rises.
        const int32_t iD = B->child1;
        const int32_t iE = B->child2;
        b2TreeNode* D = m_nodes + iD;
        b2TreeNode* E = m_nodes + iE;

        B->child1 = iA;
        B->parent = A->parent;
        A->parent = iB;

        if (B->parent != b2_nullNode)
        {
            if (m_nodes[B->parent].child1 == iA)
                m_nodes[B->parent].child1 = iB;
            else
                m_nodes[B->parent].child2 = iB;
        }
        else
        {
            m_root = iB;
        }

        if (D->height > E->height)
        {
            B->child2 = iD;
            A->child1 = iE;
            E->parent = iA;
            A->aabb = unionOf(C->aabb, E->aabb);
            B->aabb = unionOf(A->aabb, D->aabb);
            A->height = 1 + maxOf(C->height, E->height);
            B->height = 1 + maxOf(A->height, D->height);
        }
        else
        {
            B->child2 = iE;
            A->child1 = iD;
            D->parent = iA;
            A->aabb = unionOf(C->aabb, D->aabb);
            B->aabb = unionOf(A->aabb, E->aabb);
            A->height = 1 + maxOf(C->height, D->height);
            B->height = 1 + maxOf(A->height, E->height);
        }

        return iB;
    }

    return iA;
}

int32_t b2DynamicTree::GetMaxBalance() const
{
    int32_t maxBalance = 0;
    for (int32_t i = 0; i < m_nodeCapacity; ++i)
    {
        const b2TreeNode& node = m_nodes[i];
        // Skips free nodes (-1), leaves (0) and nodes of height 1, whose children are both leaves
        // and so cannot differ.
        if (node.height <= 1)
            continue;
        const int32_t balance = m_nodes[node.child2].height - m_nodes[node.child1].height;
        maxBalance = maxOf(maxBalance, balance < 0 ? -balance : balance);
    }
    return maxBalance;
}

bool b2DynamicTree::Reset(int32_t nodeCount, int32_t nodeCapacity, int32_t root, int32_t freeList)
{
    if (nodeCapacity < 1 || nodeCapacity > e_maxNodeCapacity)
        return false;
    if (nodeCount < 0 || nodeCount > nodeCapacity)
        return false;
    // b2_nullNode passes here and for the free list below: the first means an empty tree, the
    // second an array with no free node.
    if (root < b2_nullNode || root >= nodeCapacity)
        return false;
    if (freeList < b2_nullNode || freeList >= nodeCapacity)
        return false;

    b2Free(m_nodes);
    // A zeroed node is neither a leaf nor free, as its child1 and height are 0. The tree cannot be
    // used until every node has been filled in.
    m_nodes = allocateNodes(nodeCapacity);
    m_nodeCount = nodeCount;
    m_nodeCapacity = nodeCapacity;
    m_root = root;
    m_freeList = freeList;
    m_path = 0;
    m_insertionCount = 0;
    return true;
}

bool b2DynamicTree::Validate() const
{
    // The ranges come first because both walks below index the array by these values.
    if (m_nodes == nullptr || m_nodeCapacity < 1 || m_nodeCapacity > e_maxNodeCapacity)
        return false;
    if (m_nodeCount < 0 || m_nodeCount > m_nodeCapacity)
        return false;
    if (m_root < b2_nullNode || m_root >= m_nodeCapacity)
        return false;
    if (m_freeList < b2_nullNode || m_freeList >= m_nodeCapacity)
        return false;

    // One byte per node, shared by both walks, so a node that is on the free list and in the tree
    // as well is found out.
    auto* seen = static_cast<uint8_t*>(b2Alloc(m_nodeCapacity));
    std::memset(seen, 0, static_cast<size_t>(m_nodeCapacity));
    bool ok = true;

    // Free list: in range, acyclic, all marked free.
    int32_t freeCount = 0;
    for (int32_t i = m_freeList; ok && i != b2_nullNode; i = m_nodes[i].next)
    {
        // The `seen` test also ends a circular list: 3, 5, 3 is refused at the second 3.
        if (i < 0 || i >= m_nodeCapacity || seen[i] || m_nodes[i].height != -1)
        {
            ok = false;
            break;
        }
        seen[i] = 1;
        ++freeCount;
        const int32_t next = m_nodes[i].next;
        if (next < b2_nullNode || next >= m_nodeCapacity)
            ok = false;
    }

    // Tree: every node reached once, links both ways, exact heights and boxes.
    int32_t treeCount = 0;
    if (ok && m_root != b2_nullNode)
    {
        if (m_nodes[m_root].parent != b2_nullNode)
            ok = false;

        b2GrowableStack<int32_t, 256> stack;
        stack.Push(m_root);
        while (ok && stack.GetCount() > 0)
        {
            const int32_t index = stack.Pop();
            // The index is known to be in range here: the root was checked at the top, and
            // children are checked before they are pushed.
            if (seen[index])
            {
                ok = false;
                break;
            }
            seen[index] = 1;
            ++treeCount;

            const b2TreeNode& node = m_nodes[index];
            if (node.IsLeaf())
            {
                // child1 alone decides what counts as a leaf, so the other fields have to agree
                // with it.
                ok = node.child2 == b2_nullNode && node.height == 0;
                continue;
            }

            const int32_t c1 = node.child1;
            const int32_t c2 = node.child2;
            // A null child fails as well, since an inner node must have two.
            if (c1 < 0 || c1 >= m_nodeCapacity || c2 < 0 || c2 >= m_nodeCapacity || c1 == c2)
            {
                ok = false;
                break;
            }
            const b2TreeNode& n1 = m_nodes[c1];
            const b2TreeNode& n2 = m_nodes[c2];
            // Heights and boxes must match exactly, as a refit would compute them: children of
            // heights 1 and 0 require 2. A lopsided tree still passes, because balance is not part
            // of the check.
            if (n1.parent != index || n2.parent != index ||
                node.height != 1 + maxOf(n1.height, n2.height) ||
                !(node.aabb == unionOf(n1.aabb, n2.aabb)))
            {
                ok = false;
                break;
            }
            stack.Push(c1);
            stack.Push(c2);
        }
    }

    // The loops leave by `break` and not by `return`, so that this line is always reached.
    b2Free(seen);

    // Catches nodes that neither walk reached. With a capacity of 16 and 7 nodes in the tree,
    // exactly 9 must be on the free list.
    return ok && treeCount == m_nodeCount && freeCount == m_nodeCapacity - m_nodeCount;
}

const b2TreeNode* b2DynamicTree::GetNode(int32_t index) const
{
    // Being inside the array does not mean being in the tree: free nodes are returned too. The
    // pointer holds only until the array grows or is reset.
    if (index < 0 || index >= m_nodeCapacity)
        return nullptr;
    return m_nodes + index;
}

b2TreeNode* b2DynamicTree::GetNode(int32_t index)
{
    // Writes through this pointer bypass the refit, so the caller has to keep links, heights and
    // boxes consistent itself.
    if (index < 0 || index >= m_nodeCapacity)
        return nullptr;
    return m_nodes + index;
}
