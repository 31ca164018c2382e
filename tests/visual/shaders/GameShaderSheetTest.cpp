// A contact sheet of the toon family on lit spheres, as a player would see
// units drawn with them: toon, toon with environment, sphere-mapped, toon
// fog, grey fog and emissive toon with environment.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFactory.h"
#include "engine/gfx/ShaderDrawing.h"
#include "engine/gfx/ShaderTable.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/shaders/GameShaders.h"

namespace {

using kvtest::HeadlessGl;

class VisualGameShaderSheetTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        ASSERT_EQ(kv::createGameShaders(), 0);
        platform = f::GfxPlatform::current();
    }
    void TearDown() override {
        for (f::TextureDataHW* texture : textures) {
            platform->deleteTexture(texture);
            delete texture;
        }
        delete sphere;
        GfxTest::TearDown();
    }
    f::GfxPlatform* platform = nullptr;
    f::Mesh* sphere = nullptr;
    std::vector<f::TextureDataHW*> textures;
};

TEST_F(VisualGameShaderSheetTest, ToonFamilyOnSpheres) {
    // Ramp: row 0 three bands dark blue -> light blue, row 1 warm bands.
    f::TextureDataHW* ramp = gfxtest::makeTexture(8, 2, f::kTextureClamp, [](int x, int y) {
        const uint8_t band = static_cast<uint8_t>(x < 3 ? 60 : x < 6 ? 150 : 240);
        return y == 0 ? std::array<uint8_t, 4>{uint8_t(band / 3), uint8_t(band / 2), band, 255}
                      : std::array<uint8_t, 4>{band, uint8_t(band / 2), uint8_t(band / 4), 255};
    });
    f::TextureDataHW* checker = gfxtest::makeTexture(8, 8, 0, [](int x, int y) {
        const uint8_t v = ((x + y) & 1) ? 255 : 200;
        return std::array<uint8_t, 4>{v, v, v, uint8_t((x + y) & 1 ? 255 : 96)};
    });
    f::TextureDataHW* env = gfxtest::makeTexture(8, 8, f::kTextureClamp, [](int x, int y) {
        return std::array<uint8_t, 4>{uint8_t(x * 30), uint8_t(120 + y * 15), 90, 160};
    });
    textures = {ramp, checker, env};
    sphere = f::createSphereMesh(2, true, 1.0f);
    ASSERT_NE(sphere, nullptr);
    f::g_gfxState->setBlendMode(0);
    f::g_gfxState->setDepthTest(1, true);
    f::g_gfxState->setCullMode(1);
    f::gl().ClearColor(0.1f, 0.1f, 0.1f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int32_t slots[6] = {56, 57, 54, 62, 63, 59};
    const f::Matrix4 identity = f::Matrix4::identity();
    for (int i = 0; i < 6; ++i) {
        platform->bindTexture(checker, 0);
        platform->bindTexture(env, 1);
        platform->bindTexture(ramp, 2);
        f::ShaderI* shader = f::ShaderTable::use(slots[i]);
        // 3 x 2 cells of the 320 x 180 screen, spheres 50 pixels across.
        f::Matrix4 model = f::Matrix4::identity();
        model.m[0] = 50.0f / HeadlessGl::kWidth;
        model.m[5] = 50.0f / HeadlessGl::kHeight;
        model.m[10] = 0.25f;
        model.m[12] = -2.0f / 3.0f + float(i % 3) * (2.0f / 3.0f);
        model.m[13] = i < 3 ? 0.5f : -0.5f;
        shader->setMatrix4(0, model.m);
        shader->setMatrix4(1, identity.m);
        shader->setMatrix4(2, identity.m);
        shader->setMatrix4(3, identity.m);
        shader->setVec4(7, 0.4f, 0.6f, 0.69f, 0);  // light from the upper right, towards the viewer
        shader->setVec4(4, 0.05f, 0.05f, 0.0f, 0.0f);
        if (slots[i] == 63) shader->setVec4(4, 1.0f, 0.9f, 0.7f, 1.0f);  // warm grey, ramp row 1
        if (slots[i] == 62 || slots[i] == 63) {
            // Pushed back so the fog grows from the front (clip z 0.25) to the back (0.75).
            model.m[14] = 0.5f;
            shader->setMatrix4(0, model.m);
            shader->setVec4(12, 0.1f, 0.1f, 0.1f, 1);
            shader->setFloat(13, 1.0f);
        }
        f::drawMesh(sphere, sphere->buffer.indexCount);
        f::ShaderTable::unbind();
    }
    const f::ImageBuffer image = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(image, "visual/shaders/golden/toon_family.png", {3, 0.002}));
}

}  // namespace
