// The platform factory, the dummy platform and the texture format sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gfx/GfxPlatformDummy.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/TextureFormat.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

// Drives the platform factory through real and dummy kinds, runs a whole session on the dummy
// platform, and tabulates texture sizes and mipmap counts. The factory keeps one current platform
// behind static calls, so these tests share that state and each starts by creating its own or
// destroying the last. The dummy session follows the order a program needs: platform, then state
// object, then engine shaders, then meshes, textures and targets, with teardown running backwards.
// It uses no GL fixture, since it unloads the GL table itself.
class GfxFactoryTest : public kvtest::GfxTest {};

TEST_F(GfxFactoryTest, TypeWordAndImplementationPerKind) {
    struct Case {
        int32_t kind;
        // An unknown kind is stored as given, so 7 and -3 come back unchanged although both get
        // the dummy; just kind 1 is rewritten, to 0.
        int32_t typeWord;
        bool dummy;
    };
    // 1: this system has no device for the native back end, so OpenGL ES.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {2, 2, true}, {7, 7, true}, {-3, -3, true}};
    for (const Case& c : cases) {
        // Destroying first makes graphicsAlive() false, so the true seen further down can come
        // from this create() and not from the previous case.
        f::GfxPlatform::destroyCurrent();
        ASSERT_FALSE(f::GfxPlatform::graphicsAlive());
        f::GfxPlatform* platform = f::GfxPlatform::create(c.kind);
        ASSERT_NE(platform, nullptr) << c.kind;
        EXPECT_EQ(platform, f::GfxPlatform::current());
        EXPECT_EQ(f::GfxPlatform::typeWord(), c.typeWord) << c.kind;
        EXPECT_TRUE(f::GfxPlatform::graphicsAlive());
        // The two casts are complementary: each platform must pass exactly one of them, which also
        // catches a kind that returned some third class.
        EXPECT_EQ(dynamic_cast<f::GfxPlatform_Dummy*>(platform) != nullptr, c.dummy) << c.kind;
        EXPECT_EQ(dynamic_cast<f::GfxPlatform_GLES*>(platform) != nullptr, !c.dummy) << c.kind;
    }
}

TEST_F(GfxFactoryTest, ASecondCreateReplacesThePlatform) {
    f::GfxPlatform::create(2);
    f::GfxPlatform* replaced = f::GfxPlatform::create(0);  // the dummy is deleted, not leaked
    EXPECT_EQ(f::GfxPlatform::current(), replaced);
    EXPECT_EQ(f::GfxPlatform::typeWord(), 0);
}

TEST_F(GfxFactoryTest, GlesMeshHandleIsValidOnlyWhileUploaded) {
    startGraphics(0);
    f::GfxPlatform* platform = f::GfxPlatform::current();
    // Twelve bytes a vertex is a position of three floats, so the nine floats below make three
    // vertices.
    f::MeshDataHW* mesh = platform->createMeshData(12, 0x01);
    EXPECT_FALSE(mesh->isValid());
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[3] = {0, 1, 2};
    platform->uploadMesh(mesh, vertices, 3, indices, 3, GL_STATIC_DRAW);
    EXPECT_TRUE(mesh->isValid());
    EXPECT_NE(mesh->vertexArray, 0u);
    platform->releaseMesh(mesh);
    EXPECT_FALSE(mesh->isValid());
    EXPECT_EQ(mesh->vertexArray, 0u);
    // releaseMesh() gives up the GL names and leaves the handle object to its holder, which still
    // has to delete it.
    delete mesh;
}

// The dummy platform runs every operation with no GL at all.
TEST(GfxDummyPlatformTest, RunsEverythingWithoutGl) {
    f::unloadGlApi();  // any GL call would now crash
    f::GfxPlatform::create(2);
    f::GfxPlatform* platform = f::GfxPlatform::current();
    f::createGfxState(2);
    ASSERT_NE(f::g_gfxState, nullptr);
    // The refusal also leaves the record alone: the width of 3 asked for here reads back as 0
    // below.
    EXPECT_FALSE(f::g_gfxState->setScissor(1, 2, 3, 4));
    const f::GfxStateImpl::Rect rect = f::g_gfxState->getScissorRect();
    EXPECT_EQ(rect.w, 0.0f);
    f::g_gfxState->setBlendMode(1);
    f::g_gfxState->clear();

    f::ShaderTable::createEngineShaders();
    for (int32_t slot = 0; slot < f::ShaderTable::kEngineShaderCount; ++slot) {
        f::ShaderI* shader = f::ShaderTable::get(slot);
        ASSERT_NE(shader, nullptr) << slot;
        EXPECT_NE(dynamic_cast<f::ShaderI_Dummy*>(shader), nullptr) << slot;
    }
    f::ShaderI* used = f::ShaderTable::use(13);
    used->setVec4(f::kUniformColor, 1, 1, 1, 1);
    EXPECT_EQ(used->bind(), nullptr);

    // Mapping gives room for exactly what the mesh holds, whatever its size.
    f::MeshDataHW* mesh = platform->createMeshData(36, 0x0F);
    platform->resizeMesh(mesh, 100, 300, GL_STREAM_DRAW);
    f::MappedMesh mapped = platform->mapMesh(mesh);
    ASSERT_NE(mapped.vertices, nullptr);
    ASSERT_NE(mapped.indices, nullptr);
    // Writes every byte the resize asked for, 100 x 36 = 3600 for vertices and then 300 indices,
    // so a smaller allocation would be overrun here.
    std::memset(mapped.vertices, 0xAB, 100 * 36);
    for (int i = 0; i < 300; ++i) mapped.indices[i] = static_cast<uint16_t>(i);
    platform->unmapMesh(mesh);
    // A dummy mesh stays invalid even with memory behind it, yet the draw that follows must still
    // be accepted.
    EXPECT_FALSE(mesh->isValid());
    platform->drawTriangles(mesh, 300);
    platform->releaseMesh(mesh);
    delete mesh;

    f::TextureDataHW* texture = platform->createTextureData();
    // Null data with a length of 0 is accepted, and the name stays 0 because no GL texture is
    // made.
    platform->uploadTexture(texture, 4, 4, nullptr, 0, 0, 0);
    platform->bindTexture(texture, 0);
    EXPECT_EQ(texture->name, 0u);
    platform->deleteTexture(texture);
    delete texture;

    f::TextureOffscreen* target = platform->createTextureOffscreen();
    target->init(64, 64, 0);
    const float clear[4] = {0, 0, 0, 1};
    target->beginRender({64, 64}, clear);
    target->endRender();
    EXPECT_EQ(target->releaseGpu(), 0);
    EXPECT_EQ(target->restoreGpu(), 0);
    EXPECT_TRUE(target->readPixels().empty());
    target->destroy();
    delete target;

    f::ShaderTable::deleteAll();
    f::destroyGfxState();
    f::GfxPlatform::destroyCurrent();
}

TEST(GfxTextureFormatTest, ByteSizesAndMipmapCounts) {
    struct Size {
        int32_t format, w, h;
        size_t bytes;
    };
    // The sizes follow from bytes per pixel: format 0 takes 4 (3 x 5 x 4 = 60), format 1 takes 3,
    // format 3 takes 8, and format 15 takes half a byte (8 x 8 / 2 = 32). Formats 17 and 21 give
    // 0, and so does a negative side, which would otherwise become a huge size_t.
    const Size sizes[] = {
        {15, 8, 8, 32}, {15, 16, 16, 128}, {0, 3, 5, 60}, {3, 2, 2, 32}, {1, 3, 3, 27}, {4, 7, 3, 21},
        {2, 4, 4, 8},   {6, 8, 8, 32},     {7, 8, 8, 64}, {13, 4, 4, 16}, {17, 8, 8, 0}, {21, 8, 8, 0},
        {0, -1, 5, 0},
    };
    for (const Size& s : sizes)
        EXPECT_EQ(f::textureByteSize(s.format, s.w, s.h), s.bytes) << s.format << " " << s.w << "x" << s.h;
    // The longer side decides: 256 halves eight times to reach 1, which makes 9 levels, and 3 goes
    // straight to 1, which makes 2. 65535 and 65536 stand on either side of a step, and an empty
    // picture has no levels.
    const int32_t levels[][3] = {{256, 64, 9}, {1, 1, 1}, {0, 0, 0}, {3, 2, 2}, {1024, 1, 11}, {65535, 1, 16}, {65536, 2, 17}};
    for (const auto& l : levels) EXPECT_EQ(f::mipmapLevelCount(l[0], l[1]), l[2]) << l[0] << "x" << l[1];
}

}  // namespace
