#pragma once

#include <cstdint>

namespace kv {

class ShapeOutline;

// What the battle needs of the world resource catalogue: the index of a
// name hash and the collision outlines of an index.
class ResourceSource {
public:
    virtual ~ResourceSource() = default;
    // 0 when no resource has the hash (index 0 doubles as "not found").
    virtual int32_t findByHash(uint32_t hash) const = 0;
    virtual int32_t outlineCount(int32_t index) const = 0;
    virtual const ShapeOutline* outline(int32_t index, int32_t i) const = 0;
    // How many indices there are (0 .. count - 1); -1 when the source does
    // not say.
    virtual int32_t count() const { return -1; }
    // The minimum and maximum corner of the index's model; false when the
    // model is not known here (headless, or not loaded).
    virtual bool visualBounds(int32_t, float[3], float[3]) const { return false; }
};

} // namespace kv
