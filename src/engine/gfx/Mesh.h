#pragma once

#include <cstddef>
#include <cstdint>

namespace f {

class GfxCacheItemMesh;
class MeshDataHW;
struct Matrix4;

// Vertex format ids in use (bit sets of the attributes).
enum MeshVertexFormat : uint8_t {
    kVertexP = 0x01,      // 12 bytes
    kVertexPT = 0x05,     // 20: the 2D quad
    kVertexPC = 0x09,     // 16: lines
    kVertexPTC = 0x0D,    // 24
    kVertexPTNC = 0x0F,   // 36: sprite batch, ribbons, most model meshes
    kVertexPTNWC = 0x2F,  // 52
    kVertexPTXC = 0x4B,   // 44
};

// One 36-byte vertex of format 0x0F.
struct VertexPTNC {
    float x, y, z;
    float u, v;
    float nx, ny, nz;
    uint8_t color[4];  // r, g, b, a
};
static_assert(sizeof(VertexPTNC) == 36, "format 0x0F is 36 bytes");

// CPU arrays and hardware mesh. The vertex size comes from the hardware mesh.
struct MeshBuffer {
    uint8_t* vertices = nullptr;  // owned (new[]), vertexSize bytes a vertex
    uint16_t* indices = nullptr;  // owned (new[])
    uint16_t vertexCount = 0;
    uint16_t indexCount = 0;
    MeshDataHW* hardware = nullptr;  // owned
    // What the arrays hold room for (writers stop there).
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;

    uint32_t vertexSize() const;
    // Zeroed vertices and indices, counts set (old arrays freed).
    void allocate(uint16_t vertexCount, uint16_t indexCount);
    void freeArrays();
    // Uploads the arrays with static draw; with freeAfter the arrays go, the
    // counts stay.
    void upload(bool freeAfter);
    // Frees the arrays, releases and deletes the hardware mesh.
    void release();
    // Byte count the mesh's GPU copy takes.
    int32_t byteSize() const;
};

// A drawable mesh. A mesh with an owner asks it to restore the hardware data
// before drawing when that data is gone.
class Mesh {
public:
    GfxCacheItemMesh* owner = nullptr;
    MeshBuffer buffer;
    float bounds[6] = {};

    Mesh() = default;
    // A mesh with a (not yet uploaded) hardware mesh of that format.
    explicit Mesh(uint8_t vertexFormat);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
};

// Mesh file chunk tags (four characters stored as a little-endian u32).
constexpr uint32_t kMeshTagHeader = 0x48454144;    // header: u32 vertices, u32 indices, 6 float bounds
constexpr uint32_t kMeshTagIndices = 0x494E4458;   // index count x u16
constexpr uint32_t kMeshTagVertices = 0x504E5443;  // vertex count x vertex size

// Reads a mesh file from memory into mesh (its arrays replaced). Any other
// tag or the end of the data ends the file. Refused (false, arrays freed):
// an index or vertex chunk before the header, counts above 65535, or an
// index at or past the vertex count.
bool readMeshFile(const void* bytes, size_t length, Mesh& mesh);
// The mesh file at offset of a pack slot 0 resource. A null mesh makes a new
// one of the vertex format (the caller owns it). Missing ("Cannot open:")
// or refused files are reported and give null (a given mesh is emptied).
Mesh* loadMeshFile(const char* path, Mesh* mesh, int32_t offset, uint8_t vertexFormat);

// Binds, draws indexCount indices as triangles, unbinds; first asks the
// owner to restore hardware data that is gone.
void drawMesh(Mesh* mesh, int32_t indexCount);
void destroyMesh(Mesh* mesh);
void deleteMeshPtr(Mesh*& mesh);

// Trajectory ribbons (36-byte vertices, room for 512 vertices and 3048
// indices). Points are x, y pairs.
constexpr uint16_t kRibbonVertexCapacity = 512;
constexpr uint16_t kRibbonIndexCapacity = 3048;
void createRibbonMesh(Mesh*& mesh);
// A ribbon that stops adding rings at the capacity; step counts as at least 1.
void buildRibbonMesh(Mesh* mesh, const float* points, int32_t count, int32_t step, bool fadeTail, float width);
void buildBandMesh(Mesh* mesh, const float* pointsA, const float* pointsB, int32_t countA, int32_t countB);
// The CPU arrays through the vertex-colour shader under the camera.
void drawVertexColorMesh(Mesh* mesh, const float color[4]);

}  // namespace f
