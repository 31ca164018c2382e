// One cell per engine shader with fixed inputs, compared with its golden
// picture: drawn into an offscreen target and into the default framebuffer.
#include <gtest/gtest.h>

#include "engine/gfx/ShaderDrawing.h"
#include "engine/gfx/ShaderTable.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

using gfxtest::FullVertex;
using kvtest::HeadlessGl;

// Slot n goes to column n % 8 and row n / 8. Eight cells of 40 pixels make the sheet 320 wide, so
// a change here moves the cells and needs a new golden.
constexpr int kGfxSheetColumns = 8;
constexpr float kGfxSheetCellWidth = 40, kGfxSheetCellHeight = 36;
// The quad is 6 pixels smaller than its cell both ways, which leaves 3 pixels of background on
// each side and keeps neighbouring cells apart.
constexpr float kGfxSheetQuadWidth = 34, kGfxSheetQuadHeight = 30;
const char kGfxSheetGolden[] = "engine/gfx/golden/engine_shaders_sheet.png";

class GfxContactSheetTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here. Returning early leaves the three pointers null, and TearDown copes with
        // that.
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        platform = f::GfxPlatform::current();
        // A coloured checker with two alpha levels, and a ramp whose alpha
        // grows left to right (masks, lookups, environment, toon, second
        // texture). 30 texels across 34 x 30 pixel quads put no texel edge
        // on a pixel centre, so the picture does not depend on how the
        // rasteriser breaks ties (the default framebuffer is drawn flipped).
        checker = gfxtest::makeTexture(30, 30, 0, [](int x, int y) {
            // The divisor 29 is the last texel index, so red and green run exactly from 0 to 255.
            // Blue flips every 4 texels and alpha every 8: texel (0, 0) has alpha 255, texel (8,
            // 0) has 160.
            return std::array<uint8_t, 4>{uint8_t(x * 255 / 29), uint8_t(y * 255 / 29),
                                          uint8_t(((x / 4 + y / 4) % 2) * 255),
                                          uint8_t((x / 8 + y / 8) % 2 ? 160 : 255)};
        });
        ramp = gfxtest::makeTexture(30, 30, f::kTextureClamp | f::kTextureLinear, [](int x, int y) {
            return std::array<uint8_t, 4>{uint8_t(255 - x * 255 / 29), 128, uint8_t(y * 255 / 29),
                                          uint8_t(x * 255 / 29)};
        });
    }
    void TearDown() override {
        for (f::TextureDataHW* texture : {checker, ramp}) {
            if (!texture) continue;
            // deleteTexture takes the object itself, so it must run before the delete, and both
            // must run before the base TearDown.
            platform->deleteTexture(texture);
            delete texture;
        }
        GfxTest::TearDown();
    }

    void drawSheet(float width, float height) {
        f::g_gfxState->setBlendMode(1);
        // The slot number serves both as shader id and as cell position, so adding a shader at the
        // end leaves the earlier cells where they are.
        for (int32_t slot = 0; slot < f::ShaderTable::kEngineShaderCount; ++slot) drawCell(slot, width, height);
        f::ShaderTable::unbind();
        f::g_gfxState->setBlendMode(0);
    }

    void drawCell(int32_t slot, float width, float height) {
        // Centre of the cell. Slot 9 is column 1, row 1, which gives (60, 54).
        const float cx = (static_cast<float>(slot % kGfxSheetColumns) + 0.5f) * kGfxSheetCellWidth;
        const float cy = (static_cast<float>(slot / kGfxSheetColumns) + 0.5f) * kGfxSheetCellHeight;
        // Both units are bound again for each cell, so a cell does not depend on what the one
        // before left bound.
        platform->bindTexture(checker, 0);
        platform->bindTexture(ramp, 1);
        f::ShaderI* shader = f::ShaderTable::use(slot);
        const f::Matrix4 projection = gfxtest::pixelProjection(width, height);
        // The translation is applied first and the projection second, so the geometry below is
        // given in pixels around the cell centre.
        const f::Matrix4 mvp = projection * gfxtest::translation(cx, cy);
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        shader->setMatrix4(f::kUniformModelViewInv, f::Matrix4::identity().m);
        shader->setVec4(f::kUniformColor, 0.9f, 0.7f, 0.4f, 1.0f);
        shader->setVec4(f::kUniformColor2, 0.15f, 0.1f, 0.2f, 0.0f);
        // Origin and size in texture coordinates: the middle half of the texture. Cases 9 and 12
        // overwrite this same uniform with their points.
        shader->setVec4(f::kUniformRect, 0.25f, 0.25f, 0.5f, 0.5f);
        shader->setVec4(f::kUniformLight, 0.3f, 0.5f, 0.8f, 0.0f);
        if (shader->hasUniform(f::kUniformToon)) shader->setInt(f::kUniformToon, 1);

        gfxtest::QuadStyle style;
        // The normals lean outwards at the corners and are close to unit length: the root of 0.25
        // + 0.25 + 0.49 is about 0.995.
        const float lit[4][3] = {{-0.5f, -0.5f, 0.7f}, {0.5f, -0.5f, 0.7f}, {0.5f, 0.5f, 0.7f}, {-0.5f, 0.5f, 0.7f}};
        const uint8_t colours[4][4] = {{255, 60, 60, 255}, {60, 255, 60, 255}, {60, 60, 255, 128}, {255, 255, 255, 255}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) {
                if (k < 3) style.normal[i][k] = lit[i][k];
                style.color[i][k] = colours[i][k];
            }
        // Cases 9 and 12 draw their own geometry and return. The others change the style or a
        // uniform and go on to the shared quad below, so such changes must be made before
        // quadVertices is called.
        switch (slot) {
            case 9: {  // a line between two uniform points
                const float points[6] = {-16, 13, 0, 16, -13, 0};
                shader->setVec3Array(f::kUniformRect, points, 2);
                // The x of each vertex is an index into the uniform points, not a position; y and
                // z stay 0.
                const float indices[6] = {0, 0, 0, 1, 0, 0};
                f::MeshDataHW mesh(12, 0x01);
                f::g_gfxState->setLineWidth(1);
                platform->drawLineArray(&mesh, indices, 2);
                return;
            }
            case 12: {  // a triangle of three uniform points
                const float points[9] = {-16, 14, 0, 16, 14, 0, 0, -14, 0};
                shader->setVec3Array(f::kUniformRect, points, 3);
                const float vertices[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
                const uint16_t indices[3] = {0, 1, 2};
                f::MeshDataHW mesh(12, 0x01);
                platform->drawTrianglesClient(&mesh, vertices, 3, indices, 3);
                return;
            }
            case 11:  // edge distance across the quad
                // Corners 1 and 2 lie on the same side, so the distance grows from 0 to 0.02
                // across the quad. At a quarter of the way it is 0.005, where
                // EngineShaderPixelsTest expects half the alpha.
                for (int i = 0; i < 4; ++i) style.normal[i][0] = (i == 1 || i == 2) ? 0.02f : 0.0f;
                break;
            case 15: shader->setVec2(f::kUniformSpecific11, 0.3f, 1.0f); break;
            case 17:  // no offset, turned by 0.4 radians
                for (auto& normal : style.normal) normal[0] = 0, normal[1] = 0, normal[2] = 0.4f;
                break;
            case 20: shader->setVec2(f::kUniformSpecific11, 0.25f, 0.0f); break;
            case 21: shader->setVec2(f::kUniformSpecific11, 0.6f, 0.0f); break;
            // The red of the ramp on unit 1 falls from 255 to 0, so a cut-off of 0.5 shows both
            // outcomes in one cell.
            case 22: shader->setFloat(f::kUniformSpecific11, 0.5f); break;
            case 32:
            case 33: {
                float bones[16 * 16];
                // Sixteen identity matrices of 16 floats, matrix b starting at b * 16. With these
                // the skinned quad stays where it is, whichever bones its vertices name.
                for (int b = 0; b < 16; ++b) std::copy_n(f::Matrix4::identity().m, 16, bones + b * 16);
                shader->setMatrix4Array(f::kUniformSpecific11, bones, 16);
                break;
            }
            case 36:
                shader->setFloat(f::kUniformSpecific11, 1.5f);  // a fixed time
                shader->setVec2(f::kUniformSpecific12, width, height);
                break;
            default: break;
        }
        std::vector<FullVertex> vertices = gfxtest::quadVertices(kGfxSheetQuadWidth, kGfxSheetQuadHeight, style);
        if (slot == 18) {
            // Positions go through untransformed: give them in clip space.
            for (FullVertex& v : vertices) {
                // The w of the result is dropped, which is right as long as the projection leaves
                // w at 1.
                const f::Vector4 clip = f::transformPoint(mvp, {v.position[0], v.position[1], 0, 1});
                v.position[0] = clip.x, v.position[1] = clip.y, v.position[2] = clip.z;
            }
        }
        gfxtest::drawFullVertices(vertices, {0, 1, 2, 0, 2, 3});
    }

    f::GfxPlatform* platform = nullptr;
    f::TextureDataHW* checker = nullptr;
    f::TextureDataHW* ramp = nullptr;
};

const float kGfxSheetBackground[4] = {0.12f, 0.12f, 0.16f, 1.0f};

TEST_F(GfxContactSheetTest, EngineShadersInAnOffscreenTarget) {
    f::TextureOffscreen* target = platform->createTextureOffscreen();
    target->init(HeadlessGl::kWidth, HeadlessGl::kHeight, f::TextureOffscreen::kDepth);
    target->beginRender({HeadlessGl::kWidth, HeadlessGl::kHeight}, kGfxSheetBackground);
    drawSheet(HeadlessGl::kWidth, HeadlessGl::kHeight);
    target->endRender();
    // The rows read from the target come in the opposite order to those of the golden, so they are
    // flipped before the comparison.
    const f::ImageBuffer sheet = gfxtest::flipRows(target->readPixels());
    target->destroy();
    delete target;
    EXPECT_TRUE(kvtest::matchesGolden(sheet, kGfxSheetGolden));
}

TEST_F(GfxContactSheetTest, EngineShadersInTheDefaultFramebuffer) {
    f::g_gfxState->setClearColor(kGfxSheetBackground);
    // No beginRender sets things up here, so the test sets the clear colour and the viewport
    // itself before clearing, with the background the offscreen sheet uses.
    f::g_gfxState->resetViewport();
    f::g_gfxState->clear();
    drawSheet(HeadlessGl::kWidth, HeadlessGl::kHeight);
    // The golden is the one the offscreen test uses, so the two ways of drawing must also agree
    // with each other.
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), kGfxSheetGolden));
}

}  // namespace
