/*
 * Builds a binary model resource block by block in m_bytes, through the block methods or from a
 * JSON source with fromJson. Numbers are written little-endian, and a block starts with its tag.
 * Geometry travels in a Mesh of parallel arrays, which the append methods grow by whole shapes and
 * mesh interleaves per vertex, putting defaults in place of an optional array whose length does
 * not match. The JSON path writes version, identity, info, outlines, the plain meshes, and last
 * the skin directly followed by its bones. It hands over the bytes once everything has succeeded,
 * so a failure leaves the caller's buffer alone.
 */
#include "tools/lib/ModelWriter.h"

#include <cmath>

#include "foundation/models/ModelReader.h"

#include <json/json.h>

#include <array>
#include <cstring>

namespace kv {

void ModelWriter::u8(uint8_t value)
{
    m_bytes.push_back(value);
}

void ModelWriter::u16(uint16_t value)
{
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void ModelWriter::u32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        m_bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void ModelWriter::tag(uint32_t tag)
{
    // Stored as a little-endian number: 'MESH' becomes "HSEM".
    u32(tag);
}

void ModelWriter::f32(float value)
{
    // The bit pattern is copied, not the value converted: 1.0f goes out as the bytes 00 00 80 3F.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    u32(bits);
}

void ModelWriter::version(uint32_t version)
{
    tag(ModelReader::TAG_VERS);
    u32(version);
}

void ModelWriter::ident(const std::string& first, const std::string& name)
{
    tag(ModelReader::TAG_IDNT);
    // Each text is its byte length followed by the bytes, without a terminator; an empty one is
    // just a zero length.
    for (const std::string* text : {&first, &name}) {
        u32(static_cast<uint32_t>(text->size()));
        m_bytes.insert(m_bytes.end(), text->begin(), text->end());
    }
}

void ModelWriter::info(uint32_t a, uint32_t b, uint32_t c)
{
    tag(ModelReader::TAG_INFO);
    u32(a);
    u32(b);
    u32(c);
}

void ModelWriter::outlines(int list, const std::vector<Outline>& outlines)
{
    // List 0 goes under one tag and any other number under the second.
    tag(list == 0 ? ModelReader::TAG_COLS : ModelReader::TAG_COLX);
    u32(static_cast<uint32_t>(outlines.size()));
    for (const Outline& outline : outlines) {
        u16(outline.kind);
        m_bytes.insert(m_bytes.end(), outline.flags, outline.flags + 8);
        u32(outline.value);
        // Counts pairs, not floats, in 16 bits, so an outline holds at most 65535 points. The loop
        // below drops an odd last value to match: five floats give a count of 2 and two pairs.
        u16(static_cast<uint16_t>(outline.xy.size() / 2));
        for (size_t i = 0; i + 1 < outline.xy.size(); i += 2) {
            f32(outline.xy[i]);
            f32(outline.xy[i + 1]);
        }
    }
}

void ModelWriter::mesh(uint32_t meshTag, const Mesh& mesh)
{
    tag(meshTag);
    const uint32_t vertexCount = static_cast<uint32_t>(mesh.positions.size() / 3);
    float boxMin[3] = {mesh.boxMin[0], mesh.boxMin[1], mesh.boxMin[2]};
    float boxMax[3] = {mesh.boxMax[0], mesh.boxMax[1], mesh.boxMax[2]};
    // Without a given box, one is measured from the positions. It starts at the first vertex
    // rather than at zero, or a mesh spanning 5 to 7 would get a box from 0 to 7. A mesh without
    // vertices gets a box of zeros.
    if (!mesh.hasBox) {
        for (int k = 0; k < 3; ++k) {
            boxMin[k] = vertexCount > 0 ? mesh.positions[k] : 0.0f;
            boxMax[k] = boxMin[k];
            for (uint32_t v = 0; v < vertexCount; ++v) {
                const float p = mesh.positions[v * 3 + k];
                boxMin[k] = p < boxMin[k] ? p : boxMin[k];
                boxMax[k] = p > boxMax[k] ? p : boxMax[k];
            }
        }
    }
    // The index and vertex blocks below carry no counts of their own, so the two numbers in this
    // head must match what follows.
    tag(ModelReader::TAG_HEAD);
    u32(vertexCount);
    u32(static_cast<uint32_t>(mesh.indices.size()));
    for (float v : boxMin) {
        f32(v);
    }
    for (float v : boxMax) {
        f32(v);
    }
    tag(ModelReader::TAG_INDX);
    for (uint16_t index : mesh.indices) {
        u16(index);
    }
    tag(ModelReader::TAG_PNTC);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        for (int k = 0; k < 3; ++k) {
            f32(mesh.positions[v * 3 + k]);
        }
        // Collision vertices are a position alone, 12 bytes. Other meshes add texture coordinates,
        // normal and colour for 36 bytes, and skinned ones four more floats for 52.
        if (meshTag == ModelReader::TAG_COLM) {
            continue;
        }
        // An optional array counts as present when its length fits the vertex count exactly. One
        // missing entry therefore turns the whole array off rather than shifting values onto the
        // wrong vertices.
        const bool lit = mesh.normals.size() == mesh.positions.size();
        const bool mapped = mesh.uvs.size() == static_cast<size_t>(vertexCount) * 2;
        f32(mapped ? mesh.uvs[v * 2] : 0.0f);
        f32(mapped ? mesh.uvs[v * 2 + 1] : 0.0f);
        for (int k = 0; k < 3; ++k) {
            // The default normal is (0, 0, 1).
            f32(lit ? mesh.normals[v * 3 + k] : (k == 2 ? 1.0f : 0.0f));
        }
        if (meshTag == ModelReader::TAG_SKIN) {
            const bool weighted = mesh.weights.size() == static_cast<size_t>(vertexCount) * 4;
            for (int k = 0; k < 4; ++k) {
                // The four floats are weight, bone, weight, bone, as bendWeights fills them. The
                // default puts the full weight on bone 0.
                f32(weighted ? mesh.weights[v * 4 + k] : (k == 0 ? 1.0f : 0.0f));
            }
        }
        // Vertices without colours become 0xFFFFFFFF, every channel at its maximum.
        u32(mesh.colours.size() == vertexCount ? mesh.colours[v] : 0xFFFFFFFFu);
    }
    u32(0); // ends the block
}

void ModelWriter::bones(const Bone& root)
{
    tag(ModelReader::TAG_BONE);
    // Depth first with an explicit stack, children in order.
    std::vector<const Bone*> pending{&root};
    // The stack holds pointers into the caller's tree, which must not change during the walk.
    while (!pending.empty()) {
        const Bone* bone = pending.back();
        pending.pop_back();
        u8(bone->index);
        for (float v : bone->position) {
            f32(v);
        }
        for (float v : bone->rotation) {
            f32(v);
        }
        // The child count is what tells the tree's shape, as no end marker or parent index is
        // written.
        u8(static_cast<uint8_t>(bone->children.size()));
        // Pushed in reverse so that the first child is popped first. A root with children A and B,
        // where A has child C, comes out as root, A, C, B.
        for (auto it = bone->children.rbegin(); it != bone->children.rend(); ++it) {
            pending.push_back(&*it);
        }
    }
}

ModelWriter::Mesh ModelWriter::boxMesh(const float boxMin[3], const float boxMax[3])
{
    Mesh mesh;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the corner number choose between minimum and maximum: corner 5 is binary
        // 101, so it has the maximum x, minimum y and maximum z. The index list below depends on
        // this numbering.
        mesh.positions.push_back((corner & 1) ? boxMax[0] : boxMin[0]);
        mesh.positions.push_back((corner & 2) ? boxMax[1] : boxMin[1]);
        mesh.positions.push_back((corner & 4) ? boxMax[2] : boxMin[2]);
    }
    // Two triangles per face, corners numbered by their max bits (x 1, y 2, z 4).
    mesh.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    // The eight corners are shared between faces and have no normals or texture coordinates, so
    // mesh writes its defaults for them.
    return mesh;
}

void ModelWriter::bendWeights(Mesh& mesh, size_t first, uint8_t lower, uint8_t upper, const float bend[2])
{
    const size_t count = mesh.positions.size() / 3;
    // Grows the array to cover every vertex, filling with zeros. Vertices before first keep the
    // weights they had, so parts can be weighted one after another.
    mesh.weights.resize(count * 4, 0.0f);
    for (size_t v = first; v < count; ++v) {
        const float y = mesh.positions[v * 3 + 1];
        // The upper bone's share rises linearly over the bend range: with bend 1 to 3, a vertex at
        // y 1.5 gets 0.25 on the upper bone and 0.75 on the lower. Equal ends never reach the
        // division, as a vertex is then either at or below the first or above the second.
        float t = y <= bend[0] ? 0.0f : (y >= bend[1] ? 1.0f : (y - bend[0]) / (bend[1] - bend[0]));
        mesh.weights[v * 4] = 1.0f - t;
        // Bone indices are stored as floats because they share the array with the weights.
        mesh.weights[v * 4 + 1] = static_cast<float>(lower);
        mesh.weights[v * 4 + 2] = t;
        mesh.weights[v * 4 + 3] = static_cast<float>(upper);
    }
}

namespace {

bool modelRoom(const ModelWriter::Mesh& mesh, size_t vertices)
{
    // Keeps indices within 16 bits: with at most 65535 vertices the highest index is 65534. Append
    // methods ask before adding anything, so a refused shape leaves the mesh unchanged.
    return mesh.positions.size() / 3 + vertices <= 65535;
}

void modelVertex(ModelWriter::Mesh& mesh, const float p[3], const float n[3], const ModelWriter::Look& look)
{
    // Extends the four arrays together. Adding a vertex to one of them alone would make its length
    // disagree, and mesh would then replace the other data with defaults.
    mesh.positions.insert(mesh.positions.end(), p, p + 3);
    mesh.normals.insert(mesh.normals.end(), n, n + 3);
    mesh.uvs.insert(mesh.uvs.end(), look.uv, look.uv + 2);
    mesh.colours.push_back(look.colour);
}

} // namespace

bool ModelWriter::appendBox(Mesh& mesh, const float boxMin[3], const float boxMax[3], const Look& look)
{
    // Six faces with four vertices each; corners are not shared, since each face needs its own
    // normal.
    if (!modelRoom(mesh, 24)) {
        return false;
    }
    // Per face: its axis, its side, and the two axes it spans (counter-clockwise seen from outside).
    static const int kFaces[6][4] = {{0, 1, 1, 2}, {0, 0, 2, 1}, {1, 1, 2, 0}, {1, 0, 0, 2}, {2, 1, 0, 1}, {2, 0, 1, 0}};
    // The order of the two spanned axes sets the winding: the first face spans y then z, whose
    // cross product points to +x, while the second swaps them to face -x.
    for (const auto& face : kFaces) {
        const int axis = face[0];
        const bool high = face[1] != 0;
        const int a = face[2];
        const int b = face[3];
        float n[3] = {0.0f, 0.0f, 0.0f};
        n[axis] = high ? 1.0f : -1.0f;
        // Taken before the face's vertices are added, as its indices count from here.
        const uint16_t first = static_cast<uint16_t>(mesh.positions.size() / 3);
        const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            float p[3];
            p[axis] = high ? boxMax[axis] : boxMin[axis];
            p[a] = c[0] ? boxMax[a] : boxMin[a];
            p[b] = c[1] ? boxMax[b] : boxMin[b];
            // A copy for each corner, so texture coordinates worked out here do not carry over to
            // the next.
            ModelWriter::Look corner = look;
            if (look.faceUv) {
                // Seen from outside, upright: across runs to the viewer's right, up along y
                // (along z on the top and bottom faces).
                const auto along = [&](int k) {
                    const float size = boxMax[k] - boxMin[k];
                    // A box flat along this axis has no extent to divide by, so its corners count
                    // as 0.
                    return size != 0.0f ? (p[k] - boxMin[k]) / size : 0.0f;
                };
                // The direction flips on opposite faces so that the image is not mirrored. On the
                // +x face a viewer's right is -z, so the corner at maximum z gets 0 and the one at
                // minimum z gets 1.
                const float across = axis == 0 ? (high ? 1.0f - along(2) : along(2))
                                                : (axis == 2 ? (high ? along(0) : 1.0f - along(0)) : along(0));
                const float up = axis == 1 ? (high ? 1.0f - along(2) : along(2)) : along(1);
                // Maps 0..1 onto the rectangle: with u0 0.5 and u1 1.0, the left edge gets 0.5 and
                // the right edge 1.0.
                corner.uv[0] = look.faceRect[0] + across * (look.faceRect[2] - look.faceRect[0]);
                corner.uv[1] = look.faceRect[1] + up * (look.faceRect[3] - look.faceRect[1]);
            }
            modelVertex(mesh, p, n, corner);
        }
        // Splits the quad along its 0-2 diagonal, keeping the winding. A face starting at vertex
        // 24 gives 24, 25, 26 and 26, 27, 24.
        for (uint16_t k : {0, 1, 2, 2, 3, 0}) {
            mesh.indices.push_back(static_cast<uint16_t>(first + k));
        }
    }
    return true;
}

bool ModelWriter::appendCylinder(Mesh& mesh, const float base[3], float radius, float height, const Look& look)
{
    constexpr int kSides = 8;
    // 34 vertices: two for each of the 8 sides, plus a centre and a ring of 8 for each cap.
    if (!modelRoom(mesh, kSides * 4 + 2)) {
        return false;
    }
    const float step = 6.2831853f / kSides;
    const uint16_t first = static_cast<uint16_t>(mesh.positions.size() / 3);
    for (int i = 0; i < kSides; ++i) {
        for (int end = 0; end < 2; ++end) {
            const float angle = step * static_cast<float>(i);
            // The sine is negated on z so that rising angles run counter-clockwise seen from
            // above, which the index orders below rely on.
            const float n[3] = {std::cos(angle), 0.0f, -std::sin(angle)};
            // Bottom and top vertices alternate, so side i has its bottom at 2i and its top at 2i
            // + 1.
            const float p[3] = {base[0] + radius * n[0], base[1] + (end ? height : 0.0f), base[2] + radius * n[2]};
            modelVertex(mesh, p, n, look);
        }
    }
    for (int i = 0; i < kSides; ++i) {
        const uint16_t a = static_cast<uint16_t>(first + 2 * i);
        // The modulo closes the ring: side 7 joins vertices 14 and 15 to 0 and 1.
        const uint16_t b = static_cast<uint16_t>(first + 2 * ((i + 1) % kSides));
        for (uint16_t k : {a, b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1), a}) {
            mesh.indices.push_back(k);
        }
    }
    // Caps: a centre and a ring each, facing down and up.
    for (int end = 0; end < 2; ++end) {
        // Caps have vertices of their own because their normals point straight up or down, while
        // the side's point outwards.
        const float n[3] = {0.0f, end ? 1.0f : -1.0f, 0.0f};
        const float y = base[1] + (end ? height : 0.0f);
        const uint16_t centre = static_cast<uint16_t>(mesh.positions.size() / 3);
        const float c[3] = {base[0], y, base[2]};
        modelVertex(mesh, c, n, look);
        for (int i = 0; i < kSides; ++i) {
            const float angle = step * static_cast<float>(i);
            const float p[3] = {base[0] + radius * std::cos(angle), y, base[2] - radius * std::sin(angle)};
            modelVertex(mesh, p, n, look);
        }
        for (int i = 0; i < kSides; ++i) {
            const uint16_t a = static_cast<uint16_t>(centre + 1 + i);
            const uint16_t b = static_cast<uint16_t>(centre + 1 + (i + 1) % kSides);
            mesh.indices.push_back(centre);
            // The bottom cap swaps the ring vertices, so that both caps wind counter-clockwise
            // when seen from outside.
            mesh.indices.push_back(end ? a : b);
            mesh.indices.push_back(end ? b : a);
        }
    }
    return true;
}

bool ModelWriter::appendSphere(Mesh& mesh, const float centre[3], float radius, const Look& look)
{
    constexpr int kBands = 4;
    constexpr int kSegments = 8;
    // Five rings of nine vertices, 45 in all.
    if (!modelRoom(mesh, (kBands + 1) * (kSegments + 1))) {
        return false;
    }
    const uint16_t first = static_cast<uint16_t>(mesh.positions.size() / 3);
    for (int band = 0; band <= kBands; ++band) {
        // Runs from 0 at the top pole to half a turn at the bottom one, so the first and last
        // rings collapse to single points, repeated for each segment.
        const float polar = 3.14159265f * static_cast<float>(band) / kBands;
        // The ninth vertex of a ring repeats the position of the first, so the faces below can use
        // seg + 1 without wrapping.
        for (int seg = 0; seg <= kSegments; ++seg) {
            const float azimuth = 6.2831853f * static_cast<float>(seg) / kSegments;
            const float n[3] = {std::sin(polar) * std::cos(azimuth), std::cos(polar), -std::sin(polar) * std::sin(azimuth)};
            const float p[3] = {centre[0] + radius * n[0], centre[1] + radius * n[1], centre[2] + radius * n[2]};
            modelVertex(mesh, p, n, look);
        }
    }
    for (int band = 0; band < kBands; ++band) {
        for (int seg = 0; seg < kSegments; ++seg) {
            // Rings are nine vertices apart: band 1, segment 2 has its upper vertex at first + 11
            // and the one below it at first + 20.
            const uint16_t a = static_cast<uint16_t>(first + band * (kSegments + 1) + seg);
            const uint16_t b = static_cast<uint16_t>(a + kSegments + 1);
            // At the top pole a and a + 1 coincide, so this triangle would have no area. The other
            // one is left out in the last band for the same reason, which leaves 48 triangles.
            if (band > 0) {
                for (uint16_t k : {a, b, static_cast<uint16_t>(a + 1)}) {
                    mesh.indices.push_back(k);
                }
            }
            if (band < kBands - 1) {
                for (uint16_t k : {static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)}) {
                    mesh.indices.push_back(k);
                }
            }
        }
    }
    return true;
}

bool ModelWriter::appendCapsule(Mesh& mesh, const float base[3], float radius, float height, const Look& look)
{
    constexpr int kRings = 6;
    constexpr int kSegments = 8;
    // Six rings of nine vertices, 54 in all.
    if (!modelRoom(mesh, kRings * (kSegments + 1))) {
        return false;
    }
    // Two hemispheres of two bands each around the straight part (flat when
    // the height does not pass the diameter).
    const float straight = height > 2.0f * radius ? height - 2.0f * radius : 0.0f;
    // Centre of the lower hemisphere. The height includes both hemispheres: with radius 1 and
    // height 5 the centres lie 1 and 4 above the base, and the tip reaches 5.
    const float bottom = base[1] + radius;
    const float top = bottom + straight;
    const float quarter = 1.5707963f;
    // The quarter turn appears twice, once around each centre, and the band between these two
    // rings is the straight wall. Both tables must keep the same ring order.
    const float polar[kRings] = {0.0f, 0.5f * quarter, quarter, quarter, 1.5f * quarter, 2.0f * quarter};
    const float centreY[kRings] = {top, top, top, bottom, bottom, bottom};
    const uint16_t first = static_cast<uint16_t>(mesh.positions.size() / 3);
    for (int ring = 0; ring < kRings; ++ring) {
        for (int seg = 0; seg <= kSegments; ++seg) {
            const float azimuth = 6.2831853f * static_cast<float>(seg) / kSegments;
            const float n[3] = {std::sin(polar[ring]) * std::cos(azimuth), std::cos(polar[ring]),
                                -std::sin(polar[ring]) * std::sin(azimuth)};
            const float p[3] = {base[0] + radius * n[0], centreY[ring] + radius * n[1], base[2] + radius * n[2]};
            modelVertex(mesh, p, n, look);
        }
    }
    for (int band = 0; band < kRings - 1; ++band) {
        for (int seg = 0; seg < kSegments; ++seg) {
            const uint16_t a = static_cast<uint16_t>(first + band * (kSegments + 1) + seg);
            const uint16_t b = static_cast<uint16_t>(a + kSegments + 1);
            // Rings 0 and 5 are poles, so the first and last bands leave out their collapsed
            // triangle, as in appendSphere.
            if (band > 0) {
                for (uint16_t k : {a, b, static_cast<uint16_t>(a + 1)}) {
                    mesh.indices.push_back(k);
                }
            }
            if (band < kRings - 2) {
                for (uint16_t k : {static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)}) {
                    mesh.indices.push_back(k);
                }
            }
        }
    }
    return true;
}

namespace {

bool readFloats(const Json::Value& array, size_t count, float* out)
{
    // A missing array fails here, so callers ask isMember first where a value is optional. On
    // failure out may already hold some of the numbers.
    if (!array.isArray() || array.size() != count) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        if (!array[i].isNumeric()) {
            return false;
        }
        out[i] = array[i].asFloat();
    }
    return true;
}

bool readOutlineList(const Json::Value& list, std::vector<ModelWriter::Outline>& out, std::string& error)
{
    // No list is not an error; it leaves out empty, and fromJson then writes no block for it.
    if (list.isNull()) {
        return true;
    }
    if (!list.isArray()) {
        error = "outline lists are arrays";
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& source = list[i];
        ModelWriter::Outline outline;
        if (!source.isObject()) {
            error = "outline " + std::to_string(i) + " is not an object";
            return false;
        }
        if (source.isMember("circle")) {
            // {"circle": [x, y, radius]}
            float circle[3];
            if (!readFloats(source["circle"], 3, circle)) {
                error = "outline " + std::to_string(i) + ": circle is [x, y, radius]";
                return false;
            }
            outline.kind = 1;
            // A circle is stored as two pairs, (x, y) and (radius, 0), so it fits the same layout
            // as a point list and is told apart by its kind.
            outline.xy = {circle[0], circle[1], circle[2], 0.0f};
        } else {
            const Json::Value& points = source["points"];
            // The upper limit is the largest point count outlines can write in 16 bits.
            if (!points.isArray() || points.size() == 0 || points.size() > 65535) {
                error = "outline " + std::to_string(i) + " needs points [[x, y], ...] or circle";
                return false;
            }
            outline.kind = static_cast<uint16_t>(source.get("kind", 0).asUInt());
            for (Json::ArrayIndex p = 0; p < points.size(); ++p) {
                float xy[2];
                if (!readFloats(points[p], 2, xy)) {
                    error = "outline " + std::to_string(i) + ": points are [x, y]";
                    return false;
                }
                outline.xy.push_back(xy[0]);
                outline.xy.push_back(xy[1]);
            }
        }
        const Json::Value& flags = source["flags"];
        // Takes up to eight flags and ignores further ones; those not given keep the Outline's
        // defaults.
        if (flags.isArray()) {
            for (Json::ArrayIndex f = 0; f < flags.size() && f < 8; ++f) {
                outline.flags[f] = static_cast<uint8_t>(flags[f].asUInt());
            }
        }
        outline.value = source.get("value", 0).asUInt();
        out.push_back(std::move(outline));
    }
    return true;
}

// How a skinned mesh spreads its vertices over two bones (see bendWeights).
struct ModelBend {
    // The default range puts vertices at or below y 0 fully on the lower bone and those above it
    // fully on the upper one.
    float range[2] = {0.0f, 0.0f};
    // Starts at 1 because parts that name no bones use the pair 0 and 1.
    uint8_t highestBone = 1;
};

// [lower, upper] bone indices, each 0..15.
bool readBonePair(const Json::Value& pair, uint8_t out[2])
{
    if (!pair.isArray() || pair.size() != 2) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < 2; ++i) {
        // The type test comes first because asUInt throws for a negative or fractional number.
        if (!pair[i].isUInt() || pair[i].asUInt() >= 16) {
            return false;
        }
        out[i] = static_cast<uint8_t>(pair[i].asUInt());
    }
    return true;
}

// "parts": [{"box": [6 floats] | "cylinder": [x, y, z, radius, height] |
// "capsule": [x, y, z, radius, height] | "sphere": [x, y, z, radius], "uv": [u, v], "colour": [r, g, b, a]}, ...];
// a box with "faceUv": [u0, v0, u1, v1] maps that texture rectangle onto each face.
// in a skinned mesh each part may name its bones: "bones": [lower, upper].
bool readParts(const Json::Value& parts, ModelWriter::Mesh& mesh, std::string& error, ModelBend* bend = nullptr)
{
    if (!parts.isArray()) {
        error = "parts is a list";
        return false;
    }
    for (Json::ArrayIndex i = 0; i < parts.size(); ++i) {
        const Json::Value& part = parts[i];
        const std::string where = "part " + std::to_string(i) + ": ";
        ModelWriter::Look look;
        // Checks presence first, so an absent entry keeps the Look's default while a malformed one
        // is an error.
        if (part.isMember("uv") && !readFloats(part["uv"], 2, look.uv)) {
            error = where + "uv is [u, v]";
            return false;
        }
        if (part.isMember("colour")) {
            float c[4];
            if (!readFloats(part["colour"], 4, c)) {
                error = where + "colour is [r, g, b, a] (0-255)";
                return false;
            }
            // Cleared because the channels are merged in with OR, and bits of the default colour
            // would show through.
            look.colour = 0;
            for (int k = 0; k < 4; ++k) {
                // Clamped before the cast so that no channel spills into the next. The first
                // channel lands in the low byte: [255, 128, 0, 255] becomes 0xFF0080FF.
                const float v = c[k] < 0.0f ? 0.0f : (c[k] > 255.0f ? 255.0f : c[k]);
                look.colour |= static_cast<uint32_t>(v) << (8 * k);
            }
        }
        if (part.isMember("faceUv")) {
            if (!readFloats(part["faceUv"], 4, look.faceRect)) {
                error = where + "faceUv is [u0, v0, u1, v1]";
                return false;
            }
            look.faceUv = true;
        }
        uint8_t bones[2] = {0, 1};
        // A null bend means the mesh is not skinned, where naming bones is an error rather than
        // ignored.
        if (part.isMember("bones") && (!bend || !readBonePair(part["bones"], bones))) {
            error = where + (bend ? "bones is [lower, upper], each 0..15" : "only skinned parts name bones");
            return false;
        }
        // Remembers where this part starts, so that bendWeights leaves the parts before it alone.
        const size_t first = mesh.positions.size() / 3;
        float v[6];
        bool fits = false;
        // The first shape that reads correctly is used, tried as box, cylinder, sphere, capsule.
        // One with the wrong number of values falls through, usually to the general error at the
        // end.
        if (part.isMember("box") && readFloats(part["box"], 6, v)) {
            fits = ModelWriter::appendBox(mesh, v, v + 3, look);
        } else if (part.isMember("cylinder") && readFloats(part["cylinder"], 5, v)) {
            fits = ModelWriter::appendCylinder(mesh, v, v[3], v[4], look);
        } else if (part.isMember("sphere") && readFloats(part["sphere"], 4, v)) {
            fits = ModelWriter::appendSphere(mesh, v, v[3], look);
        } else if (part.isMember("capsule") && readFloats(part["capsule"], 5, v)) {
            // With radius 1 the height must be at least 2, as the two hemispheres alone take that
            // much. This is stricter than appendCapsule, which would draw them without a straight
            // part.
            if (!(v[3] > 0.0f && v[4] >= 2.0f * v[3])) {
                error = where + "a capsule's height is at least its diameter";
                return false;
            }
            fits = ModelWriter::appendCapsule(mesh, v, v[3], v[4], look);
        } else {
            error = where +
                    "a part is a box [6], a cylinder or capsule [x, y, z, radius, height] or a sphere [x, y, z, radius]";
            return false;
        }
        if (!fits) {
            error = where + "more than 65535 vertices";
            return false;
        }
        if (bend) {
            ModelWriter::bendWeights(mesh, first, bones[0], bones[1], bend->range);
            for (uint8_t bone : bones) {
                // Tells readSkin how many bones the skeleton needs once the parts are read.
                bend->highestBone = bone > bend->highestBone ? bone : bend->highestBone;
            }
        }
    }
    return true;
}

// The bone below parent index `of`, with every bone whose parent it is.
ModelWriter::Bone treeBone(const std::vector<int>& parents, const std::vector<std::array<float, 3>>& joints, size_t of)
{
    ModelWriter::Bone bone;
    bone.index = static_cast<uint8_t>(of);
    std::memcpy(bone.position, joints[of].data(), sizeof bone.position);
    // Collects children by scanning the whole parent list, so they come in index order: parents
    // -1, 0, 0, 1 give a root with bones 1 and 2, and bone 3 below 1. The recursion ends because
    // readBoneTree lets a bone name just a lower one as its parent.
    for (size_t i = 0; i < parents.size(); ++i) {
        if (parents[i] == static_cast<int>(of)) {
            bone.children.push_back(treeBone(parents, joints, i));
        }
    }
    return bone;
}

// "tree": [{"parent": p, "joint": [x, y, z]}, ...]: bone i's parent (bone 0
// is the root and names none; every other names a lower bone, so the tree
// has no loop) and its pivot in model space; it covers every bone a part
// names.
bool readBoneTree(const Json::Value& tree, uint8_t highestBone, ModelWriter::Bone& root, std::string& error)
{
    // The size must exceed the highest bone used: a part naming bone 5 needs at least six entries.
    if (!tree.isArray() || tree.empty() || tree.size() > 16 || tree.size() <= highestBone) {
        error = "tree lists 1..16 bones, every bone a part names among them";
        return false;
    }
    std::vector<int> parents(tree.size(), -1);
    std::vector<std::array<float, 3>> joints(tree.size(), std::array<float, 3>{0.0f, 0.0f, 0.0f});
    for (Json::ArrayIndex i = 0; i < tree.size(); ++i) {
        const Json::Value& bone = tree[i];
        const std::string where = "tree bone " + std::to_string(i) + ": ";
        if (!bone.isObject()) {
            error = where + "a bone is {\"parent\": p, \"joint\": [x, y, z]}";
            return false;
        }
        if (i > 0) {
            // Covers a missing parent too, since null is not an unsigned number. As parents have
            // lower numbers, following them from any bone leads to bone 0, so none is left out of
            // the tree.
            if (!bone["parent"].isUInt() || bone["parent"].asUInt() >= i) {
                error = where + "parent is a lower bone";
                return false;
            }
            parents[i] = static_cast<int>(bone["parent"].asUInt());
        } else if (bone.isMember("parent")) {
            error = where + "the root has no parent";
            return false;
        }
        // A bone without a joint keeps its pivot at the origin.
        if (bone.isMember("joint") && !readFloats(bone["joint"], 3, joints[i].data())) {
            error = where + "joint is [x, y, z]";
            return false;
        }
    }
    root = treeBone(parents, joints, 0);
    return true;
}

// "skin": {"parts": [...], "bend": [y0, y1], "joint": [x, y, z]}: the
// parts' vertices on two bones each; the bone tree is bone 0 at the origin
// with bones 1.. up to the highest one named chained below it, the first at
// the joint; or, with "tree", the bones as it lists them.
bool readSkin(const Json::Value& source, ModelWriter::Mesh& mesh, ModelWriter::Bone& root, std::string& error)
{
    ModelBend bend;
    if (!source.isObject() || !source.isMember("parts")) {
        error = "a skin is {\"parts\": [...], \"bend\": [y0, y1], \"joint\": [x, y, z]}";
        return false;
    }
    // The order is required because bendWeights treats the first value as the lower end of its
    // ramp.
    if (source.isMember("bend") && (!readFloats(source["bend"], 2, bend.range) || !(bend.range[0] <= bend.range[1]))) {
        error = "bend is [y0, y1] with y0 <= y1";
        return false;
    }
    float joint[3] = {0.0f, 0.0f, 0.0f};
    if (source.isMember("joint") && !readFloats(source["joint"], 3, joint)) {
        error = "joint is [x, y, z]";
        return false;
    }
    // Must run before the skeleton is built, since reading the parts is what finds the highest
    // bone.
    if (!readParts(source["parts"], mesh, error, &bend)) {
        return false;
    }
    if (source.isMember("tree")) {
        // With a tree given, the chain and the skin's own joint are not used.
        return readBoneTree(source["tree"], bend.highestBone, root, error);
    }
    root = ModelWriter::Bone{};
    ModelWriter::Bone* parent = &root;
    // A highest bone of 3 gives the chain 0, 1, 2, 3. Bone numbers stay below 16, so the 8-bit
    // counter cannot wrap.
    for (uint8_t index = 1; index <= bend.highestBone; ++index) {
        ModelWriter::Bone child;
        child.index = index;
        // Bone 1 takes the joint; the later ones keep the Bone's default position.
        if (index == 1) {
            std::memcpy(child.position, joint, sizeof joint);
        }
        parent->children.push_back(child);
        // Moves on to the copy held in the tree, not the local child, which ends with this pass.
        // The pointer stays valid because no second child is added beside it.
        parent = &parent->children.back();
    }
    return true;
}

bool readMesh(const Json::Value& source, ModelWriter::Mesh& mesh, std::string& error)
{
    // The forms are tried in the order parts, box, explicit positions, and the first one present
    // decides.
    if (source.isMember("parts")) {
        return readParts(source["parts"], mesh, error);
    }
    if (source.isMember("box")) {
        float box[6];
        if (!readFloats(source["box"], 6, box)) {
            error = "box is [min x, y, z, max x, y, z]";
            return false;
        }
        mesh = ModelWriter::boxMesh(box, box + 3);
        return true;
    }
    const Json::Value& positions = source["positions"];
    const Json::Value& indices = source["indices"];
    // The position limit lets each index fit 16 bits; missing arrays fail here as well.
    if (!positions.isArray() || !indices.isArray() || positions.size() > 65535 || indices.size() > 65535) {
        error = "a mesh has a box or positions [[x, y, z], ...] and indices";
        return false;
    }
    for (Json::ArrayIndex i = 0; i < positions.size(); ++i) {
        float p[3];
        if (!readFloats(positions[i], 3, p)) {
            error = "positions are [x, y, z]";
            return false;
        }
        mesh.positions.insert(mesh.positions.end(), p, p + 3);
    }
    for (Json::ArrayIndex i = 0; i < indices.size(); ++i) {
        // Refuses indices past the last position, so no triangle refers to a vertex that is not in
        // the file.
        if (!indices[i].isUInt() || indices[i].asUInt() >= positions.size()) {
            error = "index " + std::to_string(i) + " names no vertex";
            return false;
        }
        mesh.indices.push_back(static_cast<uint16_t>(indices[i].asUInt()));
    }
    // Texture coordinates and normals, one per position; without them
    // every vertex samples the texture's corner and faces +z.
    const struct {
        const char* key;
        Json::ArrayIndex width;
        std::vector<float>* out;
    } perVertex[] = {{"uvs", 2, &mesh.uvs}, {"normals", 3, &mesh.normals}};
    for (const auto& entry : perVertex) {
        if (!source.isMember(entry.key)) {
            continue;
        }
        const Json::Value& values = source[entry.key];
        // Requiring one entry per position makes the array lengths fit the tests in mesh, which
        // would otherwise write defaults without an error.
        if (!values.isArray() || values.size() != positions.size()) {
            error = std::string(entry.key) + " are one per position";
            return false;
        }
        for (Json::ArrayIndex i = 0; i < values.size(); ++i) {
            // Sized for the wider of the two kinds; for "uvs" the third value stays unused.
            float v[3];
            if (!readFloats(values[i], entry.width, v)) {
                error = std::string(entry.key) + " are [" + (entry.width == 2 ? "u, v" : "x, y, z") + "]";
                return false;
            }
            entry.out->insert(entry.out->end(), v, v + entry.width);
        }
    }
    return true;
}

} // namespace

bool ModelWriter::fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& error)
{
    // Conversions on values of the wrong type throw; the handler at the end turns them into a
    // false return with the message.
    try {
        if (!root.isObject()) {
            error = "the model source is an object";
            return false;
        }
        // A local writer collects the bytes, so none of the early returns below touches out.
        ModelWriter writer;
        writer.version(root.get("version", 1).asUInt());
        writer.ident(root.get("source", "").asString(), root.get("name", "").asString());
        uint32_t info[3] = {0, 0, 0};
        const Json::Value& infoSource = root["info"];
        // Takes up to three numbers; those missing stay 0, and an entry that is not an array is
        // ignored.
        for (Json::ArrayIndex i = 0; infoSource.isArray() && i < infoSource.size() && i < 3; ++i) {
            info[i] = infoSource[i].asUInt();
        }
        writer.info(info[0], info[1], info[2]);
        const char* const lists[2] = {"outlines", "outlinesX"};
        for (int list = 0; list < 2; ++list) {
            std::vector<Outline> outlines;
            if (!readOutlineList(root[lists[list]], outlines, error)) {
                error = std::string(lists[list]) + ": " + error;
                return false;
            }
            // An empty list writes no block at all rather than one with a count of zero.
            if (!outlines.empty()) {
                writer.outlines(list, outlines);
            }
        }
        const struct {
            const char* key;
            uint32_t tag;
        } meshes[] = {{"fill", ModelReader::TAG_FILL},
                      {"mesh", ModelReader::TAG_MESH},
                      {"collision", ModelReader::TAG_COLM}};
        // The table sets the order of the blocks, whatever the order of the keys in the source.
        for (const auto& entry : meshes) {
            if (!root.isMember(entry.key)) {
                continue;
            }
            Mesh mesh;
            if (!readMesh(root[entry.key], mesh, error)) {
                error = std::string(entry.key) + ": " + error;
                return false;
            }
            writer.mesh(entry.tag, mesh);
        }
        if (root.isMember("skin")) {
            Mesh mesh;
            Bone bones;
            if (!readSkin(root["skin"], mesh, bones, error)) {
                error = "skin: " + error;
                return false;
            }
            writer.mesh(ModelReader::TAG_SKIN, mesh);
            // The bones follow their mesh directly and come from the same readSkin call, so the
            // indices in the weights match the tree.
            writer.bones(bones);
        }
        out = writer.bytes();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

} // namespace kv
