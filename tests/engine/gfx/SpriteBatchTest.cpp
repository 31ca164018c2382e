// The sprite batch: capacities, draws of what was written, nothing drawn
// right after map, release of the mesh.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TexturePackFixture.h"

namespace {

class SpriteBatchTest : public kvtest::TexturePackTest {
protected:
    void SetUp() override {
        TexturePackTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, true);
    }
};

// A w x h quad of one colour at pixel (x, y), the batch shader's
// per-vertex offset and rotation (normal x, y, z) left at zero.
void batchQuad(f::VertexPTNC out[4], float x, float y, float w, float h, uint32_t rgba) {
    const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (int i = 0; i < 4; ++i) {
        out[i] = f::VertexPTNC{};
        out[i].x = corners[i][0];
        out[i].y = corners[i][1];
        out[i].u = out[i].v = 0.5f;
        for (int c = 0; c < 4; ++c) out[i].color[c] = uint8_t(rgba >> (24 - 8 * c));
    }
}

TEST_F(SpriteBatchTest, DrawsWhatWasWrittenAndStopsAtCapacity) {
    f::SpriteBatch batch;
    batch.begin(8, 12, "batch");
    ASSERT_NE(batch.mesh, nullptr);
    EXPECT_EQ(batch.mappedMode, 0u);
    EXPECT_EQ(batch.mesh->buffer.vertexCapacity, 8u);  // exactly the capacity on OpenGL ES
    EXPECT_EQ(f::GfxCache::meshes().size(), 0u);

    // A white texture for the batch shader to multiply.
    f::Texture white;
    white.createSolid(0xFFFFFFFFu);
    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::ShaderI* shader = f::ShaderTable::use(17);
    const f::Matrix4 projection = f::orthographicMatrix(0, 320, 180, 0, -10, 10);
    shader->setMatrix4(f::kUniformMvp, projection.m);
    f::GfxCache::bindTexture(&white, 0);

    batch.map();
    f::VertexPTNC quad[4];
    batchQuad(quad, 10, 10, 40, 30, 0xFF0000FF);
    EXPECT_TRUE(batch.addQuad(quad));
    batchQuad(quad, 100, 50, 20, 20, 0x0000FFFF);
    EXPECT_TRUE(batch.addQuad(quad));
    EXPECT_FALSE(batch.addQuad(quad));  // a third quad does not fit
    EXPECT_EQ(batch.vertexCount, 8u);
    EXPECT_EQ(batch.indexCount, 12u);
    batch.flush();
    f::ShaderTable::release();

    const f::ImageBuffer screen = readScreen();
    EXPECT_EQ(kvtest::pixelAt(screen, 30, 25), 0xFF0000FFu);
    EXPECT_EQ(kvtest::pixelAt(screen, 110, 60), 0x0000FFFFu);
    EXPECT_EQ(kvtest::pixelAt(screen, 80, 25), 0x000000FFu);
    batch.release();
    EXPECT_EQ(batch.mesh, nullptr);
    EXPECT_EQ(batch.vertexCapacity, 0u);
}

TEST_F(SpriteBatchTest, FlushRightAfterMapDrawsNothing) {
    f::SpriteBatch batch;
    batch.begin(64, 96, "batch");
    f::ShaderTable::use(17);
    batch.map();
    kvtest::RecordingGl recording;
    batch.flush();
    EXPECT_EQ(recording.count("glDrawElements"), 0u);
    EXPECT_EQ(recording.count("glDrawArrays"), 0u);
}

TEST_F(SpriteBatchTest, MappedModeKeepsItsMeshInTheMeshCache) {
    // Mesa offers the buffer-mapping extension.
    ASSERT_TRUE(f::gl().hasBufferMapping());
    f::SpriteBatch::preferMappedBuffers(true);
    f::SpriteBatch batch;
    batch.begin(4, 6, "particles");
    EXPECT_EQ(batch.mappedMode, 1u);
    ASSERT_EQ(f::GfxCache::meshes().size(), 1u);
    EXPECT_EQ(f::GfxCache::meshes().total(), 4 * 36 + 6 * 2);
    batch.map();
    ASSERT_NE(batch.vertexWrite, nullptr);
    f::VertexPTNC quad[4];
    batchQuad(quad, 0, 0, 320, 180, 0x00FF00FFu);
    EXPECT_TRUE(batch.addQuad(quad));
    f::Texture white;
    white.createSolid(0xFFFFFFFFu);
    f::ShaderI* shader = f::ShaderTable::use(17);
    const f::Matrix4 projection = f::orthographicMatrix(0, 320, 180, 0, -10, 10);
    shader->setMatrix4(f::kUniformMvp, projection.m);
    f::GfxCache::bindTexture(&white, 0);
    batch.flush();
    f::ShaderTable::release();
    EXPECT_EQ(kvtest::pixelAt(readScreen(), 160, 90), 0x00FF00FFu);
    f::SpriteBatch::preferMappedBuffers(false);
    // Released GPU data comes back as fresh storage at the next map.
    f::GfxCache::meshes().unloadItem(f::GfxCache::meshes().items().begin()->second);
    EXPECT_FALSE(batch.mesh->buffer.hardware->isValid());
    batch.map();
    EXPECT_TRUE(batch.mesh->buffer.hardware->isValid());
    EXPECT_NE(batch.vertexWrite, nullptr);
    batch.release();
    EXPECT_EQ(f::GfxCache::meshes().size(), 0u);
    EXPECT_EQ(f::GfxCache::meshes().total(), 0);
}

}  // namespace
