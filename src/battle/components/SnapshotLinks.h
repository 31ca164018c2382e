#pragma once

#include <cstdint>

class b2Joint;

namespace kv {

class GameObject;

// How a battle snapshot's link section names the pointers that component
// records leave out: a joint by its index among the world's joints, an
// object by its index among the snapshot's objects; -1 for none. The
// snapshot writer and reader implement these over their own tables.
class SnapshotLinkIndex {
public:
    virtual ~SnapshotLinkIndex() = default;
    virtual int32_t jointIndex(const b2Joint* joint) const = 0;
    virtual int32_t objectIndex(const GameObject* object) const = 0;
};

class SnapshotLinkTable {
public:
    virtual ~SnapshotLinkTable() = default;
    // Null for -1 or an index outside the table.
    virtual b2Joint* jointAt(int32_t index) const = 0;
    virtual GameObject* objectAt(int32_t index) const = 0;
};

} // namespace kv
