/*
 * Keeps boxes in a balanced binary tree so that a box query can skip whole branches. Leaves hold
 * the objects, and every inner node has two children and a box that encloses both. Creating,
 * moving and destroying a proxy all come down to insertLeaf and removeLeaf, which then walk to the
 * root, rebalancing and refitting each ancestor. Nodes live in one array and refer to each other
 * by index, so a proxy's number stays the same through moves, rotations and growth. Unused nodes
 * form a free list through their parent field and are marked by height -1.
 */
#include "visual/world/VisualProxyTree.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kv {

namespace {

struct ProxyBox {
    float min[3];
    float max[3];
};

// The smallest box around both; neither input is changed, so refit can write the result over a
// node.
ProxyBox proxyUnion(const float aMin[3], const float aMax[3], const float bMin[3], const float bMax[3])
{
    ProxyBox box;
    for (int i = 0; i < 3; ++i) {
        box.min[i] = std::min(aMin[i], bMin[i]);
        box.max[i] = std::max(aMax[i], bMax[i]);
    }
    return box;
}

// Squared diagonal: the cost of a box.
float proxyMeasure(const float min[3], const float max[3])
{
    const float dx = max[0] - min[0];
    const float dy = max[1] - min[1];
    const float dz = max[2] - min[2];
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

VisualProxyTree::VisualProxyTree(int32_t capacity)
{
    // At least one node, because doubling a capacity of 0 would never make room.
    m_nodeCapacity = std::max(capacity, 1);
    m_nodes = new Node[static_cast<size_t>(m_nodeCapacity)];
    chainFree(0);
    m_freeList = 0;
}

VisualProxyTree::~VisualProxyTree() { delete[] m_nodes; }

// Links the nodes from the given index to the end into a free list closed by -1. The caller must
// point m_freeList at the first of them.
void VisualProxyTree::chainFree(int32_t from)
{
    for (int32_t i = from; i < m_nodeCapacity; ++i) {
        Node& n = m_nodes[i];
        std::memset(&n, 0, sizeof(Node));
        n.parent = i + 1 < m_nodeCapacity ? i + 1 : -1;
        n.child1 = -1;
        n.child2 = -1;
        n.height = -1;
    }
}

int32_t VisualProxyTree::allocateNode()
{
    // Growing moves the array, so any Node reference or pointer taken before this call is invalid
    // afterwards; indices stay good. Going from 4 to 8 nodes copies 0 to 3 and chains 4 to 7 as
    // free.
    if (m_freeList == -1) {
        // Storage only grows, by doubling.
        Node* old = m_nodes;
        const int32_t oldCapacity = m_nodeCapacity;
        m_nodeCapacity = oldCapacity * 2;
        m_nodes = new Node[static_cast<size_t>(m_nodeCapacity)];
        std::memcpy(m_nodes, old, sizeof(Node) * static_cast<size_t>(oldCapacity));
        delete[] old;
        chainFree(oldCapacity);
        m_freeList = oldCapacity;
    }
    const int32_t index = m_freeList;
    Node& n = m_nodes[index];
    m_freeList = n.parent;
    n.parent = -1;
    n.child1 = -1;
    n.child2 = -1;
    n.height = 0;
    n.object = nullptr;
    ++m_nodeCount;
    return index;
}

// Puts the node at the head of the free list, so it is the next one handed out.
void VisualProxyTree::freeNode(int32_t node)
{
    m_nodes[node].parent = m_freeList;
    m_nodes[node].height = -1;
    m_freeList = node;
    --m_nodeCount;
}

int32_t VisualProxyTree::createProxy(const float min[3], const float max[3], GameObject* object)
{
    const int32_t proxy = allocateNode();
    // Taken only after the allocation, which may have moved the array. It must not be used after
    // insertLeaf either, since that allocates a parent node.
    Node& n = m_nodes[proxy];
    for (int i = 0; i < 3; ++i) {
        n.min[i] = min[i];
        n.max[i] = max[i];
    }
    n.object = object;
    n.height = 0;
    insertLeaf(proxy);
    return proxy;
}

void VisualProxyTree::destroyProxy(int32_t proxy)
{
    // Height 0 marks a leaf in use. Free nodes have -1 and inner nodes at least 1, so destroying a
    // proxy twice in a row does nothing the second time.
    if (proxy < 0 || proxy >= m_nodeCapacity || m_nodes[proxy].height != 0) {
        return;
    }
    removeLeaf(proxy);
    freeNode(proxy);
}

// Without a displacement the stored box becomes exactly the given one, unless the old box already
// encloses it.
void VisualProxyTree::moveProxy(int32_t proxy, const float min[3], const float max[3])
{
    const float none[3] = {0.0f, 0.0f, 0.0f};
    moveProxy(proxy, min, max, none);
}

bool VisualProxyTree::moveProxy(int32_t proxy, const float min[3], const float max[3], const float displacement[3])
{
    if (proxy < 0 || proxy >= m_nodeCapacity || m_nodes[proxy].height != 0) {
        return false;
    }
    Node& n = m_nodes[proxy];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        inside = inside && n.min[i] <= min[i] && max[i] <= n.max[i];
    }
    // A box that still fits costs nothing and leaves the tree unchanged. A shrunken box therefore
    // keeps its larger bounds.
    if (inside) {
        return false;
    }
    // The leaf must be out of the tree before its box changes, as the ancestors were fitted to the
    // old one.
    removeLeaf(proxy);
    Node& moved = m_nodes[proxy];
    for (int i = 0; i < 3; ++i) {
        moved.min[i] = min[i];
        moved.max[i] = max[i];
        // The box is stretched by twice the displacement, only on the side it moves to. A move of
        // 0.5 turns a maximum of 2 into 3; a move of -0.5 turns a minimum of 1 into 0.
        if (displacement[i] >= 0.0f) {
            moved.max[i] += 2.0f * displacement[i];
        } else {
            moved.min[i] += 2.0f * displacement[i];
        }
    }
    insertLeaf(proxy);
    return true;
}

GameObject* VisualProxyTree::getUserData(int32_t node) const
{
    // Free nodes give null by their height; inner nodes give null because their object is cleared.
    if (node < 0 || node >= m_nodeCapacity || m_nodes[node].height < 0) {
        return nullptr;
    }
    return m_nodes[node].object;
}

// Visits the leaves that overlap the box, using its own stack instead of recursion. Boxes that
// merely touch count as overlapping, and a listener returning false ends the whole query.
void VisualProxyTree::traverse(const float min[3], const float max[3], TraverseListener& listener)
{
    if (m_root == -1) {
        return;
    }
    std::vector<int32_t> stack;
    stack.push_back(m_root);
    while (!stack.empty()) {
        const int32_t index = stack.back();
        stack.pop_back();
        const Node& n = m_nodes[index];
        bool overlaps = true;
        for (int i = 0; i < 3; ++i) {
            overlaps = overlaps && n.min[i] <= max[i] && min[i] <= n.max[i];
        }
        if (!overlaps) {
            continue;
        }
        if (n.isLeaf()) {
            if (!listener.onNode(*this, index)) {
                return;
            }
        } else {
            stack.push_back(n.child1);
            stack.push_back(n.child2);
        }
    }
}

// Only for inner nodes, and both children must already be up to date, which is why the callers
// work from the bottom up.
void VisualProxyTree::refit(int32_t index)
{
    Node& n = m_nodes[index];
    const Node& c1 = m_nodes[n.child1];
    const Node& c2 = m_nodes[n.child2];
    n.height = 1 + std::max(c1.height, c2.height);
    const ProxyBox box = proxyUnion(c1.min, c1.max, c2.min, c2.max);
    std::memcpy(n.min, box.min, sizeof(box.min));
    std::memcpy(n.max, box.max, sizeof(box.max));
}

void VisualProxyTree::insertLeaf(int32_t leaf)
{
    ++m_insertionCount;
    if (m_root == -1) {
        m_root = leaf;
        m_nodes[leaf].parent = -1;
        return;
    }
    const Node& leafNode = m_nodes[leaf];
    int32_t index = m_root;
    while (!m_nodes[index].isLeaf()) {
        const Node& n = m_nodes[index];
        const ProxyBox combined = proxyUnion(n.min, n.max, leafNode.min, leafNode.max);
        const float combinedMeasure = proxyMeasure(combined.min, combined.max);
        // The price of stopping here and pairing the leaf with this node. If the node measures 4
        // and the union 9, it is 18, and going deeper adds 2 * (9 - 4) = 10 to either child's
        // cost.
        const float cost = 2.0f * combinedMeasure;
        const float inheritance = 2.0f * (combinedMeasure - proxyMeasure(n.min, n.max));
        float childCost[2];
        const int32_t children[2] = {n.child1, n.child2};
        for (int k = 0; k < 2; ++k) {
            const Node& c = m_nodes[children[k]];
            const ProxyBox withLeaf = proxyUnion(c.min, c.max, leafNode.min, leafNode.max);
            float measure = proxyMeasure(withLeaf.min, withLeaf.max);
            // A leaf child would need a new parent, so its whole union counts; an inner child
            // counts only by how much it grows.
            if (!c.isLeaf()) {
                measure -= proxyMeasure(c.min, c.max);
            }
            childCost[k] = measure + inheritance;
        }
        // Stops only if this is strictly cheaper than both children. With the cost of 18 above, a
        // leaf child whose union measures 6 costs 16, so the search goes down.
        if (cost < childCost[0] && cost < childCost[1]) {
            break;
        }
        index = childCost[0] < childCost[1] ? n.child1 : n.child2;
    }
    const int32_t sibling = index;
    const int32_t oldParent = m_nodes[sibling].parent;
    // May move the array, so everything below looks its nodes up again by index.
    const int32_t newParent = allocateNode();
    {
        Node& p = m_nodes[newParent];
        const Node& s = m_nodes[sibling];
        const Node& l = m_nodes[leaf];
        const ProxyBox box = proxyUnion(s.min, s.max, l.min, l.max);
        std::memcpy(p.min, box.min, sizeof(box.min));
        std::memcpy(p.max, box.max, sizeof(box.max));
        p.parent = oldParent;
        p.object = nullptr;
        p.height = s.height + 1;
        p.child1 = sibling;
        p.child2 = leaf;
    }
    if (oldParent != -1) {
        if (m_nodes[oldParent].child1 == sibling) {
            m_nodes[oldParent].child1 = newParent;
        } else {
            m_nodes[oldParent].child2 = newParent;
        }
    } else {
        m_root = newParent;
    }
    m_nodes[sibling].parent = newParent;
    m_nodes[leaf].parent = newParent;

    // Heights and boxes above the new leaf are out of date. balance may put another node in this
    // place, so the walk goes on from the index it returns.
    index = m_nodes[leaf].parent;
    while (index != -1) {
        index = balance(index);
        refit(index);
        index = m_nodes[index].parent;
    }
}

void VisualProxyTree::removeLeaf(int32_t leaf)
{
    // The only leaf has no parent to remove, so the tree just becomes empty.
    if (leaf == m_root) {
        m_root = -1;
        return;
    }
    const int32_t parent = m_nodes[leaf].parent;
    const int32_t grandParent = m_nodes[parent].parent;
    // The parent would be left with a single child, so it is freed and the sibling takes its
    // place.
    const int32_t sibling = m_nodes[parent].child1 == leaf ? m_nodes[parent].child2 : m_nodes[parent].child1;
    if (grandParent != -1) {
        if (m_nodes[grandParent].child1 == parent) {
            m_nodes[grandParent].child1 = sibling;
        } else {
            m_nodes[grandParent].child2 = sibling;
        }
        m_nodes[sibling].parent = grandParent;
        freeNode(parent);
        int32_t index = grandParent;
        while (index != -1) {
            index = balance(index);
            refit(index);
            index = m_nodes[index].parent;
        }
    } else {
        m_root = sibling;
        m_nodes[sibling].parent = -1;
        freeNode(parent);
    }
}

// Returns the index of the node now at the top of this subtree: iA itself, or the child that was
// lifted over it.
int32_t VisualProxyTree::balance(int32_t iA)
{
    Node* A = &m_nodes[iA];
    if (A->isLeaf() || A->height < 2) {
        return iA;
    }
    const int32_t iB = A->child1;
    const int32_t iC = A->child2;
    Node* B = &m_nodes[iB];
    Node* C = &m_nodes[iC];
    const int32_t diff = C->height - B->height;
    // Lifts the taller child (up) over A; `other` is A's remaining child.
    const auto rotateUp = [&](int32_t iUp, Node* up) -> int32_t {
        const int32_t iF = up->child1;
        const int32_t iG = up->child2;
        Node* F = &m_nodes[iF];
        Node* G = &m_nodes[iG];
        up->child1 = iA;
        up->parent = A->parent;
        A->parent = iUp;
        // The link from above must follow the lifted node; if there is none, that node becomes the
        // root.
        if (up->parent != -1) {
            if (m_nodes[up->parent].child1 == iA) {
                m_nodes[up->parent].child1 = iUp;
            } else {
                m_nodes[up->parent].child2 = iUp;
            }
        } else {
            m_root = iUp;
        }
        // The taller grandchild stays under the lifted node.
        int32_t iKeep = iF;
        int32_t iMove = iG;
        // If A's children have heights 0 and 2, and the taller one's have 1 and 0, the one of
        // height 1 stays and the other moves to A. A then has height 1 and the lifted node 2. On a
        // tie the second grandchild stays.
        if (F->height <= G->height) {
            iKeep = iG;
            iMove = iF;
        }
        up->child2 = iKeep;
        if (A->child1 == iUp) {
            A->child1 = iMove;
        } else {
            A->child2 = iMove;
        }
        m_nodes[iMove].parent = iA;
        // A is now below the lifted node, so it must be refitted first.
        refit(iA);
        refit(iUp);
        return iUp;
    };
    // A difference of one level is tolerated; only two or more cause a rotation.
    if (diff > 1) {
        return rotateUp(iC, C);
    }
    if (diff < -1) {
        return rotateUp(iB, B);
    }
    return iA;
}

}  // namespace kv
