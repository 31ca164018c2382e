#pragma once

#include <cstdint>

namespace kv {

// A 2-D outline in an object's local frame, from which collision shapes are
// built. A circle keeps its centre in vertex 0 and its radius in the x of
// vertex 1; any kind other than CIRCLE is a polygon (or a chain, for the
// shape component). Model files carry lists of them.
class ShapeOutline {
public:
    static constexpr int32_t CIRCLE = 1;
    static constexpr int FLAG_COUNT = 8;
    // Meaning of the flag bytes for their users.
    static constexpr int FLAG_COLLISION_CLASS = 0;  // 1 or 2 force a fixed filter
    static constexpr int FLAG_SENSOR = 1;           // 1: the fixture is a sensor
    static constexpr int FLAG_KEEP_SIZE = 2;        // non-zero: rescaling leaves it; also the fixture's tag byte

    struct Vertex {
        float x;
        float y;
    };

    ShapeOutline() = default;
    ~ShapeOutline();
    ShapeOutline(const ShapeOutline& other);
    ShapeOutline& operator=(const ShapeOutline& other);

    // Replaces the vertices by `capacity` zeroed pairs of which `count` are in use.
    void init(int32_t kind, int32_t capacity, int32_t count);
    void clear();
    // Appends a vertex; refused (false) when the outline is full.
    bool append(float x, float y);

    void scale(float sx, float sy);
    void translate(float dx, float dy);
    void rotate(float angle);
    void mirror();
    float area() const;
    bool isClockwise() const;

    bool isCircle() const { return m_kind == CIRCLE; }
    int32_t kind() const { return m_kind; }
    void setKind(int32_t kind) { m_kind = kind; }
    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    const Vertex* vertices() const { return m_vertices; }
    Vertex* vertices() { return m_vertices; }
    uint8_t flag(int i) const { return m_flags[i]; }
    void setFlag(int i, uint8_t value) { m_flags[i] = value; }
    int32_t value() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    Vertex* m_vertices = nullptr;
    int32_t m_kind = 0;
    uint8_t m_flags[FLAG_COUNT] = {};
    int32_t m_value = 0;
};

} // namespace kv
