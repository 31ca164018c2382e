/*
 * Builds plain shapes as triangle or line meshes without any file. Each function creates a Mesh of
 * a fixed vertex format, calls allocate to get the arrays and counts, fills them, and then uploads
 * if asked. allocate has to come first because the fill writes straight into the arrays it makes.
 * The sphere goes through a builder that shares vertices between neighbouring faces.
 */
#include "engine/gfx/MeshFactory.h"

#include <cmath>
#include <cstring>

#include "engine/gfx/Mesh.h"

namespace f {

namespace {

// Copies 12 bytes a vertex, so the mesh must have format kVertexP; xyz holds three floats for each
// of count vertices.
void factoryPositions(Mesh* mesh, const float* xyz, uint16_t count, const uint16_t* indices, uint16_t indexCount) {
    mesh->buffer.allocate(count, indexCount);
    std::memcpy(mesh->buffer.vertices, xyz, size_t(count) * 12);
    std::memcpy(mesh->buffer.indices, indices, size_t(indexCount) * 2);
}

// Two triangles sharing the diagonal 0-2, so the four corners must be listed in order around the
// edge.
const uint16_t kFactoryQuadIndices[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

Mesh* createQuadMeshP(float w, float h) {
    Mesh* mesh = new Mesh(kVertexP);
    // Only the bottom edge depends on h: h = 2 puts it at y = -1, h = 1 at y = 0.
    const float xyz[12] = {w / 2, 1, 0, -w / 2, 1, 0, -w / 2, 1 - h, 0, w / 2, 1 - h, 0};
    factoryPositions(mesh, xyz, 4, kFactoryQuadIndices, 6);
    mesh->buffer.upload(false);
    return mesh;
}

Mesh* createQuadMeshPT(float w, float h, bool upload) {
    Mesh* mesh = new Mesh(kVertexPT);
    mesh->buffer.allocate(4, 6);
    const float v[20] = {w / 2, h / 2, 0, 1, 1, -w / 2, h / 2,  0, 0, 1,
                         -w / 2, -h / 2, 0, 0, 0, w / 2, -h / 2, 0, 1, 0};
    std::memcpy(mesh->buffer.vertices, v, sizeof v);
    std::memcpy(mesh->buffer.indices, kFactoryQuadIndices, sizeof kFactoryQuadIndices);
    if (upload) mesh->buffer.upload(true);
    return mesh;
}

Mesh* createLineMesh() {
    Mesh* mesh = new Mesh(kVertexP);
    const float xyz[6] = {0, 0, 0, 1, 0, 0};
    const uint16_t indices[2] = {0, 1};
    factoryPositions(mesh, xyz, 2, indices, 2);
    mesh->buffer.upload(false);
    return mesh;
}

Mesh* createIndexTriangleMesh() {
    Mesh* mesh = new Mesh(kVertexP);
    // The three points lie on one line, so the triangle has no area until something moves them
    // apart.
    const float xyz[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    const uint16_t indices[3] = {0, 1, 2};
    factoryPositions(mesh, xyz, 3, indices, 3);
    mesh->buffer.upload(true);
    return mesh;
}

Mesh* createGridMesh(float w, float h, int32_t columns, int32_t rows, uint32_t options, bool flat) {
    if (columns < 1 || rows < 1) return nullptr;
    const int64_t vertexCount = int64_t(columns + 1) * int64_t(rows + 1);
    // The index limit is the one that is reached first: 104 x 104 cells need 64896 indices and
    // pass, 105 x 105 need 66150 and are refused with only 11236 vertices.
    const int64_t indexCount = int64_t(columns) * int64_t(rows) * 6;
    // 16-bit indices and counts: a larger grid would wrap.
    if (vertexCount > 65535 || indexCount > 65535) return nullptr;
    Mesh* mesh = new Mesh(kVertexPTNC);
    mesh->buffer.allocate(uint16_t(vertexCount), uint16_t(indexCount));
    auto* v = reinterpret_cast<VertexPTNC*>(mesh->buffer.vertices);
    for (int32_t j = 0; j <= rows; ++j) {
        // Rows run from +h/2 down to -h/2 while v falls from 1 to 0, so the first row is the top
        // of the texture.
        const float r = h / 2 - h * float(j) / float(rows);
        for (int32_t c = 0; c <= columns; ++c, ++v) {
            const float x = -w / 2 + w * float(c) / float(columns);
            v->x = x;
            v->y = flat ? 0 : r;
            v->z = flat ? r : 0;
            v->u = float(c) / float(columns);
            v->v = 1 - float(j) / float(rows);
            v->nx = 0;
            v->ny = flat ? 1.0f : 0.0f;
            v->nz = flat ? 0.0f : -1.0f;
            std::memset(v->color, 255, 4);
        }
    }
    uint16_t* out = mesh->buffer.indices;
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t c = 0; c < columns; ++c) {
            // g is the cell's first corner and the next row starts columns + 1 later. With 2
            // columns, j = 1 and c = 0 give g = 3 and the triangles 3, 4, 6 and 4, 7, 6.
            const int32_t g = j * (columns + 1) + c;
            const int32_t cell[6] = {g, g + 1, g + columns + 1, g + 1, g + columns + 2, g + columns + 1};
            for (int32_t i : cell) *out++ = uint16_t(i);
        }
    }
    if (options & 1) mesh->buffer.upload(true);
    return mesh;
}

// ---- sphere

namespace {

struct SphereBuilder {
    VertexPTNC* vertices;
    uint32_t capacity;
    uint32_t count = 0;
    // Degrees; 4000 lies outside every real longitude and is exact in a float, so comparing with
    // == works.
    float previousLongitude = 4000;  // none yet
    float radius;

    struct Dir {
        float x, y, z;
    };

    // Returns the index of a vertex for direction d. The stored normal is the unit direction, so
    // it doubles as the search key: anything closer than 0.1 (0.01 squared) counts as the same
    // vertex. A reused vertex keeps its first u, v and leaves previousLongitude alone.
    uint16_t add(Dir d) {
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0) d = {d.x / length, d.y / length, d.z / length};
        for (uint32_t i = 0; i < count; ++i) {
            const float dx = vertices[i].nx - d.x, dy = vertices[i].ny - d.y, dz = vertices[i].nz - d.z;
            if (dx * dx + dy * dy + dz * dz < 0.01f) return uint16_t(i);
        }
        if (count >= capacity) return uint16_t(count - 1);  // never at levels 0-3
        VertexPTNC& v = vertices[count];
        v.nx = d.x;
        v.ny = d.y;
        v.nz = d.z;
        v.x = d.x * radius;
        v.y = d.y * radius;
        v.z = d.z * radius;
        std::memset(v.color, 255, 4);
        // Rounding can push d.y just past 1; fmax keeps the root from becoming NaN.
        const float ring = std::sqrt(std::fmax(0.0f, 1 - d.y * d.y));
        const float latitude = std::atan2(d.y, ring);
        float longitude = 0;
        // At a pole ring is 0 and the division below would fail, so the longitude comes from the
        // previous vertex, moved by 36, half the 72 degrees between corners.
        if (d.y == 1.0f || d.y == -1.0f) {
            const float base = previousLongitude == 4000 ? 0 : previousLongitude;
            longitude = latitude > 0 ? base - 36 : base + 36;
        } else {
            longitude = std::atan2(d.x / ring, d.z / ring) * 57.2957763671875f;
            if (previousLongitude != 4000) {
                // Keeps a band from jumping across the 180 degree seam. In the first face at level
                // 0, U3 is at -144, the pole gets -180, and U2 turns from 144 into -216, which
                // gives u = -0.1.
                if (longitude - previousLongitude > 100) longitude -= 360;
                if (longitude - previousLongitude < -100) longitude += 360;
            }
        }
        previousLongitude = longitude;
        v.u = longitude * 0.0027777778f + 0.5f;
        // Runs from -1 at the north pole to 0 at the south pole.
        v.v = latitude * -0.31830987f - 0.5f;
        return uint16_t(count++);
    }
};

SphereBuilder::Dir sphereLerp(SphereBuilder::Dir a, SphereBuilder::Dir b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

Mesh* createSphereMesh(int32_t level, bool freeCpu, float radius) {
    // The arrays are sized for levels 0-3 only.
    static const uint16_t kCapacity[4] = {12, 42, 162, 1600};
    if (level < 0 || level > 3) return nullptr;
    const int32_t n = 1 << level;
    Mesh* mesh = new Mesh(kVertexPTNC);
    // Twenty faces of n * n triangles make 60 * n * n indices, 3840 at level 3. Shared vertices
    // come to 10 * n * n + 2, or 642 there; the rest of the 1600 stay zeroed and no index names
    // them.
    mesh->buffer.allocate(kCapacity[level], uint16_t(60 * n * n));

    using Dir = SphereBuilder::Dir;
    // With y = 0.5 this gives corners of about unit length, in two rings of five at 30 degrees
    // north and south, the lower one turned by 36 degrees.
    const float r = 0.866f;
    const float d2r = 3.14159265f / 180.0f;
    Dir corners[12];
    corners[0] = {0, 1, 0};   // N
    corners[1] = {0, -1, 0};  // S
    for (int i = 0; i < 5; ++i) {
        corners[2 + i] = {r * std::sin(float(72 * i) * d2r), 0.5f, r * std::cos(float(72 * i) * d2r)};
        corners[7 + i] = {r * std::sin(float(36 + 72 * i) * d2r), -0.5f, r * std::cos(float(36 + 72 * i) * d2r)};
    }
    enum { N = 0, S = 1, U0 = 2, U1, U2, U3, U4, L0 = 7, L1, L2, L3, L4 };
    static const int kFaces[20][3] = {
        {U3, N, U2},  {U4, N, U3},  {U0, N, U4},  {U1, N, U0},  {U2, N, U1},  {U3, L2, L3}, {L3, U4, U3},
        {U4, L3, L4}, {L4, U0, U4}, {U0, L4, L0}, {L0, U1, U0}, {U1, L0, L1}, {L1, U2, U1}, {U2, L1, L2},
        {L2, U3, U2}, {L0, S, L1},  {L4, S, L0},  {L3, S, L4},  {L2, S, L3},  {L1, S, L2}};

    SphereBuilder builder{reinterpret_cast<VertexPTNC*>(mesh->buffer.vertices), kCapacity[level], 0, 4000, radius};
    uint16_t* out = mesh->buffer.indices;
    // The longest band, i = 7 at level 3, uses 2 * 7 + 3 = 17 entries.
    uint16_t band[2 * 8 + 3];
    for (const auto& face : kFaces) {
        const Dir A = corners[face[0]], B = corners[face[1]], C = corners[face[2]];
        // Cuts the face into n bands from corner B towards edge A-C. P-R is the near side of a
        // band and Q-Re the far one; at i = 0, P and R are both B.
        for (int32_t i = 0; i < n; ++i) {
            const float t = float(i) / float(n), e = float(i + 1) / float(n);
            const Dir P = sphereLerp(B, A, t), R = sphereLerp(B, C, t);
            const Dir Q = sphereLerp(B, A, e), Re = sphereLerp(B, C, e);
            builder.previousLongitude = 4000;
            int32_t k = 0;
            band[k++] = builder.add(Q);
            band[k++] = builder.add(P);
            // Skipped at i = 0, which also avoids dividing by zero in the second lerp.
            for (int32_t j = 1; j <= i; ++j) {
                band[k++] = builder.add(sphereLerp(Q, Re, float(j) / float(i + 1)));
                band[k++] = builder.add(sphereLerp(P, R, float(j) / float(i)));
            }
            band[k++] = builder.add(Re);
            for (int32_t m = 0; m <= 2 * i; ++m) {
                // The band zigzags between its two sides, so every other triangle has its order
                // swapped to keep one winding.
                if (m % 2 == 0) {
                    *out++ = band[m + 1], *out++ = band[m + 2], *out++ = band[m];
                } else {
                    *out++ = band[m], *out++ = band[m + 2], *out++ = band[m + 1];
                }
            }
        }
    }
    mesh->buffer.upload(freeCpu);
    return mesh;
}

}  // namespace f
