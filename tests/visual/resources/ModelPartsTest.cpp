// The model tool's lit primitives: a box with face normals, a cylinder and
// a sphere, each with its texture coordinate and colour, read back through
// the model reader; triangles stay low for the software renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <json/json.h>

#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "tools/lib/ModelWriter.h"

namespace {

// Turns short JSON recipes into model bytes with the writer, loads them with the model reader and
// checks the geometry or bone tree that comes out. The helper chains parse, write and load, and
// stops at the first step that fails. Parse and writer faults leave their text in the error
// string, while a refusal by the reader only gives false. Valid recipes are checked vertex by
// vertex against the raw interleaved bytes, so those tests depend on the vertex layout; malformed
// ones must fail with a message that names their section.
bool modelPartsRead(const char* text, kv::ResourceObject& object, std::string& error) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text, text + std::strlen(text), &root, &error)) return false;
    std::vector<uint8_t> bytes;
    if (!kv::ModelWriter::fromJson(root, bytes, error)) return false;
    return object.loadModelFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "/parts.res") ==
           kv::ResourceObject::LoadOk;
}

TEST(ModelPartsTest, PrimitivesCarryOutwardNormalsTextureCoordinatesAndColours) {
    struct Case {
        const char* part;
        uint32_t vertices;
        uint32_t triangles;
    };
    // The box needs 24 vertices, four for each of six faces, because corners shared between faces
    // would have to share a normal. The sphere's 45 fit five rings of nine: four bands of eight
    // quads make 64 triangles, less 16 that would collapse at the poles, leaving 48. The capsule
    // fits one ring more, giving 54 vertices and 64 triangles.
    const Case cases[] = {
        {R"({"box": [-1, -2, -3, 1, 2, 3], "uv": [0.25, 0.75], "colour": [255, 128, 0, 255]})", 24, 12},
        {R"({"cylinder": [0, 0, 0, 0.5, 2], "uv": [0.25, 0.75], "colour": [255, 128, 0, 255]})", 34, 32},
        {R"({"sphere": [0, 1, 0, 0.5], "uv": [0.25, 0.75], "colour": [255, 128, 0, 255]})", 45, 48},
        {R"({"capsule": [0, 1, 0, 0.5, 3], "uv": [0.25, 0.75], "colour": [255, 128, 0, 255]})", 54, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const std::string text = std::string(R"({"name": "p", "mesh": {"parts": [)") + c.part + "]}}";
        kv::ResourceObject object;
        std::string error;
        ASSERT_TRUE(modelPartsRead(text.c_str(), object, error)) << error;
        const kv::ModelMesh& mesh = *object.m_mesh;
        // The offsets used below hold for this format only, so a mismatch ends the test: floats 0
        // to 2 are the position, 3 and 4 the texture coordinate, 5 to 7 the normal, and the colour
        // bytes follow at byte 32.
        ASSERT_EQ(mesh.m_format, kv::ModelMesh::FORMAT_TEXTURED);
        EXPECT_EQ(mesh.m_vertexCount, c.vertices);
        EXPECT_EQ(mesh.m_indexCount, c.triangles * 3);
        float centre[3] = {0, 0, 0};
        // The middle of the bounding box serves as the centre of the shape, which suits these
        // parts because each is symmetric about it.
        for (int k = 0; k < 3; ++k) centre[k] = 0.5f * (mesh.m_boxMin[k] + mesh.m_boxMax[k]);
        for (uint32_t v = 0; v < mesh.m_vertexCount; ++v) {
            float f[8];
            // The vertices are stored as raw bytes, so the floats are copied out rather than read
            // through a cast pointer, which could break alignment and aliasing rules.
            std::memcpy(f, mesh.m_vertices.data() + v * mesh.m_vertexSize, sizeof f);
            EXPECT_FLOAT_EQ(f[3], 0.25f);
            EXPECT_FLOAT_EQ(f[4], 0.75f);
            EXPECT_NEAR(f[5] * f[5] + f[6] * f[6] + f[7] * f[7], 1.0f, 1e-4f);
            // Facing away from the centre (cap centres lie on their axis).
            const float out = (f[0] - centre[0]) * f[5] + (f[1] - centre[1]) * f[6] + (f[2] - centre[2]) * f[7];
            // The small negative limit allows for rounding where the normal is at right angles to
            // the offset from the centre.
            EXPECT_GE(out, -1e-5f) << v;
            const uint8_t* colour = mesh.m_vertices.data() + v * mesh.m_vertexSize + 32;
            EXPECT_EQ(colour[0], 255);
            EXPECT_EQ(colour[1], 128);
            EXPECT_EQ(colour[2], 0);
        }
        // Every triangle wound counter-clockwise seen from outside.
        for (uint32_t t = 0; t < mesh.m_indexCount; t += 3) {
            float p[3][8];
            for (int k = 0; k < 3; ++k)
                std::memcpy(p[k], mesh.m_vertices.data() + mesh.m_indices[t + k] * mesh.m_vertexSize, sizeof p[k]);
            const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            // The cross product of two edges points towards the side from which the corners run
            // counter-clockwise. Corners (1,0,0), (1,1,0), (1,1,1) give edges (0,1,0) and (0,1,1)
            // and the product (1,0,0), facing +x.
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            // The three normals are summed without scaling, since only the sign of the dot product
            // matters.
            const float normal[3] = {p[0][5] + p[1][5] + p[2][5], p[0][6] + p[1][6] + p[2][6], p[0][7] + p[1][7] + p[2][7]};
            // The comparison is strict, so a triangle with no area gives 0 and fails too;
            // collapsed triangles at a pole would be caught here.
            EXPECT_GT(n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2], 0.0f) << "triangle " << t / 3;
        }
    }
}

// A label plate: each face shows the texture rectangle upright, its left
// edge on the viewer's left (the front, +x, is seen looking along -x).
TEST(ModelPartsTest, FaceMappedBoxesShowTheRectangleUprightOnEveryFace) {
    kv::ResourceObject object;
    std::string error;
    ASSERT_TRUE(modelPartsRead(R"({"name": "p", "mesh": {"parts": [
        {"box": [0, 0, -2, 1, 1, 2], "faceUv": [0.2, 0.3, 0.8, 0.6]}]}})",
                               object, error))
        << error;
    const kv::ModelMesh& mesh = *object.m_mesh;
    // Looking along -x with y up, the viewer's right is -z, so the left edge of the rectangle (u
    // 0.2) belongs at z = 2 and the right edge (u 0.8) at z = -2. The v value rises with y, from
    // 0.3 at the bottom to 0.6 at the top.
    const struct {
        float x, y, z;
        float u, v;
    } front[] = {{1, 0, 2, 0.2f, 0.3f}, {1, 0, -2, 0.8f, 0.3f}, {1, 1, 2, 0.2f, 0.6f}, {1, 1, -2, 0.8f, 0.6f}};
    int found = 0;
    for (uint32_t v = 0; v < mesh.m_vertexCount; ++v) {
        float f[8];
        std::memcpy(f, mesh.m_vertices.data() + v * mesh.m_vertexSize, sizeof f);
        if (f[5] != 1.0f) continue;  // the +x face only
        for (const auto& corner : front) {
            // Exact comparison works because the corners are small whole numbers, which floats
            // hold without rounding.
            if (f[0] == corner.x && f[1] == corner.y && f[2] == corner.z) {
                EXPECT_FLOAT_EQ(f[3], corner.u) << corner.y << " " << corner.z;
                EXPECT_FLOAT_EQ(f[4], corner.v) << corner.y << " " << corner.z;
                ++found;
            }
        }
    }
    // The count makes sure that all four corners were met; without it, a missing face would pass
    // unnoticed.
    EXPECT_EQ(found, 4);
}

// In order: parts that are not a list, a box one number short, an unknown shape, a texture
// coordinate with one number, a colour without its fourth value, a capsule of length 0.9 that
// cannot hold two caps of radius 0.5, and a face rectangle with three numbers.
TEST(ModelPartsTest, MalformedPartsNameTheirFault) {
    const char* const bad[] = {
        R"({"mesh": {"parts": {"box": [0, 0, 0, 1, 1, 1]}}})",
        R"({"mesh": {"parts": [{"box": [0, 0, 0, 1, 1]}]}})",
        R"({"mesh": {"parts": [{"cone": [0, 0, 0, 1]}]}})",
        R"({"mesh": {"parts": [{"box": [0, 0, 0, 1, 1, 1], "uv": [0]}]}})",
        R"({"mesh": {"parts": [{"sphere": [0, 0, 0, 1], "colour": [1, 2, 3]}]}})",
        R"({"mesh": {"parts": [{"capsule": [0, 0, 0, 0.5, 0.9]}]}})",
        R"({"mesh": {"parts": [{"box": [0, 0, 0, 1, 1, 1], "faceUv": [0, 0, 1]}]}})",
    };
    for (const char* text : bad) {
        kv::ResourceObject object;
        std::string error;
        EXPECT_FALSE(modelPartsRead(text, object, error)) << text;
        // The prefix shows that the writer refused the recipe, and not the JSON parser or the
        // model reader.
        EXPECT_NE(error.find("mesh: "), std::string::npos) << error;
    }
}

// A skinned recipe puts each vertex on its part's two bones by height and
// builds the bone chain the palette needs.
TEST(ModelPartsTest, SkinnedPartsBlendTwoBonesByHeight) {
    struct Case {
        const char* what;
        const char* skin;
        uint32_t nodes;         // bone tree size
        float y;                // a vertex height to look at
        float expected[4];      // weight, bone, weight, bone
    };
    // The upper bone's weight is the height's share of the bend range, held between 0 and 1: at y
    // = 1 in a bend from 0 to 4 it is 0.25, leaving 0.75 for the lower bone. A bend of [0, 0] has
    // no width and acts as a step, so y = 1 goes wholly to the upper bone. Parts that name no
    // bones use 0 and 1. The chain runs up to the highest bone named, so bone 15 needs 16 nodes.
    const Case cases[] = {
        {"below the bend: lower bone alone", R"({"parts": [{"box": [-1, -1, -1, 1, 1, 1]}], "bend": [-0.5, 0.5]})", 2,
         -1, {1, 0, 0, 1}},
        {"above the bend: upper bone alone", R"({"parts": [{"box": [-1, -1, -1, 1, 1, 1]}], "bend": [-0.5, 0.5]})", 2,
         1, {0, 0, 1, 1}},
        {"inside the bend: blended", R"({"parts": [{"box": [-1, 0, -1, 1, 1, 1]}], "bend": [0, 4]})", 2, 1,
         {0.75f, 0, 0.25f, 1}},
        {"bones named by the part", R"({"parts": [{"box": [-1, -1, -1, 1, 1, 1], "bones": [3, 15]}], "bend": [0, 0]})",
         16, 1, {0, 3, 1, 15}},
        {"one bone for a whole part", R"({"parts": [{"box": [-1, -1, -1, 1, 1, 1], "bones": [2, 2]}]})", 3, -1,
         {1, 2, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string(R"({"name": "s", "skin": )") + c.skin + "}";
        kv::ResourceObject object;
        std::string error;
        ASSERT_TRUE(modelPartsRead(text.c_str(), object, error)) << error;
        ASSERT_TRUE(object.m_skin && object.m_skin->m_mesh && object.m_skin->m_root);
        // A skinned recipe puts its geometry under the skin, so the plain mesh pointer must stay
        // empty.
        EXPECT_FALSE(object.m_mesh);
        EXPECT_EQ(object.m_skin->m_nodeCount, static_cast<int32_t>(c.nodes));
        const kv::ModelMesh& mesh = *object.m_skin->m_mesh;
        ASSERT_EQ(mesh.m_format, kv::ModelMesh::FORMAT_SKINNED);
        int seen = 0;
        for (uint32_t v = 0; v < mesh.m_vertexCount; ++v) {
            // A skinned vertex is read as twelve floats, the last four being weight, bone, weight,
            // bone; bone numbers are stored as floats as well.
            float f[12];
            std::memcpy(f, mesh.m_vertices.data() + v * mesh.m_vertexSize, sizeof f);
            if (f[1] != c.y) continue;
            ++seen;
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(f[8 + k], c.expected[k]) << "vertex " << v << " word " << k;
        }
        // At least one vertex must lie at the chosen height, or the comparisons above would never
        // have run.
        EXPECT_GT(seen, 0);
    }
    // The first chained bone sits at the joint.
    kv::ResourceObject jointed;
    std::string error;
    ASSERT_TRUE(modelPartsRead(R"({"skin": {"parts": [{"sphere": [0, 0, 0, 1]}], "joint": [0, -0.1, 0]}})", jointed,
                               error))
        << error;
    // With no bones named the chain is the root and one child, and the joint becomes the position
    // of that child.
    ASSERT_EQ(jointed.m_skin->m_root->children.size(), 1u);
    EXPECT_EQ(jointed.m_skin->m_root->children[0]->boneIndex, 1);
    EXPECT_FLOAT_EQ(jointed.m_skin->m_root->children[0]->position[1], -0.1f);
}

// A listed tree keeps each bone under its parent with its pivot, so that a
// figure's arms and head hang from its body rather than from one chain.
TEST(ModelPartsTest, SkinTreeHangsEachBoneFromItsParent) {
    kv::ResourceObject object;
    std::string error;
    // A bone's number is its place in the list, and "parent" refers to such a number. Bones 1 and
    // 4 therefore hang from the root, and 2 and 3 from bone 1.
    ASSERT_TRUE(modelPartsRead(R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1], "bones": [2, 3]}], "tree": [
        {}, {"parent": 0, "joint": [0, 1, 0]}, {"parent": 1, "joint": [-1, 2, 0]}, {"parent": 1, "joint": [1, 2, 0]},
        {"parent": 0}]}})",
                               object, error))
        << error;
    ASSERT_TRUE(object.m_skin && object.m_skin->m_root);
    const kv::ModelSkin::BoneNode& root = *object.m_skin->m_root;
    // The node count comes from the list and not from the highest bone a part uses, which is 3
    // here and would give four nodes.
    EXPECT_EQ(object.m_skin->m_nodeCount, 5);
    ASSERT_EQ(root.children.size(), 2u);
    // Children keep the order in which they are listed, so they can be checked by position.
    EXPECT_EQ(root.children[0]->boneIndex, 1);
    EXPECT_EQ(root.children[1]->boneIndex, 4);
    const kv::ModelSkin::BoneNode& body = *root.children[0];
    ASSERT_EQ(body.children.size(), 2u);
    EXPECT_EQ(body.children[0]->boneIndex, 2);
    EXPECT_EQ(body.children[1]->boneIndex, 3);
    EXPECT_FLOAT_EQ(body.children[0]->position[0], -1.0f);
    // The joint is stored as written: its height stays 2 and is not made relative to the parent's
    // joint at height 1.
    EXPECT_FLOAT_EQ(body.children[1]->position[1], 2.0f);
    // The link upwards must be the address of the same node that owns the child, not of an equal
    // copy.
    EXPECT_EQ(body.children[1]->parent, &body);
}

TEST(ModelPartsTest, MalformedSkinsNameTheirFault) {
    // Bone numbers run from 0 to 15, so 16 and -1 are refused, and a part must name two. A bend
    // may have no width but may not run backwards, a joint needs three numbers, and the parts list
    // is required. In the tree rows, bone 1 names itself as parent, the root names one, a part
    // uses bone 2 of a two-bone tree, a joint has one number, and the list is empty.
    const char* const bad[] = {
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1], "bones": [0, 16]}]}})",
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1], "bones": [-1, 1]}]}})",
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1], "bones": [1]}]}})",
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1]}], "bend": [1, 0]}})",
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1]}], "joint": [1, 0]}})",
        R"({"skin": {"box": [0, 0, 0, 1, 1, 1]}})",
        // A tree's bones name a lower parent, the root none, and cover the parts' bones.
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1]}], "tree": [{}, {"parent": 1}]}})",
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1]}], "tree": [{"parent": 0}, {"parent": 0}]}})",
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1], "bones": [0, 2]}], "tree": [{}, {"parent": 0}]}})",
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1]}], "tree": [{}, {"parent": 0, "joint": [1]}]}})",
        R"({"skin": {"parts": [{"box": [0, 0, 0, 1, 1, 1]}], "tree": []}})",
    };
    for (const char* text : bad) {
        kv::ResourceObject object;
        std::string error;
        EXPECT_FALSE(modelPartsRead(text, object, error)) << text;
        EXPECT_NE(error.find("skin: "), std::string::npos) << error;
    }
    // Bones belong to skinned parts only.
    kv::ResourceObject object;
    std::string error;
    // The same key that a skin accepts is refused in a plain mesh rather than ignored, and the
    // message carries the mesh prefix because the fault lies in that section.
    EXPECT_FALSE(modelPartsRead(R"({"mesh": {"parts": [{"box": [0, 0, 0, 1, 1, 1], "bones": [0, 1]}]}})", object, error));
    EXPECT_NE(error.find("mesh: "), std::string::npos) << error;
}

}  // namespace
