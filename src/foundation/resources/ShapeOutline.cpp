/*
 * Keeps a fixed-capacity vertex array and transforms or measures it in place. init() sets the
 * capacity, append() fills up to it without growing, and the transforms work on the vertices in
 * use. Circles need their own path in most of them, because vertex 1 holds a radius and not a
 * point.
 */
#include "foundation/resources/ShapeOutline.h"

#include <cmath>
#include <cstring>

namespace kv {

ShapeOutline::~ShapeOutline()
{
    delete[] m_vertices;
}

ShapeOutline::ShapeOutline(const ShapeOutline& other)
{
    *this = other;
}

ShapeOutline& ShapeOutline::operator=(const ShapeOutline& other)
{
    if (this == &other) {
        return *this;
    }
    // Allocates the full capacity of the source, so the copy can take as many further vertices.
    init(other.m_kind, other.m_capacity, other.m_count);
    if (other.m_count > 0) {
        std::memcpy(m_vertices, other.m_vertices, sizeof(Vertex) * static_cast<size_t>(other.m_count));
    }
    std::memcpy(m_flags, other.m_flags, sizeof(m_flags));
    m_value = other.m_value;
    return *this;
}

// The count is held between 0 and the capacity: 9 of 4 becomes 4, and -1 becomes 0. Flags and
// value are kept.
void ShapeOutline::init(int32_t kind, int32_t capacity, int32_t count)
{
    clear();
    m_kind = kind;
    if (capacity < 0) {
        capacity = 0;
    }
    if (count > capacity) {
        count = capacity;
    }
    if (capacity > 0) {
        m_vertices = new Vertex[static_cast<size_t>(capacity)]();
    }
    m_capacity = capacity;
    m_count = count < 0 ? 0 : count;
}

void ShapeOutline::clear()
{
    delete[] m_vertices;
    m_vertices = nullptr;
    m_count = 0;
    m_capacity = 0;
}

bool ShapeOutline::append(float x, float y)
{
    if (m_count >= m_capacity) {
        return false;
    }
    m_vertices[m_count++] = Vertex{x, y};
    return true;
}

// A circle's radius sits in an x, so it follows sx alone, while the centre follows both factors.
void ShapeOutline::scale(float sx, float sy)
{
    for (int32_t i = 0; i < m_count; ++i) {
        m_vertices[i].x *= sx;
        m_vertices[i].y *= sy;
    }
}

void ShapeOutline::translate(float dx, float dy)
{
    // Only a circle's centre moves; shifting vertex 1 would change the radius.
    const int32_t n = isCircle() ? (m_count > 0 ? 1 : 0) : m_count;
    for (int32_t i = 0; i < n; ++i) {
        m_vertices[i].x += dx;
        m_vertices[i].y += dy;
    }
}

void ShapeOutline::rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const int32_t n = isCircle() ? (m_count > 0 ? 1 : 0) : m_count;
    for (int32_t i = 0; i < n; ++i) {
        // Copied first, because the new y still needs the old x.
        const Vertex v = m_vertices[i];
        m_vertices[i].x = v.x * c - v.y * s;
        m_vertices[i].y = v.x * s + v.y * c;
    }
}

void ShapeOutline::mirror()
{
    if (isCircle()) {
        if (m_count > 0) {
            // The radius must not change sign, so just the centre is reflected.
            m_vertices[0].x = -m_vertices[0].x;
        }
        return;
    }
    for (int32_t i = 0; i < m_count; ++i) {
        m_vertices[i].x = -m_vertices[i].x;
    }
    // Reversing keeps the winding after the reflection.
    for (int32_t i = 0, j = m_count - 1; i < j; ++i, --j) {
        const Vertex t = m_vertices[i];
        m_vertices[i] = m_vertices[j];
        m_vertices[j] = t;
    }
}

float ShapeOutline::area() const
{
    if (isCircle()) {
        if (m_count < 2) {
            return 0.0f;
        }
        const float r = m_vertices[1].x;
        return 3.14159265f * r * r;
    }
    if (m_count < 2) {
        return 0.0f;
    }
    // Sums cross products of neighbouring vertices, the last one joined to the first. A 2 by 2
    // square gives 8, halved to 4; the absolute value makes the winding irrelevant.
    float sum = 0.0f;
    for (int32_t i = 0; i < m_count; ++i) {
        const Vertex& a = m_vertices[i];
        const Vertex& b = m_vertices[(i + 1) % m_count];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) * 0.5f;
}

bool ShapeOutline::isClockwise() const
{
    float sum = 0.0f;
    for (int32_t i = 0; i < m_count; ++i) {
        const Vertex& a = m_vertices[i];
        const Vertex& b = m_vertices[(i + 1) % m_count];
        // With y pointing up, the counter-clockwise square (0,0), (2,0), (2,2), (0,2) sums to -8
        // and gives false. An empty outline gives false too.
        sum += (a.y + b.y) * (b.x - a.x);
    }
    return sum > 0.0f;
}

} // namespace kv
