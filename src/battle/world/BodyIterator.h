#pragma once

class b2Body;

namespace kv {

// Walks every body connected to a start body through joints, depth first,
// each body once: the body itself, then for each joint edge in list order
// the joint's body A and body B.
class BodyIterator {
public:
    class Listener {
    public:
        virtual ~Listener();
        // False ends the walk.
        virtual bool visit(b2Body* body) = 0;
    };

    // False when the listener ended the walk early.
    static bool walk(b2Body* start, Listener& listener);
};

} // namespace kv
