// Mesh files (chunks in any order, refused damage), the restore of released
// hardware data before drawing, ribbons and bands.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TexturePackFixture.h"
#include "foundation/system/AppError.h"
#include "engine/gfx/ModelMeshUpload.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/system/File.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, whatever the host's byte order: 70000 is 0x00011170 and becomes 70 11
// 01 00. The chunk builders below use it for tags and counts, and the tests join their chunks into
// whole files for the reader.
void meshPut32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
// Copies the bit pattern instead of converting the value, so the float comes back exactly.
void meshPutFloat(Bytes& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    meshPut32(out, bits);
}

// Chunks of a 36-byte-vertex mesh file.
Bytes headerChunk(uint32_t vertices, uint32_t indices) {
    Bytes out;
    meshPut32(out, f::kMeshTagHeader);
    meshPut32(out, vertices);
    meshPut32(out, indices);
    // The six bounds get the values 0 to 5, so a bound read from the wrong place shows up as a
    // wrong number.
    for (int i = 0; i < 6; ++i) meshPutFloat(out, float(i));
    return out;
}
Bytes indexChunk(const std::vector<uint16_t>& indices) {
    Bytes out;
    meshPut32(out, f::kMeshTagIndices);
    // Two bytes per index, low byte first. The chunk holds no count of its own; the number of
    // indices stands only in the header, which is why the header has to come first.
    for (uint16_t i : indices) out.push_back(uint8_t(i)), out.push_back(uint8_t(i >> 8));
    return out;
}
// A full-view quad in clip space of one colour.
Bytes vertexChunk(const uint8_t rgba[4]) {
    Bytes out;
    meshPut32(out, f::kMeshTagVertices);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        // The braces zero the fields that are not set below, so z, normal and texture coordinates
        // are 0 and the bytes are the same on each run.
        f::VertexPTNC v{};
        v.x = c[0];
        v.y = c[1];
        std::memcpy(v.color, rgba, 4);
        // The vertex goes out as it lies in memory, so the chunk follows the layout of VertexPTNC.
        // A change to that struct changes these files too.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), bytes, bytes + sizeof v);
    }
    return out;
}
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const uint8_t kGreen[4] = {0, 255, 0, 255};
const std::vector<uint16_t> kQuadIndices = {0, 1, 2, 2, 3, 0};

class MeshFileTest : public kvtest::TexturePackTest {};

TEST_F(MeshFileTest, ChunksInEitherOrderLoadAlike) {
    const Bytes a = joined({headerChunk(4, 6), indexChunk(kQuadIndices), vertexChunk(kGreen)});
    const Bytes b = joined({headerChunk(4, 6), vertexChunk(kGreen), indexChunk(kQuadIndices)});
    f::Mesh first(f::kVertexPTNC), second(f::kVertexPTNC);
    ASSERT_TRUE(f::readMeshFile(a.data(), a.size(), first));
    ASSERT_TRUE(f::readMeshFile(b.data(), b.size(), second));
    ASSERT_EQ(first.buffer.vertexCount, 4);
    ASSERT_EQ(first.buffer.indexCount, 6);
    // Four vertices of 36 bytes, then six indices of 2 bytes: the order of the chunks must leave
    // no trace in either array.
    EXPECT_EQ(std::memcmp(first.buffer.vertices, second.buffer.vertices, 4 * 36), 0);
    EXPECT_EQ(std::memcmp(first.buffer.indices, second.buffer.indices, 12), 0);
    EXPECT_EQ(first.buffer.indices[2], 2);
    EXPECT_EQ(first.bounds[5], 5.0f);
}

TEST_F(MeshFileTest, UnknownTagOrTruncationEndsTheFileAndDamageIsRefused) {
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
        uint8_t firstColorByte;
    };
    Bytes truncated = joined({headerChunk(4, 6), indexChunk(kQuadIndices), vertexChunk(kGreen)});
    truncated.resize(truncated.size() - 40);  // the last vertex and a part of the third
    // An unknown tag or an early end stops the reading but still counts as loaded. Data before its
    // header, an index of 4 where the last vertex is 3, or a count over 65535 makes the whole file
    // refused.
    const Case cases[] = {
        {"unknown third tag", joined({headerChunk(4, 6), indexChunk(kQuadIndices), Bytes{'X', 'X', 'X', 'X'},
                                      vertexChunk(kGreen)}),
         true, 0},
        {"truncated vertices", truncated, true, 0},
        {"indices before the header", joined({indexChunk(kQuadIndices), headerChunk(4, 6)}), false, 0},
        {"vertices before the header", joined({vertexChunk(kGreen), headerChunk(4, 6)}), false, 0},
        {"index past the vertices", joined({headerChunk(4, 6), indexChunk({0, 1, 4, 2, 3, 0}), vertexChunk(kGreen)}),
         false, 0},
        {"counts beyond 16 bits", joined({headerChunk(70000, 6)}), false, 0},
        {"no header at all", Bytes{1, 2, 3}, false, 0},
    };
    // A mesh whose format has no vertex size reads nothing.
    f::Mesh sizeless(0x80);
    // The loop below loads this same file into a mesh with a known format, so the refusal can only
    // come from the format.
    EXPECT_FALSE(f::readMeshFile(cases[0].file.data(), cases[0].file.size(), sizeless));
    for (const Case& c : cases) {
        f::Mesh mesh(f::kVertexPTNC);
        EXPECT_EQ(f::readMeshFile(c.file.data(), c.file.size(), mesh), c.loads) << c.what;
        if (!c.loads) {
            // A refused file must leave the mesh empty, even when the header or one of the chunks
            // had already been accepted.
            EXPECT_EQ(mesh.buffer.vertices, nullptr) << c.what;
            EXPECT_EQ(mesh.buffer.vertexCount, 0) << c.what;
        } else {
            EXPECT_EQ(mesh.buffer.vertexCount, 4) << c.what;
            // What was read stays, the rest is zero.
            EXPECT_EQ(mesh.buffer.vertices[32], c.firstColorByte) << c.what;
        }
    }
}

TEST_F(MeshFileTest, ReleasedCachedMeshReloadsFromItsFileBeforeDrawing) {
    // Eight filler bytes stand before the header, so the mesh loads only if the offset 8 is
    // respected, on the first load and again on the reload.
    addData("/mesh/quad.msh", joined({Bytes(8, 0xEE), headerChunk(4, 6), indexChunk(kQuadIndices), vertexChunk(kGreen)}));
    openPacks();
    startGraphics(0, true);
    f::Mesh* mesh = f::loadMeshFile("/mesh/quad.msh", nullptr, 8, f::kVertexPTNC);
    ASSERT_NE(mesh, nullptr);
    mesh->buffer.upload(true);
    f::GfxCacheItemMesh* item = f::GfxCacheItemMesh::create(mesh, f::kVertexPTNC);
    // Path and offset must be the ones the mesh was loaded with, since the reload finds the data
    // through them.
    item->setName("/mesh/quad.msh", 8);
    item->references = 1;
    f::GfxCache::meshes().insert(item);
    // The cache counts 144 bytes of vertices and 12 bytes of indices, 156 together.
    EXPECT_EQ(f::GfxCache::meshes().total(), 4 * 36 + 12);

    // Unloading drops the hardware data and takes its bytes off the total, but the Mesh object
    // itself stays, so the pointer can still be drawn.
    f::GfxCache::meshes().unloadItem(item);
    ASSERT_FALSE(mesh->buffer.hardware->isValid());
    EXPECT_EQ(f::GfxCache::meshes().total(), 0);

    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::ShaderI* shader = f::ShaderTable::use(3);
    const f::Matrix4 identity = f::Matrix4::identity();
    // The file's corners are already in clip space, so the identity matrix makes the quad cover
    // the whole view.
    shader->setMatrix4(f::kUniformMvp, identity.m);
    shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
    // Nothing here reloads the mesh by hand: the draw call has to notice the released data and
    // restore it first. The checks below expect the upload and the 156 bytes to be back.
    f::drawMesh(mesh, 6);
    f::ShaderTable::release();
    EXPECT_TRUE(mesh->buffer.hardware->isValid());
    EXPECT_EQ(f::GfxCache::meshes().total(), 4 * 36 + 12);
    const f::ImageBuffer screen = readScreen();
    // The centre and a point near the corner are both green, so both triangles were drawn from the
    // restored data.
    EXPECT_EQ(kvtest::pixelAt(screen, 160, 90), 0x00FF00FFu);
    EXPECT_EQ(kvtest::pixelAt(screen, 2, 2), 0x00FF00FFu);
}

TEST_F(MeshFileTest, MissingOrDamagedFileIsReportedAndGivesNull) {
    addData("/mesh/bad.msh", joined({indexChunk(kQuadIndices)}));
    openPacks();
    startGraphics(2, false);
    std::vector<std::string> seen;
    // The observer takes a plain function, so the lambda captures nothing and reaches the list
    // through the context pointer.
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &seen);
    EXPECT_EQ(f::loadMeshFile("/mesh/none.msh", nullptr, 0, f::kVertexPTNC), nullptr);
    EXPECT_EQ(f::loadMeshFile("/mesh/bad.msh", nullptr, 0, f::kVertexPTNC), nullptr);
    // An offset of 1 MiB lies far behind the end of this small file, so there is nothing to read
    // there.
    EXPECT_EQ(f::loadMeshFile("/mesh/bad.msh", nullptr, 1 << 20, f::kVertexPTNC), nullptr);
    // The observer points at the local list, so it is removed before the list goes away. The
    // checks before this line are EXPECTs, which do not leave the test early.
    f::AppError::instance().setObserver(nullptr, nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "Cannot open:\n/mesh/none.msh");
    EXPECT_NE(seen[1].find("/mesh/bad.msh"), std::string::npos);
}

TEST(MeshRibbon, CountsStepsAndCapacity) {
    f::Mesh* mesh = nullptr;
    f::createRibbonMesh(mesh);
    // Points are x, y pairs: a path of two points from (0, 0) to (10, 0).
    const float two[4] = {0, 0, 10, 0};
    f::buildRibbonMesh(mesh, two, 2, 2, false, 4);
    EXPECT_EQ(mesh->buffer.vertexCount, 12);  // 4 head rings and 2 body rings
    // Six rings of two vertices have five gaps, and each gap takes two triangles: 5 x 6 = 30
    // indices.
    EXPECT_EQ(mesh->buffer.indexCount, 30);
    // The ribbon's first ring across (0, 0) is two points +-half width apart.
    const auto* v = reinterpret_cast<const f::VertexPTNC*>(mesh->buffer.vertices);
    // The width is 4 and the path runs along x, so the first ring lies 2 above and 2 below it.
    EXPECT_FLOAT_EQ(v[0].y, 2.0f);
    EXPECT_FLOAT_EQ(v[1].y, -2.0f);
    EXPECT_EQ(v[0].color[3], 0);  // the head fades in
    // Vertex 7 belongs to ring 3 of the four head rings. 0.75^1.5 is about 0.6495, times 255 about
    // 165.6, cut down to 165.
    EXPECT_EQ(v[7].color[3], 165);  // (3/4)^1.5 x 255: the head's power
    for (uint32_t i = 0; i < mesh->buffer.indexCount; ++i) EXPECT_LT(mesh->buffer.indices[i], 12);

    // A single point has no direction to lay a ring across, so the mesh is emptied. The counts of
    // the earlier build must not remain, or the old ribbon would be drawn again.
    f::buildRibbonMesh(mesh, two, 1, 1, false, 4);
    EXPECT_EQ(mesh->buffer.vertexCount, 0);
    EXPECT_EQ(mesh->buffer.indexCount, 0);

    // Step 0 ends (as step 1) and a long path stops at the arrays' end.
    std::vector<float> path;
    for (int i = 0; i < 900; ++i) path.insert(path.end(), {float(i), float(i % 7)});
    f::buildRibbonMesh(mesh, path.data(), 900, 0, true, 4);
    EXPECT_LE(mesh->buffer.vertexCount, f::kRibbonVertexCapacity);
    EXPECT_LE(mesh->buffer.indexCount, f::kRibbonIndexCapacity);
    EXPECT_GT(mesh->buffer.vertexCount, 500);
    // When the path is cut off, the last indices must not point at rings that were never written.
    for (uint32_t i = 0; i < mesh->buffer.indexCount; ++i) ASSERT_LT(mesh->buffer.indices[i], mesh->buffer.vertexCount);

    // A faded tail: 12 points, step 1 -> the last two rings are transparent.
    std::vector<float> twelve;
    for (int i = 0; i < 12; ++i) twelve.insert(twelve.end(), {float(i) * 5, 0});
    f::buildRibbonMesh(mesh, twelve.data(), 12, 1, true, 4);
    v = reinterpret_cast<const f::VertexPTNC*>(mesh->buffer.vertices);
    const uint16_t last = uint16_t(mesh->buffer.vertexCount - 1);
    EXPECT_EQ(v[last].color[3], 0);
    // Rings are two vertices each, so last - 4 lies in the third ring from the end, the first one
    // not faded.
    EXPECT_EQ(v[last - 4].color[3], 255);
    f::deleteMeshPtr(mesh);
    EXPECT_EQ(mesh, nullptr);
}

TEST(MeshRibbon, BandJoinsTwoLists) {
    f::Mesh* mesh = nullptr;
    f::createRibbonMesh(mesh);
    const float a[6] = {0, 0, 1, 0, 2, 0};
    const float b[6] = {0, 1, 1, 1, 2, 1};
    f::buildBandMesh(mesh, a, b, 3, 3);
    ASSERT_EQ(mesh->buffer.vertexCount, 6);
    // Nine indices make three triangles, one in the first term and two in the second. Vertex 0 is
    // written but belongs to none of them.
    ASSERT_EQ(mesh->buffer.indexCount, 3 * 1 + 3 * 2);
    const std::vector<uint16_t> expected = {1, 2, 4, 3, 1, 4, 4, 2, 5};
    EXPECT_EQ(std::vector<uint16_t>(mesh->buffer.indices, mesh->buffer.indices + 9), expected);
    const auto* v = reinterpret_cast<const f::VertexPTNC*>(mesh->buffer.vertices);
    EXPECT_EQ(v[0].color[3], 0);
    EXPECT_EQ(v[3].color[3], 0);
    EXPECT_EQ(v[4].color[3], 255);
    // One list with a single point spans no band, so the mesh is emptied although the other list
    // has three.
    f::buildBandMesh(mesh, a, b, 1, 3);
    EXPECT_EQ(mesh->buffer.vertexCount, 0);
    f::deleteMeshPtr(mesh);
}

}  // namespace

namespace {

class ModelMeshDrawTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        dir_ = std::make_unique<packtest::PackDir>();
        // The pack is opened by its bare name, so the directory has to be set first.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        startGraphics(0, true);
    }
    void TearDown() override {
        // Released here because the member's own destructor would run only after the base
        // teardown.
        dir_.reset();
        GfxTest::TearDown();
    }
    std::unique_ptr<packtest::PackDir> dir_;
};

TEST_F(ModelMeshDrawTest, ResModelMeshLoadsAndDraws) {
    kv::ResourceObject model;
    ASSERT_EQ(model.loadModel("/world/3d/level/switch.res"), kv::ResourceObject::LoadOk);
    ASSERT_NE(model.m_mesh, nullptr);
    f::Mesh* mesh = f::meshFromModelMesh(*model.m_mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->buffer.vertexCount, model.m_mesh->m_vertexCount);
    EXPECT_TRUE(mesh->buffer.hardware->isValid());

    // Looking down on the box, it fills the middle of the view.
    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    // The aspect ratio is that of the 320 x 180 screen, so the box is not stretched.
    f::setPerspectiveProjection(60, 320.0f / 180.0f, 0.1f, 20);
    // The eye is moved 0.01 along z because a view straight down would be parallel to the up
    // vector, and no sideways axis could be worked out from the two.
    f::setViewLookAt({0, 3, 0.01f}, {0, 0, 0}, {0, 1, 0});
    f::ShaderI* shader = f::ShaderTable::use(0);
    // The projection stands on the left, so a point goes through the view first.
    const f::Matrix4 mvp = f::g_camera.projection * f::g_camera.view;
    shader->setMatrix4(f::kUniformMvp, mvp.m);
    shader->setVec4(f::kUniformColor, 1, 0.5f, 0, 1);
    f::drawMesh(mesh, mesh->buffer.indexCount);
    f::ShaderTable::release();
    const f::ImageBuffer screen = readScreen();
    // Pixels read as red, green, blue, alpha from the high byte down. Green 0.5 x 255 = 127.5 is
    // rounded up to 0x80.
    EXPECT_EQ(kvtest::pixelAt(screen, 160, 90), 0xFF8000FFu);
    EXPECT_EQ(kvtest::pixelAt(screen, 5, 5), 0x000000FFu);
    delete mesh;

    // An index past the vertices is refused.
    kv::ModelMesh broken(kv::ModelMesh::FORMAT_TEXTURED);
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    broken.setHead(3, 3, lo, hi);
    // With three vertices the highest valid index is 2, so the 3 is one too far.
    broken.m_indices = {0, 1, 3};
    EXPECT_EQ(f::meshFromModelMesh(broken), nullptr);
    // Only the index changes, so the mesh being accepted now shows that the index alone caused the
    // refusal.
    broken.m_indices = {0, 1, 2};
    f::Mesh* fine = f::meshFromModelMesh(broken);
    EXPECT_NE(fine, nullptr);
    delete fine;
}

}  // namespace

namespace {

class RibbonDrawTest : public kvtest::GfxTest {};

TEST_F(RibbonDrawTest, RibbonAndBandDrawThroughTheVertexColourShader) {
    startGraphics(0, true);
    f::gl().ClearColor(0.15f, 0.15f, 0.2f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::g_gfxState->setBlendMode(1);
    // The camera looks at the x-y plane in pixel units, y down.
    f::g_camera.projection = f::orthographicMatrix(0, 320, 180, 0, -10, 10);
    f::g_camera.view = f::Matrix4::identity();
    std::vector<float> arc;
    for (int i = 0; i < 30; ++i) {
        const float t = float(i) / 29.0f;
        // x runs from 20 to 220. y starts at 150, reaches its smallest value of about 101 near t =
        // 0.62 and ends at 150 - 160 + 130 = 120, so the ribbon bends on the screen.
        arc.insert(arc.end(), {20 + 200 * t, 150 - 160 * t + 130 * t * t});
    }
    f::Mesh* ribbon = nullptr;
    f::createRibbonMesh(ribbon);
    f::buildRibbonMesh(ribbon, arc.data(), 30, 2, true, 16);
    const float orange[4] = {1, 0.6f, 0.2f, 1};
    f::drawVertexColorMesh(ribbon, orange);
    // Both lists start at (240, 40), so the band opens from a single point.
    const float a[8] = {240, 40, 260, 60, 280, 90, 300, 140};
    const float b[8] = {240, 40, 250, 80, 262, 120, 270, 160};
    // The band overwrites the ribbon in the same mesh, which works because the ribbon has already
    // been drawn.
    f::buildBandMesh(ribbon, a, b, 4, 4);
    const float blue[4] = {0.4f, 0.7f, 1, 1};
    f::drawVertexColorMesh(ribbon, blue);
    f::deleteMeshPtr(ribbon);
    // The whole screen is compared with the stored picture, so a change to the points, colours,
    // width or blend mode above needs a new picture.
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "engine/gfx/golden/ribbon.png", {2, 0.003}));
}

}  // namespace

namespace {

// Uses the fixture that opens the built data pack, because both sample files are read from it.
TEST_F(ModelMeshDrawTest, SampleJpegAndMeshFileOfThePacksLoad) {
    f::Mesh* mesh = f::loadMeshFile("/mesh/sample_quad.msh", nullptr, 0, f::kVertexPTNC);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->buffer.vertexCount, 4);
    EXPECT_EQ(mesh->buffer.indexCount, 6);
    delete mesh;
    uint32_t length = 0;
    std::string error;
    uint8_t* bytes = f::ResourcePack::readWhole("/img/sample_gradient.jpg", 0, 0, length, error);
    ASSERT_NE(bytes, nullptr) << error;
    f::Texture texture;
    EXPECT_TRUE(texture.loadJpeg(bytes, length));
    // The caller owns the array from readWhole and frees it with delete[]. The texture has been
    // loaded by now, and the checks below do not need the file's bytes.
    delete[] bytes;
    EXPECT_EQ(texture.width, 32.0f);
    EXPECT_EQ(texture.height, 16.0f);
    EXPECT_TRUE(texture.isLoaded());
}

}  // namespace
