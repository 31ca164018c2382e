/*
 * Generates the meshes and textures of the scroll scene in code and returns them as named files in
 * memory. The mesh functions build on shared helpers: outlines are raised into prisms, vertices
 * are appended with unit normals, and triangles are wound to agree with those normals. The seal's
 * meshes carry no texture detail of their own; each points its UVs at one cell of a painted
 * palette strip, so the cell constants tie the meshes to the palette. buildAll runs the whole set
 * and gives either a complete list or an empty one.
 */
#include "tools/lib/StorySceneWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/models/ModelReader.h"
#include "tools/lib/ImageResourceWriter.h"

namespace kv {
namespace storyscene {

namespace {

constexpr float kPi = 3.14159265358979f;

using Point = std::array<float, 2>;

// The middle of the cell, so that texture filtering does not blend in the neighbouring colours.
// Cell 1 gives 1.5 / 8 = 0.1875, which is x 24 in the 128 wide strip whose cell 1 covers 16..31.
float cellU(int32_t cell) { return (static_cast<float>(cell) + 0.5f) / static_cast<float>(CellCount); }

// Grows positions, normals and uvs together, so one index addresses all three. Indices are 16
// bits, which limits a mesh to 65536 vertices; the largest here, the cord, has 287. The normal may
// have any length, and a zero one stays zero instead of being divided by zero.
uint16_t addVertex(ModelWriter::Mesh& mesh, const float p[3], const float n[3], float u, float v)
{
    const auto index = static_cast<uint16_t>(mesh.positions.size() / 3);
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) {
        mesh.positions.push_back(p[k]);
        mesh.normals.push_back(length > 0.0f ? n[k] / length : 0.0f);
    }
    mesh.uvs.push_back(u);
    mesh.uvs.push_back(v);
    return index;
}

// Wound so that its face looks where its vertices' normals do: the scene
// draws the seal with back faces culled.
void addTriangle(ModelWriter::Mesh& mesh, uint16_t a, uint16_t b, uint16_t c)
{
    // These pointers hold only while no vertex is added; this function appends to the indices
    // alone.
    const float* p = mesh.positions.data();
    const float* n = mesh.normals.data();
    float e1[3];
    float e2[3];
    float normal[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = p[b * 3 + k] - p[a * 3 + k];
        e2[k] = p[c * 3 + k] - p[a * 3 + k];
        normal[k] = n[a * 3 + k] + n[b * 3 + k] + n[c * 3 + k];
    }
    const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
    // Compares the geometric normal of a, b, c with the sum of the vertex normals and swaps b and
    // c when they oppose. For a (0, 0), b (0, 1), c (1, 0) with normals along +z the cross
    // product's z is -1, so a, c, b is stored. Callers therefore need correct normals, not a
    // correct vertex order.
    const bool facing = cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2] >= 0.0f;
    mesh.indices.push_back(a);
    mesh.indices.push_back(facing ? b : c);
    mesh.indices.push_back(facing ? c : b);
}

// A prism over a star-shaped outline around the z axis: walls from z0 to
// z1, and a top from the rim at z1 rising to zTop at the centre (a dome
// when zTop > z1). Smooth walls share their normals between edges.
void appendPrism(ModelWriter::Mesh& mesh, const std::vector<Point>& outline, float z0, float z1, float zTop, float u,
                 bool smooth)
{
    const size_t count = outline.size();
    float radius = 0.0f;
    for (const Point& p : outline) {
        radius = std::max(radius, std::hypot(p[0], p[1]));
    }
    // Steepness at the rim of a paraboloid falling from zTop to z1, used to tilt the rim normals
    // outwards so the few flat triangles shade as a dome. The dot emblem rises 0.01 over a radius
    // of 0.12, so its slope is 0.02 / 0.12, about 0.17. A flat top gives 0 and normals straight
    // up.
    const float slope = radius > 0.0f ? 2.0f * (zTop - z1) / radius : 0.0f;
    const float centre[3] = {0.0f, 0.0f, zTop};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    const uint16_t top = addVertex(mesh, centre, up, u, 0.5f);
    std::vector<uint16_t> rim(count);
    for (size_t i = 0; i < count; ++i) {
        const float r = std::hypot(outline[i][0], outline[i][1]);
        const float p[3] = {outline[i][0], outline[i][1], z1};
        const float n[3] = {r > 0.0f ? outline[i][0] / r * slope : 0.0f, r > 0.0f ? outline[i][1] / r * slope : 0.0f,
                            1.0f};
        // The top has its own rim vertices, apart from the walls' ones, which keeps the edge
        // between them sharp. No face is added at z0, so the prism is open at the back and that
        // end has to be hidden.
        rim[i] = addVertex(mesh, p, n, u, 0.5f);
    }
    for (size_t i = 0; i < count; ++i) {
        addTriangle(mesh, top, rim[i], rim[(i + 1) % count]);
    }
    // Outward normal of the edge from point i to the next (counter-clockwise outline).
    auto edgeNormal = [&](size_t i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % count];
        // The edge turned a quarter clockwise: from (1, 0) to (0, 1) it gives (1, 1), pointing
        // away from the centre. A clockwise outline would turn the walls inwards. The length stays
        // that of the edge, so longer edges weigh more when normals are summed.
        return Point{b[1] - a[1], a[0] - b[0]};
    };
    for (size_t i = 0; i < count; ++i) {
        const size_t next = (i + 1) % count;
        Point na = edgeNormal(i);
        Point nb = na;
        // Each corner takes the sum of the two edges that meet there. The neighbouring wall
        // computes the same sum for that corner, so the shading runs on without a crease although
        // the vertices are not shared.
        if (smooth) {
            const Point before = edgeNormal((i + count - 1) % count);
            const Point after = edgeNormal(next);
            na = {na[0] + before[0], na[1] + before[1]};
            nb = {nb[0] + after[0], nb[1] + after[1]};
        }
        const float a0[3] = {outline[i][0], outline[i][1], z0};
        const float a1[3] = {outline[i][0], outline[i][1], z1};
        const float b0[3] = {outline[next][0], outline[next][1], z0};
        const float b1[3] = {outline[next][0], outline[next][1], z1};
        const float nA[3] = {na[0], na[1], 0.0f};
        const float nB[3] = {nb[0], nb[1], 0.0f};
        const uint16_t va0 = addVertex(mesh, a0, nA, u, 0.5f);
        const uint16_t va1 = addVertex(mesh, a1, nA, u, 0.5f);
        const uint16_t vb0 = addVertex(mesh, b0, nB, u, 0.5f);
        const uint16_t vb1 = addVertex(mesh, b1, nB, u, 0.5f);
        addTriangle(mesh, va0, vb0, vb1);
        addTriangle(mesh, va0, vb1, va1);
    }
}

// Points alternate between the outer and inner radius, the first pointing up.
std::vector<Point> starOutline(int32_t points, float outer, float inner)
{
    std::vector<Point> outline;
    for (int32_t k = 0; k < 2 * points; ++k) {
        // Growing angles give the counter-clockwise order appendPrism needs. A five-pointed star
        // has ten corners 36 degrees apart: the outer one at 90 degrees, an inner one at 126, and
        // so on.
        const float angle = kPi * 0.5f + static_cast<float>(k) * kPi / static_cast<float>(points);
        const float r = (k % 2) == 0 ? outer : inner;
        outline.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return outline;
}

std::vector<Point> roundOutline(int32_t segments, float radius, float wobble)
{
    std::vector<Point> outline;
    for (int32_t k = 0; k < segments; ++k) {
        const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(segments);
        // Both waves fit a whole number of times into a turn, so the last point meets the first
        // without a step. They move the radius by at most 1.6 * wobble, about 0.029 for the wax; a
        // wobble of 0 gives a plain circle.
        const float r = radius + wobble * (std::sin(5.0f * angle) + 0.6f * std::sin(11.0f * angle + 1.0f));
        outline.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return outline;
}

void fill(std::vector<uint8_t>& rgba, int32_t width, int32_t x0, int32_t x1, int32_t height, const uint8_t colour[3])
{
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>(y * width + x) * 4];
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
            p[3] = 255;
        }
    }
}

}  // namespace

ModelWriter::Mesh cordMesh()
{
    ModelWriter::Mesh mesh;
    constexpr int32_t kRing = 40;
    constexpr int32_t kTube = 6;
    constexpr float kRadius = 0.85f;
    constexpr float kThickness = 0.04f;
    const float u = cellU(CellCord);
    // Both loops run one step past the last segment, repeating the first vertices at the seam.
    // That gives rows of kTube + 1 vertices, and the index arithmetic below can use i + 1 and j +
    // 1 without wrapping. It also relies on the mesh being empty at the start.
    for (int32_t i = 0; i <= kRing; ++i) {
        const float alpha = 2.0f * kPi * static_cast<float>(i) / kRing;
        const float out[3] = {std::sin(alpha), 0.0f, std::cos(alpha)};
        for (int32_t j = 0; j <= kTube; ++j) {
            const float beta = 2.0f * kPi * static_cast<float>(j) / kTube;
            const float n[3] = {std::cos(beta) * out[0], std::sin(beta), std::cos(beta) * out[2]};
            const float p[3] = {kRadius * out[0] + kThickness * n[0], kThickness * n[1], kRadius * out[2] + kThickness * n[2]};
            addVertex(mesh, p, n, u, 0.5f);
        }
    }
    for (int32_t i = 0; i < kRing; ++i) {
        for (int32_t j = 0; j < kTube; ++j) {
            const auto a = static_cast<uint16_t>(i * (kTube + 1) + j);
            const auto b = static_cast<uint16_t>((i + 1) * (kTube + 1) + j);
            addTriangle(mesh, a, b, static_cast<uint16_t>(b + 1));
            addTriangle(mesh, a, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1));
        }
    }
    return mesh;
}

ModelWriter::Mesh waxMesh()
{
    ModelWriter::Mesh mesh;
    // The walls start well inside the roll because its surface curves away: with radius 0.8 it has
    // dropped to about z 0.73 at x 0.33, and a disc starting at 0.8 would show a gap at its sides.
    appendPrism(mesh, roundOutline(44, 0.33f, 0.018f), 0.62f, 0.9f, 0.93f, cellU(CellWax), true);
    return mesh;
}

ModelWriter::Mesh emblemMesh(int32_t rarity)
{
    ModelWriter::Mesh mesh;
    // The colour follows the clamped rarity, while the shape falls to the dot for values other
    // than 1 to 3. The prisms start at z 0.88, below the wax rim at 0.9, so no emblem floats above
    // the wax.
    const float u = cellU(CellEmblem + std::clamp(rarity, 0, EmblemCount - 1));
    switch (rarity) {
        case 1:
            appendPrism(mesh, starOutline(4, 0.2f, 0.08f), 0.88f, 0.96f, 0.96f, u, false);
            break;
        case 2:
            appendPrism(mesh, starOutline(5, 0.21f, 0.09f), 0.88f, 0.96f, 0.96f, u, false);
            break;
        case 3:
            appendPrism(mesh, starOutline(8, 0.22f, 0.13f), 0.88f, 0.97f, 0.97f, u, false);
            break;
        default:
            appendPrism(mesh, roundOutline(20, 0.12f, 0.0f), 0.88f, 0.95f, 0.96f, u, true);
            break;
    }
    return mesh;
}

ModelWriter::Mesh tableMesh()
{
    ModelWriter::Mesh mesh;
    constexpr float kHalfWidth = 40.0f;
    constexpr float kHalfHeight = 30.0f;
    constexpr float kDepth = -1.0f;
    constexpr float kTile = 10.0f;  // units a repeat of the planks covers
    const float up[3] = {0.0f, 0.0f, 1.0f};
    uint16_t corners[4];
    for (int k = 0; k < 4; ++k) {
        const float x = (k == 1 || k == 2) ? kHalfWidth : -kHalfWidth;
        const float y = k >= 2 ? kHalfHeight : -kHalfHeight;
        const float p[3] = {x, y, kDepth};
        // UVs run from -4 to 4 across and -3 to 3 up, so the planks repeat 8 by 6 times and the
        // texture has to be sampled with wrapping.
        corners[k] = addVertex(mesh, p, up, x / kTile, y / kTile);
    }
    addTriangle(mesh, corners[0], corners[1], corners[2]);
    addTriangle(mesh, corners[0], corners[2], corners[3]);
    return mesh;
}

ModelWriter::Mesh chipMesh()
{
    ModelWriter::Mesh mesh;
    const float front[3] = {0.0f, 0.0f, 1.0f};
    uint16_t corners[4];
    for (int k = 0; k < 4; ++k) {
        const float u = (k == 1 || k == 2) ? 1.0f : 0.0f;
        const float v = k >= 2 ? 1.0f : 0.0f;
        const float p[3] = {u - 0.5f, v - 0.5f, 0.0f};
        corners[k] = addVertex(mesh, p, front, u, v);
    }
    addTriangle(mesh, corners[0], corners[1], corners[2]);
    addTriangle(mesh, corners[0], corners[2], corners[3]);
    return mesh;
}

std::vector<uint8_t> paintPalette()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(PaletteWidth * PaletteHeight) * 4);
    // The row order must match the cell constants: an emblem of rarity 2 reads cell CellEmblem + 2
    // = 4, the fifth row.
    const uint8_t colours[CellCount][3] = {
        {170, 32, 28},    // wax
        {205, 165, 90},   // cord
        {191, 223, 255},  // common
        {250, 177, 120},  // rare
        {199, 112, 227},  // epic
        {202, 255, 155},  // legendary
        {110, 20, 18},    // unused
        {110, 20, 18},    // unused
    };
    constexpr int32_t kCell = PaletteWidth / CellCount;
    for (int32_t cell = 0; cell < CellCount; ++cell) {
        fill(rgba, PaletteWidth, cell * kCell, (cell + 1) * kCell, PaletteHeight, colours[cell]);
    }
    return rgba;
}

std::vector<uint8_t> paintTable()
{
    constexpr int32_t kPlank = TableSide / 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(TableSide * TableSide) * 4);
    const float tones[4] = {1.0f, 0.88f, 1.08f, 0.94f};
    for (int32_t y = 0; y < TableSide; ++y) {
        const int32_t plank = y / kPlank;
        const int32_t within = y % kPlank;
        for (int32_t x = 0; x < TableSide; ++x) {
            // Whole cycles over the tile in x, so the planks repeat seamlessly.
            const float fx = 2.0f * kPi * static_cast<float>(x) / TableSide;
            // Three and a half grain waves cross each plank, bent along x by the inner sines;
            // adding the plank number shifts the bends so that neighbouring planks differ.
            const float grain = std::sin(7.0f * static_cast<float>(within) / kPlank * kPi +
                                         1.5f * std::sin(2.0f * fx + static_cast<float>(plank)) +
                                         0.5f * std::sin(5.0f * fx));
            float shade = tones[plank] * (0.92f + 0.08f * grain);
            // Darkens the first and last row of each plank, so two dark rows meet at a joint. Rows
            // 127 and 0 form such a joint too, which hides the repeat in y.
            if (within == 0 || within == kPlank - 1) {
                shade *= 0.55f;  // the gap between planks
            }
            uint8_t* p = &rgba[static_cast<size_t>(y * TableSide + x) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(78.0f * shade, 0.0f, 255.0f));
            p[1] = static_cast<uint8_t>(std::clamp(52.0f * shade, 0.0f, 255.0f));
            p[2] = static_cast<uint8_t>(std::clamp(36.0f * shade, 0.0f, 255.0f));
            p[3] = 255;
        }
    }
    return rgba;
}

std::vector<uint8_t> modelFile(const std::string& name, const ModelWriter::Mesh& mesh)
{
    ModelWriter writer;
    writer.version(1);
    writer.ident("", name);
    writer.info(0, 0, 0);
    writer.mesh(ModelReader::TAG_MESH, mesh);
    return writer.bytes();
}

std::vector<OutputFile> buildAll(std::string& error)
{
    std::vector<OutputFile> files;
    files.push_back({"Story_Seal_00.res", modelFile("Story_Seal_00", cordMesh())});
    files.push_back({"Story_Seal_01.res", modelFile("Story_Seal_01", waxMesh())});
    for (int32_t rarity = 0; rarity < EmblemCount; ++rarity) {
        // Emblems follow the cord and the wax, so rarity 0 is number 02 and rarity 3 number 05.
        // The single written zero keeps two digits only up to rarity 7.
        const std::string name = "Story_Seal_0" + std::to_string(rarity + 2);
        files.push_back({name + ".res", modelFile(name, emblemMesh(rarity))});
    }
    files.push_back({"Story_Back.res", modelFile("Story Back", tableMesh())});
    files.push_back({"seal_chip.res", modelFile("seal_chip", chipMesh())});
    const std::vector<uint8_t> palette = paintPalette();
    const std::vector<uint8_t> table = paintTable();
    files.push_back({"scroll.png", writeImageResource(palette.data(), PaletteWidth, PaletteHeight, 0, false, error)});
    files.push_back({"table.png", writeImageResource(table.data(), TableSide, TableSide, 0, true, error)});
    // One file without bytes drops the whole list, so a caller cannot install a partial scene.
    // Only the two image writes are handed error to fill.
    for (const OutputFile& file : files) {
        if (file.bytes.empty()) {
            return {};
        }
    }
    return files;
}

}  // namespace storyscene
}  // namespace kv
