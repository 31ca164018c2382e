#pragma once

#include <cstdint>

namespace kv {

class GameObject;

// The engine's float bounding-box tree over the world's objects, used for
// visual culling: the visual side adds a proxy when an object is added and
// moves it when the object moves; the object's removal releases it. The
// base holds nothing (every proxy -1), which is what a headless world uses.
class VisualBoundsTree {
public:
    // Called for each node a traversal meets; the node's user data is the object.
    class TraverseListener {
    public:
        virtual ~TraverseListener();
        // False ends the traversal.
        virtual bool onNode(VisualBoundsTree& tree, int32_t node) = 0;
    };

    static constexpr int32_t INITIAL_NODES = 256;

    virtual ~VisualBoundsTree();
    // A proxy for the box (min and max corners x, y, z) carrying the object; -1 for none.
    virtual int32_t createProxy(const float min[3], const float max[3], GameObject* object);
    virtual void moveProxy(int32_t proxy, const float min[3], const float max[3]);
    virtual void destroyProxy(int32_t proxy);
    // The object of a node; null for an unknown node.
    virtual GameObject* getUserData(int32_t node) const;
    // Every node whose box overlaps the given box, until the listener says stop.
    virtual void traverse(const float min[3], const float max[3], TraverseListener& listener);
};

} // namespace kv
