#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// One mesh of a model file on the CPU side: the vertex bytes in the file's
// layout (which is also the device layout), 16-bit triangle indices and the
// box. The graphics cache keys it by the model path and the block's offset
// in the file; the device handle belongs to the graphics backend.
class ModelMesh {
public:
    // Vertex format bits and sizes of the engine meshes.
    static constexpr uint32_t FORMAT_POSITION = 1;          // 12 bytes
    static constexpr uint32_t FORMAT_TEXTURED = 15;         // 36 bytes
    static constexpr uint32_t FORMAT_SKINNED = 47;          // 52 bytes
    static constexpr uint32_t USAGE_STATIC = 0x88E4;
    static constexpr uint32_t MAX_COUNT = 65535;

    // Bytes per vertex of a format, 0 for one no model uses.
    static uint32_t vertexSize(uint32_t format);

    explicit ModelMesh(uint32_t format);

    // Sizes the arrays (zeroed) and takes the header box.
    void setHead(uint32_t vertexCount, uint32_t indexCount, const float boxMin[3], const float boxMax[3]);
    // Grows the box over every vertex position held.
    void growBoxOverVertices();
    // Position of vertex i (no range check).
    void getPosition(uint32_t i, float out[3]) const;
    // Drops the CPU arrays once the device holds the mesh; counts stay.
    void freeCpuArrays();

    bool hasCpuArrays() const { return !m_vertices.empty() || !m_indices.empty(); }

    uint32_t m_format;
    uint32_t m_vertexSize;
    bool m_hasHead;
    uint32_t m_vertexCount;
    uint32_t m_indexCount;
    std::vector<uint8_t> m_vertices;
    std::vector<uint16_t> m_indices;
    float m_boxMin[3];
    float m_boxMax[3];
    std::string m_cacheName;
    uint32_t m_cacheId;
    uint32_t m_usage;
    void* m_device; // the backend's handle once uploaded
};

} // namespace kv
