/*
 * Holds a mesh's bytes, indices and box between the file read and the upload to the device. The
 * format passed to the constructor fixes the stride, setHead sizes both arrays from it, and
 * growBoxOverVertices then widens the header box over the bytes filled in. After freeCpuArrays the
 * counts and box remain, but getPosition has nothing left to read.
 */
#include "foundation/models/ModelMesh.h"

#include <cstring>

namespace kv {

uint32_t ModelMesh::vertexSize(uint32_t format)
{
    switch (format) {
    case FORMAT_POSITION:
        return 12;
    case FORMAT_TEXTURED:
        return 36;
    case FORMAT_SKINNED:
        return 52;
    default:
        return 0;
    }
}

ModelMesh::ModelMesh(uint32_t format)
    : m_format(format)
    , m_vertexSize(vertexSize(format))
    , m_hasHead(false)
    , m_vertexCount(0)
    , m_indexCount(0)
    , m_boxMin{}
    , m_boxMax{}
    , m_cacheId(0)
    , m_usage(USAGE_STATIC)
    , m_device(nullptr)
{
}

void ModelMesh::setHead(uint32_t vertexCount, uint32_t indexCount, const float boxMin[3], const float boxMax[3])
{
    m_hasHead = true;
    m_vertexCount = vertexCount;
    m_indexCount = indexCount;
    // assign also overwrites what an earlier head left, so a second head starts from zeros. 100
    // textured vertices give 100 * 36 = 3600 bytes.
    m_vertices.assign(static_cast<size_t>(vertexCount) * m_vertexSize, 0);
    m_indices.assign(indexCount, 0);
    std::memcpy(m_boxMin, boxMin, sizeof(m_boxMin));
    std::memcpy(m_boxMax, boxMax, sizeof(m_boxMax));
}

void ModelMesh::getPosition(uint32_t i, float out[3]) const
{
    // The position is read from the first 12 bytes of a vertex; vertex 2 of a textured mesh starts
    // at byte 72.
    const uint8_t* p = m_vertices.data() + static_cast<size_t>(i) * m_vertexSize;
    for (int k = 0; k < 3; ++k) {
        // Assembling the bytes by shifts gives the same value on any host byte order: 00 00 80 3F
        // becomes 0x3F800000, which is 1.0f.
        const uint32_t bits = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        std::memcpy(&out[k], &bits, sizeof(float));
        p += 4;
    }
}

void ModelMesh::growBoxOverVertices()
{
    // The count outlives the bytes once the arrays are freed, so this keeps the loop from reading
    // an empty vector.
    if (m_vertices.size() < static_cast<size_t>(m_vertexCount) * m_vertexSize) {
        return;
    }
    for (uint32_t i = 0; i < m_vertexCount; ++i) {
        float p[3];
        getPosition(i, p);
        for (int k = 0; k < 3; ++k) {
            if (p[k] < m_boxMin[k]) {
                m_boxMin[k] = p[k];
            }
            if (p[k] > m_boxMax[k]) {
                m_boxMax[k] = p[k];
            }
        }
    }
}

void ModelMesh::freeCpuArrays()
{
    // Swapping with a temporary gives the storage back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_vertices);
    std::vector<uint16_t>().swap(m_indices);
}

} // namespace kv
