// Model files: every chunk kind, bounds, the bad inputs the reader refuses
// (keeping what came before), and the graphics hand-over.
#include "support/PackFixture.h"
#include "support/RecordingResourceGraphics.h"

#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelReader.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "tools/lib/ModelWriter.h"
#include "tools/lib/ResourcePackWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kv::ModelMesh;
using kv::ModelReader;
using kv::ModelSkin;
using kv::ModelWriter;
using kv::ResourceObject;
using Bytes = std::vector<uint8_t>;

// Gives the corners as x, y pairs, counter-clockwise from (-half, -half). With half 2 the third
// corner is (2, 2), which ReadsEveryChunk later reads back as vertices()[2].x.
ModelWriter::Outline square(float half)
{
    ModelWriter::Outline outline;
    outline.xy = {-half, -half, half, -half, half, half, -half, half};
    return outline;
}

// A right triangle lying in one z plane. Its box runs 0 to 2 in x and 0 to 3 in y, unequal on
// purpose for the checks: a reader that mixed up axes would give a wrong bound.
ModelWriter::Mesh triangle(float z)
{
    ModelWriter::Mesh mesh;
    mesh.positions = {0, 0, z, 2, 0, z, 0, 3, z};
    mesh.indices = {0, 1, 2};
    return mesh;
}

// VERS and one COLS outline: what every malformed case must keep.
ModelWriter prefix()
{
    ModelWriter writer;
    writer.version(3);
    writer.outlines(0, {square(1.0f)});
    return writer;
}

// Loads straight from memory, without a pack. The fixed path still matters, because it comes back
// as the mesh's m_cacheName in ReadsEveryChunk.
int load(ResourceObject& object, const Bytes& bytes)
{
    return object.loadModelFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "/world/3d/test.res");
}

TEST(ResourceObjectModel, ReadsEveryChunk)
{
    ModelWriter writer;
    writer.version(7);
    writer.ident("exporter", "crate");
    writer.info(1, 2, 3);
    ModelWriter::Outline circle;
    circle.kind = 1;
    circle.flags[0] = 9;
    circle.flags[7] = 4;
    circle.value = 0xABCDEF01u;
    circle.xy = {0.5f, 1.5f, 0.25f, 0.0f};
    writer.outlines(0, {square(1.0f), circle});
    writer.outlines(1, {square(2.0f)});
    ModelWriter::Mesh fill = triangle(-1.0f);
    fill.hasBox = true; // the HEAD box is grown over the vertices
    // The HEAD box starts as the single point 0.5 on all axes. Growing it over the triangle at z
    // -1 gives x 0 to 2 and z -1 to 0.5, so the maximum in z can come from the HEAD box alone.
    fill.boxMin[0] = fill.boxMin[1] = fill.boxMin[2] = 0.5f;
    fill.boxMax[0] = fill.boxMax[1] = fill.boxMax[2] = 0.5f;
    writer.mesh(ModelReader::TAG_FILL, fill);
    writer.mesh(ModelReader::TAG_MESH, triangle(4.0f));
    // This box is far larger than the other meshes, so if collision geometry were counted, the
    // model's minimum x would come out as -50 instead of 0.
    float big[3] = {-50, -50, -50};
    float bigMax[3] = {50, 50, 50};
    writer.mesh(ModelReader::TAG_COLM, ModelWriter::boxMesh(big, bigMax)); // never in the bounds
    writer.mesh(ModelReader::TAG_SKIN, triangle(0.0f));
    ModelWriter::Bone root;
    root.index = 0;
    root.children.resize(2);
    root.children[0].index = 1;
    root.children[0].position[1] = 2.0f;
    // Index 20 lies past the 16 bone matrices, yet the node has to stay in the tree because a
    // child with a usable index hangs below it. The count of 4 checked further down is the root,
    // its two children and this one grandchild.
    root.children[1].index = 20; // kept, never posed
    root.children[1].children.resize(1);
    root.children[1].children[0].index = 2;
    writer.bones(root);

    ResourceObject object;
    ASSERT_EQ(load(object, writer.bytes()), ResourceObject::LoadOk);
    EXPECT_EQ(object.m_modelName, "crate");
    EXPECT_EQ(object.m_info[0], 1u);
    EXPECT_EQ(object.m_info[2], 3u);

    ASSERT_EQ(object.getOutlines(0).size(), 2u);
    ASSERT_EQ(object.getOutlines(1).size(), 1u);
    const kv::ShapeOutline& c = object.getOutlines(0)[1];
    EXPECT_TRUE(c.isCircle());
    EXPECT_EQ(c.count(), 2);
    // The circle's four floats are read as two points, (0.5, 1.5) and (0.25, 0), which is why its
    // count is 2.
    EXPECT_EQ(c.vertices()[0].y, 1.5f);
    EXPECT_EQ(c.vertices()[1].x, 0.25f);
    EXPECT_EQ(c.flag(0), 9);
    EXPECT_EQ(c.flag(7), 4);
    // The top bit of 0xABCDEF01 is set, so the comparison is made on the unsigned bit pattern, not
    // on a signed number.
    EXPECT_EQ(static_cast<uint32_t>(c.value()), 0xABCDEF01u);
    EXPECT_EQ(object.getOutlines(1)[0].vertices()[2].x, 2.0f);

    ASSERT_TRUE(object.m_fillMesh && object.m_mesh && object.m_collisionMesh && object.m_skin);
    EXPECT_EQ(object.m_fillMesh->m_format, ModelMesh::FORMAT_TEXTURED);
    EXPECT_EQ(object.m_collisionMesh->m_format, ModelMesh::FORMAT_POSITION);
    EXPECT_EQ(object.m_skin->m_mesh->m_format, ModelMesh::FORMAT_SKINNED);
    EXPECT_EQ(object.m_mesh->m_vertexCount, 3u);
    EXPECT_EQ(object.m_mesh->m_indices, (std::vector<uint16_t>{0, 1, 2}));
    float p[3];
    object.m_skin->m_mesh->getPosition(2, p);
    EXPECT_EQ(p[1], 3.0f);
    EXPECT_EQ(object.m_mesh->m_cacheName, "/world/3d/test.res");
    // The cache name is the path of the file, which holds several meshes, so the id is what has to
    // tell the meshes of one model apart.
    EXPECT_NE(object.m_mesh->m_cacheId, object.m_fillMesh->m_cacheId);
    EXPECT_EQ(object.m_fillMesh->m_boxMax[0], 2.0f);
    EXPECT_EQ(object.m_fillMesh->m_boxMax[2], 0.5f); // HEAD box kept where it is larger

    // Bounds: FILL and MESH only.
    EXPECT_EQ(object.m_boundsMin[0], 0.0f);
    // The minimum z of -1 comes from the fill triangle and the maximum of 4 from the mesh
    // triangle. Neither mesh reaches both values, so the two boxes must have been merged.
    EXPECT_EQ(object.m_boundsMin[2], -1.0f);
    EXPECT_EQ(object.m_boundsMax[1], 3.0f);
    EXPECT_EQ(object.m_boundsMax[2], 4.0f);

    ModelSkin& skin = *object.m_skin;
    EXPECT_EQ(skin.m_nodeCount, 4);
    ASSERT_EQ(skin.m_root->children.size(), 2u);
    EXPECT_EQ(skin.m_root->parent, nullptr);
    EXPECT_EQ(skin.m_root->children[0]->parent, skin.m_root.get());
    EXPECT_EQ(skin.m_root->children[0]->position[1], 2.0f);
    EXPECT_EQ(skin.m_root->children[1]->children[0]->parent, skin.m_root->children[1].get());
    EXPECT_EQ(skin.m_root->children[1]->boneIndex, 20);
    EXPECT_EQ(skin.m_root->rotation[3], 1.0f);
}

TEST(ResourceObjectModel, BoneIndicesPastThePaletteAreNeverPosed)
{
    ModelSkin skin;
    // The limit on an index is the size of the matrix array, not the node count: 15 is accepted
    // while 16 is refused, although 40 nodes are announced. The palette count is capped in the
    // same way.
    skin.m_nodeCount = 40; // more nodes than matrices
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    EXPECT_TRUE(skin.setBoneMatrix(15, matrix));
    EXPECT_FALSE(skin.setBoneMatrix(16, matrix));
    EXPECT_FALSE(skin.setBoneMatrix(255, matrix));
    EXPECT_FALSE(skin.setBoneMatrix(-1, matrix));
    EXPECT_EQ(skin.getPaletteCount(), ModelSkin::BONE_COUNT);
    skin.resetPalette(); // stays inside the 16 matrices (ASan)
    // Slot 15 held a scale of 2 from the call above, so a 1 here shows that the reset reached the
    // last matrix.
    EXPECT_EQ(skin.m_bones[15][0], 1.0f);
}

TEST(ResourceObjectModel, SmallestFileLoadsEmptyWithInvertedBox)
{
    ModelWriter writer;
    writer.version(1);
    Bytes bytes = writer.bytes();
    bytes.resize(32, 'X'); // filler that forms no tag
    ResourceObject object;
    ASSERT_EQ(load(object, bytes), ResourceObject::LoadOk);
    EXPECT_FALSE(object.hasMeshes());
    EXPECT_TRUE(object.getOutlines(0).empty());
    // With the minimum at FLT_MAX and the maximum at -FLT_MAX, the first vertex merged in replaces
    // both, so growing a box needs no special first step. Callers must expect this inverted box
    // when a model has no vertices.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(object.m_boundsMin[k], FLT_MAX);
        EXPECT_EQ(object.m_boundsMax[k], -FLT_MAX);
    }
    // 32 bytes is the smallest size accepted and 31 is refused as too short. No bytes at all is a
    // different result, reported as a missing file.
    EXPECT_EQ(load(object, Bytes(31, 'X')), ResourceObject::LoadTooShort);
    EXPECT_EQ(load(object, Bytes()), ResourceObject::LoadNotFound);
}

TEST(ResourceObjectModel, TagsAreStoredReversed)
{
    ModelWriter writer;
    writer.mesh(ModelReader::TAG_MESH, triangle(0.0f));
    const Bytes& bytes = writer.bytes();
    // A mesh block starts with its own tag and the HEAD tag follows at once, so the first eight
    // bytes show both written back to front: MESH as HSEM and HEAD as DAEH.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "HSEMDAEH");
}

TEST(ResourceObjectModel, EmptyOrHeadlessMeshesLeaveTheBoxInverted)
{
    ModelWriter writer = prefix();
    writer.tag(ModelReader::TAG_MESH);
    writer.tag(ModelReader::TAG_INDX); // before HEAD: reads nothing
    writer.tag(ModelReader::TAG_PNTC);
    writer.u32(0);
    writer.mesh(ModelReader::TAG_FILL, ModelWriter::Mesh());
    writer.outlines(1, {square(3.0f)});
    ResourceObject object;
    ASSERT_EQ(load(object, writer.bytes()), ResourceObject::LoadOk);
    ASSERT_TRUE(object.m_mesh && object.m_fillMesh);
    EXPECT_EQ(object.m_mesh->m_vertexCount, 0u);
    // The block's tag alone is enough to create the mesh object, so a non-null m_mesh does not
    // mean that counts or a box were read. m_hasHead tells the two apart.
    EXPECT_FALSE(object.m_mesh->m_hasHead);
    EXPECT_EQ(object.getOutlines(1).size(), 1u); // the next chunk after the block
    EXPECT_GT(object.m_boundsMin[0], object.m_boundsMax[0]);
}

TEST(ResourceObjectModel, RefusesBadCountsAndKeepsWhatCameBefore)
{
    struct Case {
        const char* name;
        void (*append)(ModelWriter&);
    };
    const Case cases[] = {
        {"vertex count above 65535",
         [](ModelWriter& w) {
             w.tag(ModelReader::TAG_MESH);
             w.tag(ModelReader::TAG_HEAD);
             // 65536 is the first count refused. Indices are held as uint16_t, so larger meshes
             // could not be addressed in full.
             w.u32(65536);
             w.u32(0);
         }},
        {"index count above 65535",
         [](ModelWriter& w) {
             w.tag(ModelReader::TAG_COLM);
             w.tag(ModelReader::TAG_HEAD);
             w.u32(0);
             w.u32(0xFFFFFFFFu);
         }},
        {"vertex count past the bytes",
         [](ModelWriter& w) {
             w.tag(ModelReader::TAG_SKIN);
             w.tag(ModelReader::TAG_HEAD);
             // 1000 is within the allowed range and the header with its six box floats is
             // complete, but no vertex data follows. The count therefore has to be checked against
             // the bytes left as well as against the fixed limit.
             w.u32(1000);
             w.u32(3);
             for (int i = 0; i < 6; ++i) {
                 w.f32(0.0f);
             }
             w.tag(ModelReader::TAG_PNTC);
         }},
        {"outline count past the bytes",
         [](ModelWriter& w) {
             w.tag(ModelReader::TAG_COLX);
             w.u32(0x10000000u);
         }},
        {"outline vertices past the bytes",
         [](ModelWriter& w) {
             w.tag(ModelReader::TAG_COLS);
             // One outline is announced and its fixed fields are present, then it claims 500
             // points with none following. It targets the same list as the prefix's outline, so
             // the size of 1 checked below also shows that the broken outline was not added.
             w.u32(1);
             w.u16(0);
             for (int i = 0; i < 12; ++i) {
                 w.u8(0);
             }
             w.u16(500);
         }},
        {"name past the bytes",
         [](ModelWriter& w) {
             w.tag(ModelReader::TAG_IDNT);
             // The chunk carries two strings. The first is empty and valid, so the refusal has to
             // come from the length of the second.
             w.u32(0);
             w.u32(0x7FFFFFFFu);
         }},
        {"bones without a skin", [](ModelWriter& w) { w.bones(ModelWriter::Bone()); }},
        {"bone nesting too deep",
         [](ModelWriter& w) {
             w.mesh(ModelReader::TAG_SKIN, triangle(0.0f));
             w.tag(ModelReader::TAG_BONE);
             // The loop writes MAX_BONE_DEPTH + 2 nested nodes, each an index byte, seven floats
             // and a child count of 1. The reader has to stop on depth, since its recursion would
             // otherwise be as deep as the file asks.
             for (int depth = 0; depth <= ModelReader::MAX_BONE_DEPTH + 1; ++depth) {
                 w.u8(1);
                 for (int i = 0; i < 7; ++i) {
                     w.f32(0.0f);
                 }
                 w.u8(1); // one child each: an endless chain
             }
         }},
        {"chunk cut short",
         [](ModelWriter& w) {
             // INFO holds three words, as the call info(1, 2, 3) shows, and here the data ends
             // after the first.
             w.tag(ModelReader::TAG_INFO);
             w.u32(1);
         }},
        {"tag cut short", [](ModelWriter& w) { w.u16(0x4D45); }},
    };
    for (const Case& c : cases) {
        ModelWriter writer = prefix();
        c.append(writer);
        Bytes bytes = writer.bytes();
        ResourceObject object;
        EXPECT_EQ(load(object, bytes), ResourceObject::LoadMalformed) << c.name;
        EXPECT_EQ(object.getOutlines(0).size(), 1u) << c.name;
        EXPECT_FALSE(object.m_mesh || object.m_collisionMesh) << c.name;
        // A skin read before a bad bone chunk may remain, but the partly built tree must be gone:
        // null root and zero nodes, with no half-linked nodes left behind.
        if (object.m_skin) {
            EXPECT_EQ(object.m_skin->m_root, nullptr) << c.name;
            EXPECT_EQ(object.m_skin->m_nodeCount, 0) << c.name;
        }
    }
}

TEST(ResourceObjectModel, ReloadFreesTheFirstModelAndUploadHandsMeshesOver)
{
    // Declared before the object, so it is destroyed after it and can still record calls made
    // while the object is torn down.
    kv::RecordingResourceGraphics graphics;
    ModelWriter writer;
    writer.version(1);
    writer.outlines(0, {square(1.0f)});
    writer.mesh(ModelReader::TAG_MESH, triangle(0.0f));
    writer.mesh(ModelReader::TAG_COLM, triangle(0.0f));
    writer.mesh(ModelReader::TAG_SKIN, triangle(0.0f));

    ResourceObject object;
    ASSERT_EQ(load(object, writer.bytes()), ResourceObject::LoadOk);
    ASSERT_EQ(load(object, writer.bytes()), ResourceObject::LoadOk);
    EXPECT_EQ(object.getOutlines(0).size(), 1u);
    // Two loads give exactly three calls: the first load had nothing to free, and loading by
    // itself uploads nothing.
    EXPECT_EQ(graphics.m_calls, (std::vector<std::string>{"release 15", "release 1", "release 47"}));

    graphics.m_calls.clear();
    object.uploadModel();
    EXPECT_EQ(graphics.m_calls, (std::vector<std::string>{"upload 15 35044", "upload 47 35044", "upload 1 35044"}));
    // Once uploaded, the drawn meshes give up their arrays, but m_vertexCount stays valid. Code
    // that needs positions afterwards has only the collision mesh to read.
    EXPECT_FALSE(object.m_mesh->hasCpuArrays());
    EXPECT_FALSE(object.m_skin->m_mesh->hasCpuArrays());
    EXPECT_TRUE(object.m_collisionMesh->hasCpuArrays()); // hit tests read it
    EXPECT_EQ(object.m_mesh->m_vertexCount, 3u);

    object.releaseModel();
    EXPECT_FALSE(object.hasMeshes());
    EXPECT_TRUE(object.getOutlines(0).empty());

    // Without a device the arrays stay.
    kv::ResourceGraphics::set(nullptr);
    // With no graphics set, uploadModel must leave the arrays alone, because they are then the
    // sole copy of the geometry.
    ASSERT_EQ(load(object, writer.bytes()), ResourceObject::LoadOk);
    object.uploadModel();
    EXPECT_TRUE(object.m_mesh->hasCpuArrays());
}

TEST(ResourceObjectModel, LoadsFromThePackOrTheNativeBundleCopy)
{
    packtest::PackDir dir;
    ModelWriter model = prefix();
    model.mesh(ModelReader::TAG_MESH, triangle(1.0f));
    f::ResourcePackWriter pack;
    pack.add("/world/3d/a.res", model.bytes().data(), static_cast<uint32_t>(model.bytes().size()), -1);
    pack.add("/world/3d/short.res", "SREV\1\0\0\0", 8, 0);
    dir.write("data.bin", pack.build());
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);

    ResourceObject object;
    ASSERT_EQ(object.loadModel("/world/3d/a.res"), ResourceObject::LoadOk);
    EXPECT_EQ(object.getOutlines(0).size(), 1u);
    EXPECT_EQ(object.m_boundsMax[2], 1.0f);
    EXPECT_EQ(object.loadModel("/world/3d/short.res"), ResourceObject::LoadTooShort);
    EXPECT_EQ(object.getOutlines(0).size(), 1u); // refused before anything was released
    EXPECT_EQ(object.loadModel("/world/3d/none.res"), ResourceObject::LoadNotFound);

    // The native copy gives outlines only: the mesh chunk ends it.
    ModelWriter native;
    native.outlines(1, {square(1.0f), square(2.0f)});
    native.mesh(ModelReader::TAG_MESH, triangle(1.0f));
    // These outlines come after the mesh chunk, where reading of a native copy stops, so list 0
    // must stay empty. The load still returns LoadOk, and the mesh from the earlier a.res is gone.
    native.outlines(0, {square(1.0f)});
    dir.write("tallhorn/native/data/world/3d/b.res", native.bytes());
    ASSERT_EQ(object.loadModel("/world/3d/b.res"), ResourceObject::LoadOk);
    EXPECT_TRUE(object.getOutlines(0).empty());
    EXPECT_EQ(object.getOutlines(1).size(), 2u);
    EXPECT_FALSE(object.hasMeshes());
}

TEST(ResourceObjectModel, SampleModelsLoad)
{
    packtest::PackDir dir;
    // Points the bundle at the build's data, so data.bin is the sample pack made by the build and
    // not one written by this test.
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ResourceObject crate;
    ASSERT_EQ(crate.loadModel("/world/3d/prop/crate.res"), ResourceObject::LoadOk);
    EXPECT_EQ(crate.m_modelName, "crate");
    ASSERT_EQ(crate.getOutlines(0).size(), 1u);
    EXPECT_EQ(crate.getOutlines(0)[0].value(), 7);
    EXPECT_EQ(crate.getOutlines(1).size(), 1u);
    EXPECT_EQ(crate.m_boundsMin[0], -0.55f); // FILL and MESH together
    EXPECT_EQ(crate.m_boundsMax[1], 0.6f);
}

} // namespace
