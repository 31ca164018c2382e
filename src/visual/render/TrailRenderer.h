#pragma once

#include <cstdint>
#include <vector>

namespace f {
class MeshDataHW;
class Texture;
}  // namespace f

namespace kv {

class GameObject;

// One trail point as the trail component keeps it.
struct TrailPoint {
    float position[3];
    float direction[3];  // in the plane, towards the next point
    float uLength;       // 0.15 x the segment's length
    float width;         // remaining life, 1 -> 0
};

struct TrailVertex {
    float x, y, z;
    float u, v;
    uint8_t rgba[4];
};
static_assert(sizeof(TrailVertex) == 24, "position, texture coordinate, colour");

// The fading ribbons behind units: up to 16 a frame, built into preallocated
// slots and drawn in one pass.
class TrailRenderer {
public:
    static constexpr int kSlots = 16;
    static constexpr int kMaxPoints = 16;
    static constexpr int kMaxVertices = 8 * kMaxPoints;
    static constexpr int kMaxIndices = 12 * kMaxPoints;

    static void create();
    static void destroy();
    static void reset();
    // Adds a trail to this frame; false (skipped) for the 17th trail or
    // fewer than two points. Points past the 16th are not drawn.
    static bool add(GameObject* owner, const TrailPoint* points, int32_t count, float uOffset, float vBase,
                    float width);
    static void render();
    static int32_t slotsUsed();
    static int32_t vertexCount(int slot);
    static int32_t indexCount(int slot);
    static const TrailVertex* vertices(int slot);
    static const uint16_t* indices(int slot);
};

// The ribbon of n points (at most 16): 8n vertices and 12n indices.
int32_t buildTrailRibbon(const TrailPoint* points, int32_t count, float uOffset, float vBase, float width,
                         TrailVertex* vertices, uint16_t* indices, int32_t& indexCount);

}  // namespace kv
