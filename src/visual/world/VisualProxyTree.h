#pragma once

#include "battle/world/VisualBoundsTree.h"

#include <cstdint>

namespace kv {

// Dynamic bounding-volume tree of 3D float boxes for the visual objects that
// have no physics body. Leaves hold the boxes as given (no margin); inner
// nodes are kept balanced by rotations. The insertion cost is the squared
// diagonal of the boxes, which suits the world's flat, wide layout.
class VisualProxyTree : public VisualBoundsTree {
public:
    struct Node {
        float min[3];
        float max[3];
        GameObject* object;
        int32_t parent;  // the next free node while free
        int32_t child1;
        int32_t child2;
        int32_t height;  // 0 leaf, -1 free
        bool isLeaf() const { return child1 == -1; }
    };

    explicit VisualProxyTree(int32_t capacity = INITIAL_NODES);
    ~VisualProxyTree() override;
    VisualProxyTree(const VisualProxyTree&) = delete;
    VisualProxyTree& operator=(const VisualProxyTree&) = delete;

    int32_t createProxy(const float min[3], const float max[3], GameObject* object) override;
    void moveProxy(int32_t proxy, const float min[3], const float max[3]) override;
    void destroyProxy(int32_t proxy) override;
    GameObject* getUserData(int32_t node) const override;
    void traverse(const float min[3], const float max[3], TraverseListener& listener) override;

    // False (nothing done) when the stored box still contains the new one;
    // else the leaf is reinserted with the box stretched by twice the
    // displacement in the direction it points.
    bool moveProxy(int32_t proxy, const float min[3], const float max[3], const float displacement[3]);

    int32_t root() const { return m_root; }
    int32_t nodeCount() const { return m_nodeCount; }
    int32_t nodeCapacity() const { return m_nodeCapacity; }
    int32_t insertionCount() const { return m_insertionCount; }
    const Node& node(int32_t index) const { return m_nodes[index]; }
    // Height of the whole tree (0 when empty or a single leaf).
    int32_t height() const { return m_root == -1 ? 0 : m_nodes[m_root].height; }

private:
    int32_t allocateNode();
    void freeNode(int32_t node);
    void insertLeaf(int32_t leaf);
    void removeLeaf(int32_t leaf);
    int32_t balance(int32_t a);
    void refit(int32_t index);
    void chainFree(int32_t from);

    int32_t m_root = -1;
    Node* m_nodes = nullptr;
    int32_t m_nodeCount = 0;
    int32_t m_nodeCapacity = 0;
    int32_t m_freeList = -1;
    int32_t m_insertionCount = 0;
};

}  // namespace kv
