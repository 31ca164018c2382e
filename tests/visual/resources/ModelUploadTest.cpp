// Models on the device: which meshes go up and lose their CPU arrays, how
// the mesh cache names and shares them, what a refused mesh leaves, and the
// dummy platform.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Mesh.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelReader.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "support/gfx/GfxTestFixture.h"
#include "tools/lib/ModelWriter.h"
#include "visual/resources/ModelGraphics.h"

namespace {

// A model with FILL, MESH, COLM and a skinned mesh with one bone.
std::vector<uint8_t> uploadTestModelBytes() {
    kv::ModelWriter writer;
    writer.version(1);
    writer.ident("src", "probe");
    // The same box goes into all four blocks, so a difference between the loaded meshes comes from
    // their block and not from their geometry.
    const float lo[3] = {-1, -1, -1};
    const float hi[3] = {1, 1, 1};
    const kv::ModelWriter::Mesh box = kv::ModelWriter::boxMesh(lo, hi);
    writer.mesh(kv::ModelReader::TAG_FILL, box);
    writer.mesh(kv::ModelReader::TAG_MESH, box);
    writer.mesh(kv::ModelReader::TAG_COLM, box);
    writer.mesh(kv::ModelReader::TAG_SKIN, box);
    writer.bones(kv::ModelWriter::Bone{});
    return writer.bytes();
}

class VisualModelUploadTest : public kvtest::GfxTest {
protected:
    // A fatal failure in GfxTest::SetUp only returns from that function, so HasFatalFailure is
    // asked before anything here relies on a working platform. The model bytes are built once per
    // test, and load hands them to each object.
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, false);
        kv::initModelGraphics();
        bytes = uploadTestModelBytes();
    }
    // GoogleTest runs this even when SetUp stopped early. The tests' objects are locals and
    // already destroyed by now; the model graphics and the cache go while the base fixture still
    // holds the platform.
    void TearDown() override {
        kv::shutdownModelGraphics();
        f::GfxCache::clearAll();
        GfxTest::TearDown();
    }
    // Returns void because ASSERT_TRUE leaves the function it stands in with a plain return. The
    // path matters beyond messages: it becomes the name of the cache items, so two loads with one
    // path share their meshes.
    void load(kv::ResourceObject& object, const char* path) {
        object.loadModelFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), path);
        ASSERT_TRUE(object.m_mesh && object.m_fillMesh && object.m_collisionMesh && object.m_skin);
    }
    // Searches by device pointer, because the meshes of one model all carry the model's path as
    // item name and would not be told apart by it. Gives null when no item holds the mesh.
    static const f::GfxCacheItem* itemOf(const kv::ModelMesh* mesh) {
        for (const auto& [key, item] : f::GfxCache::meshes().items())
            if (item->getResource() == mesh->m_device) return item;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
};

// A single object takes one reference on each of its four meshes, so releaseModel alone must empty
// the cache. The collision mesh goes up like the others, and its arrays must outlive the upload.
TEST_F(VisualModelUploadTest, MeshesGoUpAndOnlyTheCollisionMeshKeepsItsArrays) {
    kv::ResourceObject object;
    load(object, "/world/3d/unit/probe.res");
    object.uploadModel();
    const kv::ModelMesh* uploaded[] = {object.m_fillMesh.get(), object.m_mesh.get(), object.m_skin->m_mesh.get(),
                                       object.m_collisionMesh.get()};
    for (const kv::ModelMesh* mesh : uploaded) {
        SCOPED_TRACE(mesh->m_format);
        ASSERT_NE(mesh->m_device, nullptr);
        f::Mesh* engineMesh = kv::engineMeshOf(mesh);
        EXPECT_TRUE(engineMesh->buffer.hardware->isValid());
        // Six faces of two triangles with three indices each: 6 * 2 * 3 = 36.
        EXPECT_EQ(engineMesh->buffer.indexCount, 36);
        const f::GfxCacheItem* item = itemOf(mesh);
        ASSERT_NE(item, nullptr);
        // Name and source together identify an item: the path is the same for the four meshes, and
        // the cache id sets them apart.
        EXPECT_EQ(item->name, "/world/3d/unit/probe.res");
        EXPECT_EQ(item->source, static_cast<int32_t>(mesh->m_cacheId));
        EXPECT_EQ(item->references, 1);
    }
    EXPECT_FALSE(object.m_fillMesh->hasCpuArrays());
    EXPECT_FALSE(object.m_mesh->hasCpuArrays());
    EXPECT_FALSE(object.m_skin->m_mesh->hasCpuArrays());
    EXPECT_TRUE(object.m_collisionMesh->hasCpuArrays());
    EXPECT_EQ(f::GfxCache::meshes().size(), 4u);
    object.releaseModel();
    EXPECT_EQ(f::GfxCache::meshes().size(), 0u);
}

// The second upload must find the items of the first by path and cache id. References then go from
// 1 to 2 while the cache stays at four items instead of growing to eight.
TEST_F(VisualModelUploadTest, TwoObjectsOfOnePathShareMeshesAndReleaseOneReferenceEach) {
    kv::ResourceObject first;
    kv::ResourceObject second;
    load(first, "/shared.res");
    load(second, "/shared.res");
    first.uploadModel();
    second.uploadModel();
    EXPECT_EQ(first.m_mesh->m_device, second.m_mesh->m_device);
    EXPECT_NE(first.m_mesh->m_device, first.m_fillMesh->m_device);  // another block, another item
    EXPECT_EQ(itemOf(first.m_mesh.get())->references, 2);
    EXPECT_EQ(f::GfxCache::meshes().size(), 4u);
    // Keeps the pointer that the second object still refers to, so the check after the first
    // release looks at the very copy both shared.
    const void* shared = second.m_mesh->m_device;
    first.releaseModel();
    EXPECT_EQ(f::GfxCache::meshes().size(), 4u);
    // The one still held keeps its device copy.
    EXPECT_TRUE(static_cast<const f::Mesh*>(shared)->buffer.hardware->isValid());
    // Takes the last reference, from 1 to 0, which is what removes the items.
    second.releaseModel();
    EXPECT_EQ(f::GfxCache::meshes().size(), 0u);
}

// Each case loads a good model, damages one mesh in memory and uploads it. The damage has to come
// between the two steps, since uploading gives up the CPU arrays of these meshes.
TEST_F(VisualModelUploadTest, MeshesWithBadIndicesOrBonesAreRefusedWithTheirPath) {
    struct Fault {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*damage)(kv::ResourceObject&);
        int which;  // 0 MESH, 1 skinned
    };
    const Fault kFaults[] = {
        {"index at the vertex count", [](kv::ResourceObject& o) { o.m_mesh->m_indices[5] = 8; }, 0},
        {"bone index 16", [](kv::ResourceObject& o) {
             // A skinned vertex takes 52 bytes, with weight, bone, weight, bone as floats from
             // byte 32. Byte 52 * 3 + 36 = 192 is therefore the first bone of vertex 3. The bone
             // is stored as a float, and memcpy writes it into the byte array.
             const float bone = 16.0f;
             std::memcpy(&o.m_skin->m_mesh->m_vertices[52 * 3 + 36], &bone, 4);
         }, 1},
        {"negative second bone", [](kv::ResourceObject& o) {
             // Byte 44 is the second bone of vertex 0 (32 + 3 * 4).
             const float bone = -1.0f;
             std::memcpy(&o.m_skin->m_mesh->m_vertices[44], &bone, 4);
         }, 1},
    };
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.what);
        std::vector<std::string> reports;
        // The observer is global and gets the address of a vector that lives for one pass of the
        // loop, so it is taken off again right after the upload.
        f::AppError::instance().setObserver(
            [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
            &reports);
        kv::ResourceObject object;
        load(object, "/bad/body.res");
        fault.damage(object);
        object.uploadModel();
        f::AppError::instance().setObserver(nullptr, nullptr);
        const kv::ModelMesh* damaged = fault.which == 0 ? object.m_mesh.get() : object.m_skin->m_mesh.get();
        EXPECT_EQ(damaged->m_device, nullptr);
        // Exactly one report: the damaged mesh is named once, and the other three raise none.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("/bad/body.res"), std::string::npos) << reports[0];
        EXPECT_NE(object.m_fillMesh->m_device, nullptr);  // the sound meshes still go up
        // Releasing has to cope with a mesh that never got a device copy. The size check after the
        // loop shows that no case left an item behind.
        object.releaseModel();
    }
    EXPECT_EQ(f::GfxCache::meshes().size(), 0u);
}

TEST_F(VisualModelUploadTest, AnUploadedMeshDrawsItsTriangles) {
    kv::ResourceObject object;
    load(object, "/draw.res");
    object.uploadModel();
    f::ShaderTable::createEngineShaders();
    f::ShaderI* shader = f::ShaderTable::use(0);  // plain colour
    f::Matrix4 scale = f::Matrix4::identity();
    // The box reaches from -1 to 1, which would fill the screen. Halved, it covers the middle from
    // a quarter to three quarters of the width and height, so the centre is inside it and the
    // corner pixel outside.
    scale.m[0] = scale.m[5] = scale.m[10] = 0.5f;
    shader->setMatrix4(f::kUniformMvp, scale.m);
    shader->setVec4(f::kUniformColor, 0, 1, 0, 1);
    f::gl().ClearColor(0, 0, 0, 0);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::drawMesh(kv::engineMeshOf(object.m_mesh.get()), 36);
    const f::ImageBuffer image = readScreen();
    // Four bytes per pixel, row by row; byte 1 is green, the only colour channel the shader colour
    // sets.
    const uint8_t* centre = &image.pixels[(size_t(image.height / 2) * size_t(image.width) + size_t(image.width / 2)) * 4];
    const uint8_t* corner = &image.pixels[(size_t(4) * size_t(image.width) + 4) * 4];
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(corner[1], 0);
    object.releaseModel();
}

// Has no set-up of its own, because the test starts the graphics with another platform than the
// fixture above does.
class VisualModelUploadDummyTest : public kvtest::GfxTest {};

TEST_F(VisualModelUploadDummyTest, TheDummyPlatformTakesMeshesWithoutGl) {
    startGraphics(2, false);
    kv::initModelGraphics();
    const std::vector<uint8_t> bytes = uploadTestModelBytes();
    // Made after the start-up, so what it holds at the end stems from loading, uploading and
    // releasing the model.
    kvtest::RecordingGl recording;
    {
        // The inner block ends the object's life before the recording is checked, so calls made by
        // its destructor would count too.
        kv::ResourceObject object;
        object.loadModelFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "/dummy.res");
        object.uploadModel();
        EXPECT_NE(object.m_mesh->m_device, nullptr);
        object.releaseModel();
    }
    EXPECT_TRUE(recording.empty());
    // This fixture has no TearDown that does it, so the test cleans up by hand in the same order
    // as VisualModelUploadTest.
    kv::shutdownModelGraphics();
    f::GfxCache::clearAll();
}

}  // namespace
