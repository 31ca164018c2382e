/*
 * Fills a ResourceObject from a byte buffer in one forward pass. read takes a tag, hands the
 * shared cursor to the helper for that chunk, and goes on from wherever the helper left it, so a
 * helper that consumes a wrong number of bytes makes every later tag wrong. Helpers report failure
 * upward and read stops at the first one, leaving what was already stored in the object. State
 * crosses chunks in one place: a bone tree is attached to the skin read before it.
 */
#include "foundation/models/ModelReader.h"

#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"

#include <cstring>
#include <memory>
#include <vector>

namespace kv {

namespace {

// Bounded little-endian reads; a read past the end fails and moves nothing.
class Cursor {
public:
    Cursor(const uint8_t* bytes, uint32_t size)
        : m_bytes(bytes)
        , m_size(size)
        , m_pos(0)
    {
    }

    // Cannot wrap, because m_pos moves only after a check against the bytes left and so never
    // passes m_size.
    uint32_t left() const { return m_size - m_pos; }
    uint32_t position() const { return m_pos; }

    bool bytes(void* out, uint32_t length)
    {
        // Comparing with what is left avoids the sum m_pos + length, which could wrap for a large
        // length and pass the test.
        if (length > left()) {
            return false;
        }
        // An empty vector may hand in a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (length > 0) {
            std::memcpy(out, m_bytes + m_pos, length);
        }
        m_pos += length;
        return true;
    }

    bool skip(uint32_t length)
    {
        if (length > left()) {
            return false;
        }
        m_pos += length;
        return true;
    }

    bool u8(uint8_t& out) { return bytes(&out, 1); }

    bool u16(uint16_t& out)
    {
        uint8_t b[2];
        if (!bytes(b, 2)) {
            return false;
        }
        // The bytes are promoted to int for the shift, hence the cast back: 34 12 gives 0x1234.
        out = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }

    bool u32(uint32_t& out)
    {
        uint8_t b[4];
        if (!bytes(b, 4)) {
            return false;
        }
        out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
              (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }

    bool f32(float& out)
    {
        uint32_t bits;
        if (!u32(bits)) {
            return false;
        }
        std::memcpy(&out, &bits, sizeof(out));
        return true;
    }

    // On failure the floats already read stay written and stay consumed, so the caller has to give
    // up on the whole chunk.
    bool floats(float* out, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!f32(out[i])) {
                return false;
            }
        }
        return true;
    }

private:
    const uint8_t* m_bytes;
    uint32_t m_size;
    uint32_t m_pos;
};

// kind u16, 8 flag bytes, value u32, vertex count u16.
constexpr uint32_t OUTLINE_HEAD_SIZE = 16;
// Bone index (1), position (12), rotation (16) and child count (1) add up to 30.
constexpr uint32_t BONE_NODE_SIZE = 30;

bool readString(Cursor& c, std::string* out)
{
    uint32_t length;
    // The length is held against the bytes left before resize, so a corrupt length cannot cause a
    // huge allocation.
    if (!c.u32(length) || length > c.left()) {
        return false;
    }
    // A null out still moves the cursor over the text, which keeps the next read aligned.
    if (out != nullptr) {
        out->resize(length);
        return c.bytes(out->data(), length);
    }
    return c.skip(length);
}

bool readOutlines(Cursor& c, std::vector<ShapeOutline>& list)
{
    uint32_t count;
    // Each outline needs at least its 16-byte head, so 160 bytes left allow at most 10. This also
    // bounds the reserve below.
    if (!c.u32(count) || count > c.left() / OUTLINE_HEAD_SIZE) {
        return false;
    }
    // Outlines are appended, so a repeated chunk adds to the list and the caller must empty it
    // before a fresh load.
    list.reserve(list.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t kind;
        uint8_t flags[8];
        uint32_t value;
        uint16_t vertices;
        // A vertex is two floats, 8 bytes, so 80 bytes left allow at most 10 vertices.
        if (!c.u16(kind) || !c.bytes(flags, 8) || !c.u32(value) || !c.u16(vertices) ||
            vertices > c.left() / 8) {
            return false;
        }
        ShapeOutline outline;
        outline.init(kind, vertices, vertices);
        for (int f = 0; f < ShapeOutline::FLAG_COUNT; ++f) {
            outline.setFlag(f, flags[f]);
        }
        outline.setValue(static_cast<int32_t>(value));
        for (uint16_t v = 0; v < vertices; ++v) {
            // The results can be ignored because the check on the vertex count already proved that
            // these bytes are there.
            c.f32(outline.vertices()[v].x);
            c.f32(outline.vertices()[v].y);
        }
        list.push_back(std::move(outline));
    }
    return true;
}

// Sub-chunks until the first word that is none of theirs (consumed).
bool readMeshBlock(Cursor& c, ModelMesh& mesh)
{
    for (;;) {
        uint32_t tag;
        // A block ends only at a foreign word, so data that runs out right after a sub-chunk
        // counts as cut short.
        if (!c.u32(tag)) {
            return false;
        }
        if (tag == ModelReader::TAG_HEAD) {
            uint32_t vertexCount;
            uint32_t indexCount;
            float box[6];
            if (!c.u32(vertexCount) || !c.u32(indexCount) || !c.floats(box, 6)) {
                return false;
            }
            // The device mesh keeps 16-bit counts, and both arrays must
            // fit the bytes that are left.
            if (vertexCount > ModelMesh::MAX_COUNT || indexCount > ModelMesh::MAX_COUNT ||
                static_cast<uint64_t>(vertexCount) * mesh.m_vertexSize + static_cast<uint64_t>(indexCount) * 2 >
                    c.left()) {
                return false;
            }
            // The six floats are the minimum corner followed by the maximum corner.
            mesh.setHead(vertexCount, indexCount, box, box + 3);
        } else if (tag == ModelReader::TAG_INDX) {
            // Before HEAD the count is 0: nothing is read.
            for (uint32_t i = 0; i < mesh.m_indexCount; ++i) {
                if (!c.u16(mesh.m_indices[i])) {
                    return false;
                }
            }
        } else if (tag == ModelReader::TAG_PNTC) {
            // The length comes from the latest HEAD; before one the vector is empty and the read
            // takes zero bytes and succeeds.
            if (!c.bytes(mesh.m_vertices.data(), static_cast<uint32_t>(mesh.m_vertices.size()))) {
                return false;
            }
        } else {
            return true;
        }
    }
}

// Success is reported through ok, and a failed block returns null, so a partly filled mesh never
// reaches the object.
std::unique_ptr<ModelMesh> readMesh(Cursor& c, uint32_t format, const char* path, bool& ok)
{
    auto mesh = std::make_unique<ModelMesh>(format);
    mesh->m_cacheName = path != nullptr ? path : "";
    // The cursor stands just past the mesh's tag, so two meshes of one file get different ids
    // under the same name.
    mesh->m_cacheId = c.position();
    ok = readMeshBlock(c, *mesh);
    if (!ok) {
        return nullptr;
    }
    // Has to follow the block, since the positions exist only once the vertex bytes are read.
    mesh->growBoxOverVertices();
    return mesh;
}

// Reads a node and then its children depth first, in file order. nodeCount is shared by the whole
// recursion and counts each node once. One child that fails makes every ancestor return null, so
// the result is a whole tree or nothing.
std::unique_ptr<ModelSkin::BoneNode> readBone(Cursor& c, int32_t depth, int32_t& nodeCount)
{
    // The root has depth 0, so depths 0 to 64 are accepted. The limit bounds the recursion, which
    // the file's content drives. The size test lets the field reads below go unchecked.
    if (depth > ModelReader::MAX_BONE_DEPTH || c.left() < BONE_NODE_SIZE) {
        return nullptr;
    }
    auto node = std::make_unique<ModelSkin::BoneNode>();
    uint8_t children = 0; // stays 0 when the record is cut short
    c.u8(node->boneIndex);
    c.floats(node->position, 3);
    c.floats(node->rotation, 4);
    c.u8(children);
    ++nodeCount;
    // The child count is one byte, so this reserves at most 255 pointers.
    node->children.reserve(children);
    for (uint8_t i = 0; i < children; ++i) {
        auto child = readBone(c, depth + 1, nodeCount);
        if (!child) {
            return nullptr;
        }
        node->children.push_back(std::move(child));
    }
    return node;
}

} // namespace

bool ModelReader::read(ResourceObject& object, const uint8_t* bytes, uint32_t size, const char* path, Parts parts)
{
    const bool outlinesOnly = parts == Parts::OutlinesOnly;
    const bool drawingOnly = parts == Parts::DrawingOnly;
    // Where the parts kept are read to, only to pass over them.
    uint32_t skippedInfo[3];
    std::vector<ShapeOutline> skippedOutlines;
    Cursor c(bytes, size);
    // Ending exactly on the last byte is a success; one to three stray bytes fail the tag read and
    // return false.
    while (c.left() > 0) {
        uint32_t tag;
        if (!c.u32(tag)) {
            return false;
        }
        bool ok = true;
        switch (tag) {
        case TAG_VERS:
            ok = c.skip(4);
            break;
        case TAG_IDNT:
            // The first string is passed over; && keeps the second from being read once the first
            // has failed.
            ok = readString(c, nullptr) && readString(c, drawingOnly ? nullptr : &object.m_modelName);
            break;
        case TAG_INFO: {
            uint32_t* info = drawingOnly ? skippedInfo : object.m_info;
            ok = c.u32(info[0]) && c.u32(info[1]) && c.u32(info[2]);
            break;
        }
        case TAG_COLS:
        case TAG_COLX:
            // Emptied each time so that passing over several outline chunks does not pile their
            // contents up.
            skippedOutlines.clear();
            ok = readOutlines(c, drawingOnly ? skippedOutlines : object.m_outlines[tag == TAG_COLS ? 0 : 1]);
            break;
        default:
            // The first tag that is not an outline-side chunk ends this form successfully, before
            // any mesh or skin is created.
            if (outlinesOnly) {
                return true;
            }
            switch (tag) {
            case TAG_FILL:
                object.m_fillMesh = readMesh(c, ModelMesh::FORMAT_TEXTURED, path, ok);
                break;
            case TAG_MESH:
                object.m_mesh = readMesh(c, ModelMesh::FORMAT_TEXTURED, path, ok);
                break;
            case TAG_COLM:
                object.m_collisionMesh = readMesh(c, ModelMesh::FORMAT_POSITION, path, ok);
                break;
            case TAG_SKIN:
                // The skin exists before its mesh is read, so a block cut short leaves a skin
                // whose mesh is null.
                object.m_skin = std::make_unique<ModelSkin>();
                object.m_skin->m_mesh = readMesh(c, ModelMesh::FORMAT_SKINNED, path, ok);
                break;
            case TAG_BONE: {
                if (!object.m_skin) {
                    return false;
                }
                int32_t count = 0;
                auto root = readBone(c, 0, count);
                ok = root != nullptr;
                if (ok) {
                    // The tree is stored only when it was read whole, and linkParents comes last
                    // because it starts from m_root.
                    object.m_skin->m_root = std::move(root);
                    object.m_skin->m_nodeCount = count;
                    object.m_skin->linkParents();
                }
                break;
            }
            default:
                // An unknown tag ends the model; the rest is not ours.
                return true;
            }
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace kv
