// The sample bodies the skinned queues draw carry a two-bone skin: they load
// with their bone tree, go up to the device and, drawn by the skinned toon
// shader, bend where the upper bone turns while the lower half stays put.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ShaderDrawing.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/GoldenImage.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/shaders/GameShaders.h"

namespace {

using kvtest::HeadlessGl;

class VisualSkinnedBodyTest : public kvtest::GfxTest {
protected:
    // The sample bodies fill a unit's outline (about one model unit across).
    static constexpr float kDrawScale = 0.75f;
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        startGraphics(0, true);
        ASSERT_EQ(kv::createGameShaders(), 0);
        kv::initModelGraphics();
        f::g_gfxState->setBlendMode(0);
    }
    void TearDown() override {
        f::GfxPlatform* platform = f::GfxPlatform::current();
        for (f::TextureDataHW* texture : textures) {
            platform->deleteTexture(texture);
            delete texture;
        }
        kv::shutdownModelGraphics();
        f::GfxCache::clearAll();
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        GfxTest::TearDown();
    }
    void bindSolid(uint32_t unit, std::array<uint8_t, 4> colour) {
        f::TextureDataHW* texture =
            gfxtest::makeTexture(4, 4, f::kTextureClamp, [&](int, int) { return colour; });
        textures.push_back(texture);
        f::GfxPlatform::current()->bindTexture(texture, unit);
    }
    // Draws the body's skinned mesh at kDrawScale times its size with bone 1
    // moved right by `shift` (model units); the rest of the palette identity.
    f::ImageBuffer drawBent(const kv::ResourceObject& body, float shift) {
        bindSolid(0, {255, 255, 255, 255});
        bindSolid(1, {0, 0, 0, 0});
        bindSolid(2, {255, 255, 255, 255});
        f::ShaderI* shader = f::ShaderTable::use(60);
        f::Matrix4 mvp = f::Matrix4::identity();
        mvp.m[0] = mvp.m[5] = mvp.m[10] = kDrawScale;
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        const f::Matrix4 identity = f::Matrix4::identity();
        for (int32_t id = 1; id <= 3; ++id) shader->setMatrix4(id, identity.m);
        shader->setVec4(f::kUniformLight, 0, 0, 1, 0);
        kv::ModelSkin& skin = *body.m_skin;
        skin.resetPalette();
        f::Matrix4 moved = identity;
        moved.m[12] = shift;
        EXPECT_TRUE(skin.setBoneMatrix(1, moved.m));
        shader->setMatrix4Array(f::kUniformSpecific11, &skin.m_bones[0][0], skin.getPaletteCount());
        f::gl().ClearColor(0, 0, 0, 0);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::Mesh* mesh = kv::engineMeshOf(skin.m_mesh.get());
        EXPECT_NE(mesh, nullptr);
        if (mesh) f::drawMesh(mesh, mesh->buffer.indexCount);
        f::ShaderTable::unbind();
        return readScreen();
    }
    // Coverage (alpha) at a model point drawn at kDrawScale times its size.
    static int coveredAt(const f::ImageBuffer& image, float x, float y) {
        const int px = static_cast<int>((kDrawScale * x + 1.0f) * 0.5f * HeadlessGl::kWidth);
        const int py = static_cast<int>((1.0f - kDrawScale * y) * 0.5f * HeadlessGl::kHeight);
        return gfxtest::pixel(image, px, py)[3];
    }
    std::vector<f::TextureDataHW*> textures;
};

TEST_F(VisualSkinnedBodyTest, SampleBodiesOfTheSkinnedQueuesLoadWithTwoBones) {
    // Body 0 of the models whose units the skinned queues draw.
    for (int model : {6, 9, 12, 23, 26, 28, 36, 38, 40, 42}) {
        SCOPED_TRACE(model);
        char path[64];
        std::snprintf(path, sizeof path, "/world/3d/unit/kv_unit%.2d_body0.res", model);
        kv::ResourceObject body;
        ASSERT_EQ(body.loadModel(path), kv::ResourceObject::LoadOk);
        ASSERT_TRUE(body.m_skin && body.m_skin->m_mesh);
        EXPECT_EQ(body.m_skin->getPaletteCount(), 2);
        const kv::ModelMesh& mesh = *body.m_skin->m_mesh;
        EXPECT_LE(mesh.m_indexCount / 3, 150u);  // low-poly for the software renderer
        bool lower = false;
        bool upper = false;
        for (uint32_t v = 0; v < mesh.m_vertexCount; ++v) {
            float w[4];
            std::memcpy(w, mesh.m_vertices.data() + v * mesh.m_vertexSize + 32, sizeof w);
            EXPECT_NEAR(w[0] + w[2], 1.0f, 1e-6f);
            lower |= w[0] == 1.0f && w[1] == 0.0f;
            upper |= w[2] == 1.0f && w[3] == 1.0f;
        }
        EXPECT_TRUE(lower && upper);
        body.uploadModel();
        EXPECT_NE(kv::engineMeshOf(body.m_skin->m_mesh.get()), nullptr);
        EXPECT_FALSE(body.m_skin->m_mesh->hasCpuArrays());
    }
}

TEST_F(VisualSkinnedBodyTest, TheUpperBoneMovesTheTopWhileTheBottomStays) {
    kv::ResourceObject body;
    ASSERT_EQ(body.loadModel("/world/3d/unit/kv_unit06_body0.res"), kv::ResourceObject::LoadOk);
    body.uploadModel();
    ASSERT_TRUE(body.m_skin);
    const f::ImageBuffer still = drawBent(body, 0.0f);
    const f::ImageBuffer bent = drawBent(body, 0.78f);
    // The sphere (radius 0.52): its bottom cap is on bone 0 alone, its top
    // cap (above 0.26) on bone 1 alone.
    EXPECT_EQ(coveredAt(still, 0.0f, -0.44f), 255);
    EXPECT_EQ(coveredAt(bent, 0.0f, -0.44f), 255);
    EXPECT_EQ(coveredAt(still, 0.0f, 0.44f), 255);
    EXPECT_EQ(coveredAt(bent, 0.0f, 0.44f), 0);
    EXPECT_EQ(coveredAt(still, 0.78f, 0.44f), 0);
    EXPECT_EQ(coveredAt(bent, 0.78f, 0.44f), 255);
    body.releaseModel();
}

// As a player sees them: the sphere body and the box-and-capsule body, each
// straight and with the upper bone turned 0.6 rad in the screen plane about
// the joint, toon-shaded with an environment on a grey background.
TEST_F(VisualSkinnedBodyTest, BentBodiesAsAPlayerSeesThem) {
    f::TextureDataHW* ramp = gfxtest::makeTexture(8, 2, f::kTextureClamp, [](int x, int) {
        const uint8_t band = static_cast<uint8_t>(x < 3 ? 70 : x < 6 ? 160 : 245);
        return std::array<uint8_t, 4>{band, uint8_t(band * 3 / 4), uint8_t(band / 3), 255};
    });
    f::TextureDataHW* checker = gfxtest::makeTexture(8, 8, 0, [](int x, int y) {
        const uint8_t v = ((x + y) & 1) ? 255 : 190;
        return std::array<uint8_t, 4>{v, v, v, 255};
    });
    f::TextureDataHW* env = gfxtest::makeTexture(8, 8, f::kTextureClamp, [](int x, int y) {
        return std::array<uint8_t, 4>{uint8_t(x * 8), uint8_t(y * 8), 60, 0};
    });
    textures.insert(textures.end(), {ramp, checker, env});
    kv::ResourceObject bodies[2];
    const char* const paths[2] = {"/world/3d/unit/kv_unit06_body0.res", "/world/3d/unit/kv_unit09_body0.res"};
    for (int b = 0; b < 2; ++b) {
        ASSERT_EQ(bodies[b].loadModel(paths[b]), kv::ResourceObject::LoadOk);
        bodies[b].uploadModel();
        ASSERT_TRUE(bodies[b].m_skin);
    }
    f::g_gfxState->setDepthTest(1, true);
    f::g_gfxState->setCullMode(1);
    f::gl().ClearColor(0.1f, 0.1f, 0.1f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const f::Matrix4 identity = f::Matrix4::identity();
    for (int cell = 0; cell < 4; ++cell) {
        kv::ModelSkin& skin = *bodies[cell / 2].m_skin;
        f::GfxPlatform* platform = f::GfxPlatform::current();
        platform->bindTexture(checker, 0);
        platform->bindTexture(env, 1);
        platform->bindTexture(ramp, 2);
        f::ShaderI* shader = f::ShaderTable::use(60);
        // Four cells across the 320 x 180 screen; half a unit is 27 pixels.
        f::Matrix4 mvp = identity;
        mvp.m[0] = 108.0f / HeadlessGl::kWidth;
        mvp.m[5] = 108.0f / HeadlessGl::kHeight;
        mvp.m[10] = 0.5f;
        mvp.m[12] = -0.75f + 0.5f * float(cell);
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        for (int32_t id = 1; id <= 3; ++id) shader->setMatrix4(id, identity.m);
        shader->setVec4(f::kUniformLight, 0.4f, 0.6f, 0.69f, 0);
        // Bone 1 turned about the joint (0, -0.26, 0) in the screen plane.
        const float angle = (cell % 2) ? 0.6f : 0.0f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        f::Matrix4 bent = identity;
        bent.m[0] = c;
        bent.m[1] = s;
        bent.m[4] = -s;
        bent.m[5] = c;
        bent.m[12] = -0.26f * s;  // joint - R * joint, joint (0, -0.26, 0)
        bent.m[13] = 0.26f * c - 0.26f;
        skin.resetPalette();
        skin.setBoneMatrix(1, bent.m);
        shader->setMatrix4Array(f::kUniformSpecific11, &skin.m_bones[0][0], skin.getPaletteCount());
        f::Mesh* mesh = kv::engineMeshOf(skin.m_mesh.get());
        ASSERT_NE(mesh, nullptr);
        f::drawMesh(mesh, mesh->buffer.indexCount);
        f::ShaderTable::unbind();
    }
    const f::ImageBuffer image = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(image, "visual/resources/golden/skinned_bodies.png", {3, 0.002}));
    for (kv::ResourceObject& body : bodies) body.releaseModel();
}

}  // namespace
