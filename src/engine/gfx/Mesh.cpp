/*
 * Holds mesh geometry in client arrays beside its hardware data, reads it from tagged mesh files,
 * and builds ribbon and band shapes from point lists. A Mesh gets its hardware data first, because
 * that gives the vertex size which allocate and the file reader depend on. Arrays are then
 * allocated, filled, and either uploaded for drawMesh or drawn directly from memory by
 * drawVertexColorMesh. Counts say how much of the arrays is in use and capacities how much exists;
 * the shape builders rewrite the counts on each build within fixed capacities.
 */
#include "engine/gfx/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxPlatformGLES.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/AppError.h"

namespace f {

namespace {
constexpr uint32_t kUsageStaticDraw = 35044;
}

uint32_t MeshBuffer::vertexSize() const { return hardware ? hardware->vertexSize : 0; }

// Discards the old arrays and makes zero-filled ones, with counts and capacities both set to the
// request. The hardware data must already be there: without it the vertex size is 0 and the vertex
// array has no usable room. At least one element is allocated, so neither pointer is null
// afterwards.
void MeshBuffer::allocate(uint16_t vCount, uint16_t iCount) {
    freeArrays();
    const size_t bytes = size_t(vCount) * vertexSize();
    vertices = new uint8_t[bytes > 0 ? bytes : 1]();
    indices = new uint16_t[iCount > 0 ? iCount : 1]();
    vertexCount = vCount;
    indexCount = iCount;
    vertexCapacity = vCount;
    indexCapacity = iCount;
}

// Leaves vertexCount and indexCount as they are; a caller that needs an empty mesh resets them
// itself, as meshFileRefuse does.
void MeshBuffer::freeArrays() {
    delete[] vertices;
    delete[] indices;
    vertices = nullptr;
    indices = nullptr;
    vertexCapacity = indexCapacity = 0;
}

void MeshBuffer::upload(bool freeAfter) {
    GfxPlatform* platform = GfxPlatform::current();
    if (platform && hardware) platform->uploadMesh(hardware, vertices, vertexCount, indices, indexCount, kUsageStaticDraw);
    // Frees the client arrays but keeps the counts, so byteSize still describes the uploaded data.
    // Code that reads the arrays, such as drawVertexColorMesh, then has nothing to draw.
    if (freeAfter) {
        delete[] vertices;
        delete[] indices;
        vertices = nullptr;
        indices = nullptr;
    }
}

void MeshBuffer::release() {
    freeArrays();
    if (hardware) {
        // The platform must let go of its objects while the struct describing them still exists,
        // so the delete comes second. Afterwards vertexSize is 0 until new hardware data is
        // assigned. A second release finds null pointers and does nothing.
        if (GfxPlatform* platform = GfxPlatform::current()) platform->releaseMesh(hardware);
        delete hardware;
        hardware = nullptr;
    }
}

// An index takes 2 bytes: 100 vertices of 16 bytes with 150 indices give 1600 + 300 = 1900.
int32_t MeshBuffer::byteSize() const { return int32_t(vertexCount) * int32_t(vertexSize()) + int32_t(indexCount) * 2; }

Mesh::Mesh(uint8_t vertexFormat) {
    const int32_t size = vertexFormatSize(vertexFormat);
    GfxPlatform* platform = GfxPlatform::current();
    // Without a platform a plain MeshDataHW still carries the vertex size, so meshes can be
    // allocated and read.
    buffer.hardware = platform ? platform->createMeshData(uint8_t(size), vertexFormat)
                               : new MeshDataHW(uint8_t(size), vertexFormat);
}

Mesh::~Mesh() { buffer.release(); }

// ---- mesh files

namespace {

struct MeshFileReader {
    const uint8_t* data;
    size_t length;
    size_t position = 0;
    // All or nothing: a request beyond the end copies no bytes and leaves the position alone. As
    // position never exceeds length, the subtraction cannot wrap.
    bool take(void* out, size_t bytes) {
        if (bytes > length - position) return false;
        std::memcpy(out, data + position, bytes);
        position += bytes;
        return true;
    }
};

// Empties the mesh but keeps its hardware data, so the same object can be loaded into again.
bool meshFileRefuse(Mesh& mesh) {
    mesh.buffer.freeArrays();
    mesh.buffer.vertexCount = mesh.buffer.indexCount = 0;
    return false;
}

}  // namespace

// Reads a run of sections, each behind a 4-byte tag, until the data ends, an unknown tag appears
// or a section is cut short. The header must come before indices and vertices because it sizes
// their arrays. A cut section does not fail the load by itself: the rest stays zero from allocate,
// and the index check at the end decides.
bool readMeshFile(const void* bytes, size_t length, Mesh& mesh) {
    MeshBuffer& buffer = mesh.buffer;
    const uint32_t vertexSize = buffer.vertexSize();
    // A format without a vertex size has nothing to read vertices into.
    if (!buffer.hardware || !bytes || vertexSize == 0) return meshFileRefuse(mesh);
    MeshFileReader reader{static_cast<const uint8_t*>(bytes), length};
    bool header = false;
    for (;;) {
        uint32_t tag = 0;
        if (!reader.take(&tag, 4)) break;
        if (tag == kMeshTagHeader) {
            uint32_t counts[2];
            float bounds[6];
            if (!reader.take(counts, 8) || !reader.take(bounds, 24)) break;
            // The buffer keeps both counts in 16 bits, so a larger value would be cut down by the
            // casts below.
            if (counts[0] > 65535 || counts[1] > 65535) return meshFileRefuse(mesh);
            std::memcpy(mesh.bounds, bounds, sizeof bounds);
            buffer.allocate(uint16_t(counts[0]), uint16_t(counts[1]));
            header = true;
        } else if (tag == kMeshTagIndices) {
            // Without the header there is no array to read into.
            if (!header) return meshFileRefuse(mesh);
            const size_t want = size_t(buffer.indexCount) * 2;
            const size_t have = std::min(want, length - reader.position);
            // Copies whole indices only: with 12 bytes wanted and 7 left, 6 are read, which makes
            // three indices.
            reader.take(buffer.indices, have - have % 2);
            if (have < want) break;
        } else if (tag == kMeshTagVertices) {
            if (!header) return meshFileRefuse(mesh);
            const size_t want = size_t(buffer.vertexCount) * vertexSize;
            const size_t have = std::min(want, length - reader.position);
            // Rounded down to whole vertices in the same way: with 24-byte vertices and 50 bytes
            // left, 48 are read.
            reader.take(buffer.vertices, have - have % vertexSize);
            if (have < want) break;
        } else {
            break;
        }
    }
    if (!header) return meshFileRefuse(mesh);
    // An index past the vertices would read outside them in client draws.
    for (uint32_t i = 0; i < buffer.indexCount; ++i)
        if (buffer.indices[i] >= buffer.vertexCount) return meshFileRefuse(mesh);
    return true;
}

// Loads into the given mesh, or into a new one that the caller then owns; vertexFormat matters
// only for a new one. On failure a new mesh is deleted, while a given one is emptied and stays
// with the caller. Nothing is uploaded here.
Mesh* loadMeshFile(const char* path, Mesh* mesh, int32_t offset, uint8_t vertexFormat) {
    uint32_t length = 0;
    std::string error;
    uint8_t* bytes = ResourcePack::readWhole(path, 0, 0, length, error);
    if (!bytes) {
        reportErrorDetail("Cannot open:", path ? path : "");
        if (mesh) meshFileRefuse(*mesh);
        return nullptr;
    }
    const bool created = mesh == nullptr;
    if (created) mesh = new Mesh(vertexFormat);
    const size_t start = offset > 0 ? size_t(offset) : 0;
    // The comparison comes first because length - start would wrap for an offset past the end.
    const bool ok = start <= length && readMeshFile(bytes + start, length - start, *mesh);
    delete[] bytes;
    if (!ok) {
        reportErrorDetail("Damaged mesh file:", path ? path : "");
        if (created) {
            delete mesh;
        } else {
            meshFileRefuse(*mesh);
        }
        return nullptr;
    }
    return mesh;
}

void drawMesh(Mesh* mesh, int32_t indexCount) {
    GfxPlatform* platform = GfxPlatform::current();
    if (!mesh || !mesh->buffer.hardware || !platform) return;
    // A mesh that belongs to a cache item is reloaded through the cache when its hardware data is
    // no longer valid, so this must happen before the bind.
    if (!mesh->buffer.hardware->isValid() && mesh->owner) GfxCache::meshes().loadItem(mesh->owner);
    platform->bindMesh(mesh->buffer.hardware);
    platform->drawTriangles(mesh->buffer.hardware, indexCount);
    platform->unbindMesh(mesh->buffer.hardware);
}

// Releases the contents but not the Mesh object, unlike deleteMeshPtr, which deletes the object
// and clears the caller's pointer.
void destroyMesh(Mesh* mesh) {
    if (mesh) mesh->buffer.release();
}

void deleteMeshPtr(Mesh*& mesh) {
    delete mesh;
    mesh = nullptr;
}

// ---- ribbons

void createRibbonMesh(Mesh*& mesh) {
    mesh = new Mesh(kVertexPTNC);
    mesh->buffer.allocate(kRibbonVertexCapacity, kRibbonIndexCapacity);
    // allocate set the counts to the full capacity; zero marks the ribbon as empty until it is
    // built.
    mesh->buffer.vertexCount = mesh->buffer.indexCount = 0;
}

namespace {

struct RibbonWriter {
    MeshBuffer& buffer;
    uint32_t vertices = 0;
    uint32_t indices = 0;

    // Each ring adds two vertices, and six indices when it joins an earlier ring. Callers must ask
    // before each ring call, which does no bounds check itself.
    bool hasRoomForRing(bool joined) const {
        return vertices + 2 <= buffer.vertexCapacity && (!joined || indices + 6 <= buffer.indexCapacity);
    }
    VertexPTNC* vertex(uint32_t i) { return reinterpret_cast<VertexPTNC*>(buffer.vertices) + i; }
    void put(float x, float y, const uint8_t color[4]) {
        VertexPTNC* v = vertex(vertices++);
        v->x = x;
        v->y = y;
        v->z = 0;
        std::memcpy(v->color, color, 4);
    }
    // A ring of two vertices across (px, py) along the half-width normal
    // (dx, dy), joined to the ring before it.
    void ring(float px, float py, float dx, float dy, const uint8_t color[4]) {
        const bool joined = vertices >= 2;
        // (dx, dy) arrives pointing along the path and is turned by 90 degrees here. For a path
        // along x with half-width 5 it is (5, 0), which gives the vertices (px, py + 5) and (px,
        // py - 5).
        put(px - dy, py + dx, color);
        put(px + dy, py - dx, color);
        if (!joined) return;
        // The first vertex of the previous ring. After the second ring there are 4 vertices, so k
        // is 0 and the triangles are 0, 1, 2 and 2, 1, 3.
        const uint16_t k = uint16_t(vertices - 4);
        const uint16_t tri[6] = {k, uint16_t(k + 1), uint16_t(k + 2), uint16_t(k + 2), uint16_t(k + 1), uint16_t(k + 3)};
        std::memcpy(buffer.indices + indices, tri, sizeof tri);
        indices += 6;
    }
};

void ribbonScaled(float& x, float& y, float scale) {
    const float lengthSq = x * x + y * y;
    // Near-zero vectors are not normalised, which avoids dividing by zero when two points
    // coincide. Otherwise (3, 4) at scale 10 becomes (6, 8).
    if (lengthSq >= 1e-6f) {
        const float length = std::sqrt(lengthSq);
        x /= length;
        y /= length;
    }
    x *= scale;
    y *= scale;
}

}  // namespace

// Builds a strip along count x, y pairs: four rings fade in over the start of the first step, then
// one ring follows per step, each narrower than the last. The mesh must already have its arrays,
// as createRibbonMesh gives it.
void buildRibbonMesh(Mesh* mesh, const float* points, int32_t count, int32_t step, bool fadeTail, float width) {
    if (!mesh || !mesh->buffer.vertices || !mesh->buffer.indices) return;
    MeshBuffer& buffer = mesh->buffer;
    buffer.vertexCount = buffer.indexCount = 0;
    if (!points || count <= 1 || buffer.vertexSize() != sizeof(VertexPTNC)) return;
    const int32_t n = count;
    const int32_t s = std::min(std::max(step, 1), n - 1);  // step 0 would never end
    auto px = [&](int32_t i) { return points[2 * i]; };
    auto py = [&](int32_t i) { return points[2 * i + 1]; };
    float dx = px(s) - px(0), dy = py(s) - py(0);
    const float length = std::sqrt(dx * dx + dy * dy);
    // The exponent shapes the fade-in by the length of the first step. A length of 3 gives 1, a
    // linear fade; from 3.5 up it stays at 1.5, and up to 2 it is close to 0, so alpha jumps to
    // nearly full at the second ring.
    const float power = std::max(std::min(length - 2.0f, 1.5f), 0.0001f);
    float half = width / 2;
    ribbonScaled(dx, dy, half);
    // Rounded up to match the passes of the second loop: 10 points at step 4 give 3. With a
    // half-width of 6 the taper is then 2, and the rings are 6, 4 and 2 wide on each side.
    const int32_t rings = n / s + (n % s != 0 ? 1 : 0);
    const float taper = half / float(rings);

    RibbonWriter writer{buffer};
    float cx = 0, cy = 0;
    for (int32_t j = 1; j <= 4; ++j) {
        if (!writer.hasRoomForRing(j > 1)) break;
        // Places the head rings at 0, 0.2, 0.4 and 0.6 of the first step, leaving the rest for the
        // first ring of the next loop.
        const float t = float(j - 1) / 5.0f;
        cx = px(0) + (px(s) - px(0)) * t;
        cy = py(0) + (py(s) - py(0)) * t;
        const float alpha = std::pow(float(j - 1) / 4.0f, power) * 255.0f;
        const uint8_t color[4] = {255, 255, 255, uint8_t(std::clamp(alpha, 0.0f, 255.0f))};
        writer.ring(cx, cy, dx, dy, color);
    }
    const int32_t sixth = n / 6;
    for (int32_t w = 0; w < n; w += s) {
        if (!writer.hasRoomForRing(true)) break;  // the arrays end here
        // With 10 points at step 4 the targets are points 4, 8 and 9. With 9 points the last point
        // comes up twice; the direction is then zero and that ring collapses to a point.
        const int32_t q = std::min(w + s, n - 1);
        float ddx = px(q) - cx, ddy = py(q) - cy;
        ribbonScaled(ddx, ddy, half);
        uint8_t color[4] = {255, 255, 255, 255};
        if (fadeTail && w >= n - sixth) {
            // Grey falls from 255 to 0 over the last sixth. With 24 points at step 1, passes 20 to
            // 23 give 255, 170, 85 and 0. A sixth of a single point would divide by zero, so it
            // gets grey 0.
            const int32_t denominator = sixth - 1;
            float c = 0;
            if (denominator > 0) c = 255.0f - 255.0f * float(sixth + w - n) / float(denominator);
            const uint8_t grey = uint8_t(std::clamp(std::trunc(c), 0.0f, 255.0f));
            color[0] = color[1] = color[2] = grey;
            color[3] = 0;
        }
        cx = px(q);
        cy = py(q);
        writer.ring(cx, cy, ddx, ddy, color);
        half -= taper;
    }
    // Set only now, from what was really written, so a ribbon that ran out of room is shorter but
    // still valid.
    buffer.vertexCount = uint16_t(writer.vertices);
    buffer.indexCount = uint16_t(writer.indices);
}

// Fills the area between two point lists with triangles. List A takes vertices 0 to countA - 1 and
// list B the ones after it.
void buildBandMesh(Mesh* mesh, const float* pointsA, const float* pointsB, int32_t countA, int32_t countB) {
    if (!mesh || !mesh->buffer.vertices || !mesh->buffer.indices) return;
    MeshBuffer& buffer = mesh->buffer;
    buffer.vertexCount = buffer.indexCount = 0;
    if (!pointsA || !pointsB || countA <= 1 || countB <= 1 || buffer.vertexSize() != sizeof(VertexPTNC)) return;
    const uint32_t vertexTotal = uint32_t(countA) + uint32_t(countB);
    // One triangle for each pass of the two loops below. Four points in each list make 8 vertices
    // and 3 * 2 + 3 * 3 = 15 indices: triangles 1 2 5 and 2 3 6, then 4 1 5, 5 2 6 and 6 3 7.
    const uint32_t indexTotal = 3u * uint32_t(countA - 2) + 3u * uint32_t(countB - 1);
    // A band that does not fit is left empty instead of being cut short as a ribbon is.
    if (vertexTotal > buffer.vertexCapacity || indexTotal > buffer.indexCapacity) return;
    auto* v = reinterpret_cast<VertexPTNC*>(buffer.vertices);
    for (uint32_t i = 0; i < vertexTotal; ++i) {
        const bool inA = i < uint32_t(countA);
        const float* p = inA ? pointsA + 2 * i : pointsB + 2 * (i - uint32_t(countA));
        v[i].x = p[0];
        v[i].y = p[1];
        v[i].z = 0;
        // The first point of each list is transparent black and the others opaque white, so the
        // band fades in from its start.
        const bool first = i == 0 || i == uint32_t(countA);
        const uint8_t a = first ? 0 : 255;
        const uint8_t c = first ? 0 : 255;
        v[i].color[0] = v[i].color[1] = v[i].color[2] = c;
        v[i].color[3] = a;
    }
    uint16_t* out = buffer.indices;
    // The loops clamp to this vertex and to the end of list A, so lists of unequal length fan out
    // from the shorter one's last point and no index leaves the arrays.
    const int32_t last = countA + countB - 1;
    for (int32_t i = 2; i < countA; ++i) {
        *out++ = uint16_t(i - 1);
        *out++ = uint16_t(i);
        *out++ = uint16_t(std::min(countA + i - 1, last));
    }
    for (int32_t j = 1; j < countB; ++j) {
        *out++ = uint16_t(countA + j - 1);
        *out++ = uint16_t(std::min(j, countA - 1));
        *out++ = uint16_t(countA + j);
    }
    buffer.vertexCount = uint16_t(vertexTotal);
    buffer.indexCount = uint16_t(indexTotal);
}

// Draws from the client arrays without an upload, so a rebuilt ribbon or band shows its new shape
// at once.
void drawVertexColorMesh(Mesh* mesh, const float color[4]) {
    GfxPlatform* platform = GfxPlatform::current();
    if (!mesh || !platform || mesh->buffer.vertexCount == 0 || !mesh->buffer.vertices) return;
    ShaderI* shader = ShaderTable::use(3);
    const Matrix4 mvp = g_camera.projection * g_camera.view;
    shader->setMatrix4(kUniformMvp, mvp.m);
    shader->setVec4(kUniformColor, color[0], color[1], color[2], color[3]);
    platform->drawTrianglesClient(mesh->buffer.hardware, mesh->buffer.vertices, mesh->buffer.vertexCount,
                                  mesh->buffer.indices, mesh->buffer.indexCount);
    ShaderTable::release();
}

}  // namespace f
