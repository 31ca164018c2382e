// Particle pools drawn as a player sees them: pool 0 as blended sprites
// through the sprite-batch shader, pool 1 as lit models.
#include "engine/particles/ParticleManager.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/TexturePackFixture.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelReader.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/util/MurmurHash2.h"
#include "foundation/util/VisualRandom.h"
#include "tools/lib/ModelWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A soft white disc, premultiplied: colour equals alpha.
std::vector<uint8_t> particleDiscPixels(int size)
{
    // Four bytes per pixel, rows stored without padding, so a 32 by 32 disc takes 4096 bytes.
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The half-pixel offset samples at pixel centres and maps them to -1..1, so that the
            // disc is symmetric: at size 32, x = 0 gives -0.96875 and x = 31 gives 0.96875.
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / size * 2.0f - 1.0f;
            // In the corners the distance from the centre exceeds 1. Without the clamp the value
            // would go negative, and the conversion to an unsigned byte would have no defined
            // result.
            const float a = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            const uint8_t v = static_cast<uint8_t>(a * 255.0f);
            uint8_t* p = pixels.data() + (size_t(y) * size_t(size) + size_t(x)) * 4;
            p[0] = p[1] = p[2] = p[3] = v;
        }
    }
    return pixels;
}

// Orange and teal stripes for the model texture.
std::vector<uint8_t> particleStripePixels(int size)
{
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = pixels.data() + (size_t(y) * size_t(size) + size_t(x)) * 4;
            // Bands are four pixels wide: at size 16, columns 0-3 and 8-11 are orange and the
            // others teal.
            const bool band = (x / 4) % 2 == 0;
            p[0] = band ? 240 : 40;
            p[1] = band ? 140 : 190;
            p[2] = band ? 40 : 180;
            p[3] = 255;
        }
    }
    return pixels;
}

// Bytes of a model holding one square of side 2 x half in the z = 0 plane, as two triangles that
// share the corner 0 to corner 2 diagonal and wind counter-clockwise. The tag decides where the
// mesh ends up in the loaded graphic: these tests find TAG_MESH in m_mesh and TAG_FILL in
// m_fillMesh. No texture coordinates are written, which is why spreadTexture exists.
std::vector<uint8_t> particleQuadModel(uint32_t tag, float half)
{
    kv::ModelWriter writer;
    writer.version(1);
    kv::ModelWriter::Mesh quad;
    quad.positions = {-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0};
    quad.indices = {0, 1, 2, 2, 3, 0};
    writer.mesh(tag, quad);
    return writer.bytes();
}

std::vector<uint8_t> particleText(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Builds a small particle world in packs: one sprite graphic and one model graphic, each used by
// one effect. The index lists them so that "dot" is graphic 0 and "tile" graphic 1, while "sparks"
// is effect 0 and "tiles" effect 1; the tests rely on those numbers. SetUp stops short of
// manager.init, so a test calls that itself before anything else.
class ParticleDrawGolden : public kvtest::TexturePackTest {
protected:
    void SetUp() override
    {
        TexturePackTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before dir_ and the writers are used.
        if (HasFatalFailure()) {
            return;
        }
        addTexture("/gfx/particles.png", kvtest::imageResource(32, 32, 0, 0, particleDiscPixels(32)));
        addData("/world/particle/Particles.json", particleText(R"({
            "Root": "/fx/", "RootResource": "/p2d/", "RootResource3D": "/p3d/",
            "Resources": [{"File": "dot.res", "Name": "dot"}],
            "Resources3D": [{"File": "tile.res", "Name": "tile"}],
            "Effects": [{"Name": "sparks"}, {"Name": "tiles"}]})"));
        addData("/p2d/dot.res", particleQuadModel(kv::ModelReader::TAG_MESH, 0.5f));
        addData("/p3d/tile.res", particleQuadModel(kv::ModelReader::TAG_FILL, 0.5f));
        // "Gfx" refers to a graphic by the hash of its index name, so the hash is computed here
        // instead of written as a number. With an emission rate of 0 the emitter releases
        // "MaxParticles" at once, which gives the 14 sprites the golden test counts.
        addData("/fx/sparks.json", particleText(R"({"Group": {"Name": "sparks", "Fx": [{
            "Gfx": )" + std::to_string(f::murmurHash2("dot")) + R"(, "EmissionRate": 0, "MaxParticles": 14,
            "ParticleAge": {"Val": {"x": 3}}, "Angle": {"Val": {"x": 0}, "Rnd": {"x": 3.14159}},
            "Vel": {"Val": {"x": 4}, "Rnd": {"x": 2}}, "Pos": {"Val": {"x": 0}, "Rnd": {"x": 0.3, "y": 0.3}},
            "SizeStart": {"Val": {"x": 1.2, "y": 1.2}, "Rnd": {"x": 0.5, "y": 0.5}},
            "Color": {"Val": {"x": 0.9, "y": 0.6, "z": 0.3}, "Rnd": {"x": 0.1, "y": 0.4, "z": 0.3}},
            "Fade": {"InTime": 0, "OutTime": 1, "MaxValue": 0.9}}]}})"));
        addData("/fx/tiles.json", particleText(R"({"Group": {"Name": "tiles", "Fx": [{
            "Gfx": )" + std::to_string(f::murmurHash2("tile")) + R"(, "PoolId": 1, "EmissionRate": 0,
            "MaxParticles": 5, "ParticleAge": {"Val": {"x": 3}}, "Angle": {"Rnd": {"x": 3.14159}},
            "Vel": {"Val": {"x": 3}}, "Rotation": {"Rnd": {"x": 3}}, "Pos": {"Rnd": {"x": 1, "y": 1}},
            "SizeStart": {"Val": {"x": 1.4, "y": 1.4}, "Rnd": {"x": 0.3, "y": 0.3}},
            "Color": {"Val": {"x": 1, "y": 1, "z": 1}}, "Fade": {"MaxValue": 1}}]}})"));
        const std::vector<uint8_t> stripes = kvtest::imageResource(16, 16, 0, 0, particleStripePixels(16));
        textures3d = f::ResourcePackWriter();
        textures3d.add("/material/particles3d.png", stripes.data(), uint32_t(stripes.size()), 0);
        openPacks();
        // openPacks fills slots 0 and 1 only; the texture for the models lives in a third pack, in
        // slot 2.
        dir_->write("tex3d.bin", textures3d.build());
        ASSERT_EQ(f::ResourcePack::open("tex3d.bin", 2), 0);
        startGraphics(0, true);
        // The screen is cleared once here and not by the tests, so whatever they do not draw over
        // keeps this single colour.
        f::gl().ClearColor(0.12f, 0.14f, 0.2f, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // World units: 16 x 9 across the screen, y up.
        f::g_camera.projection = f::orthographicMatrix(-8, 8, -4.5f, 4.5f, -10, 10);
        // With an identity view, world positions go straight into the projection: x = -3.5 lands
        // at (-3.5 + 8) / 16, about 28% across the screen, and x = 4 at 75%.
        f::g_camera.view = f::Matrix4::identity();
    }
    void TearDown() override
    {
        // The manager goes first, while the caches and the pack directory that the base class
        // takes down still exist.
        manager.shutdown();
        TexturePackTest::TearDown();
    }

    // The test models carry texture coordinate 0 everywhere: spread the
    // texture over each quad.
    static void spreadTexture(kv::ModelMesh* mesh)
    {
        ASSERT_NE(mesh, nullptr);
        // The size and count checks guard the raw copies below, which would otherwise read and
        // write past the vertex bytes or mix up the fields.
        ASSERT_EQ(mesh->m_vertexSize, sizeof(f::VertexPTNC));
        ASSERT_EQ(mesh->m_vertexCount, 4u);
        // One pair per corner in the order particleQuadModel writes them. v runs against y: the
        // lower left corner gets (0, 1) and the upper right (1, 0), so the first image row is at
        // the top.
        static const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (uint32_t i = 0; i < 4; ++i) {
            f::VertexPTNC v;
            // The vertices are stored as bytes, so each one is copied out, changed and copied
            // back; its other fields keep their values.
            std::memcpy(&v, mesh->m_vertices.data() + i * sizeof(v), sizeof(v));
            v.u = uv[i][0];
            v.v = uv[i][1];
            std::memcpy(mesh->m_vertices.data() + i * sizeof(v), &v, sizeof(v));
        }
    }

    f::ResourcePackWriter textures3d;
    kv::ParticleManager manager;
};

TEST_F(ParticleDrawGolden, SpritesAndLitModelsMatchTheirGolden)
{
    manager.init(2);
    ASSERT_EQ(manager.graphicCount(), 2u);
    // Has to follow init, which loads the models, and come before the first draw, because an
    // upload may free the arrays edited here.
    spreadTexture(manager.graphic(0)->m_mesh.get());
    spreadTexture(manager.graphic(1)->m_fillMesh.get());
    // A fixed seed before the spawns makes positions, angles and colours repeat from run to run,
    // as a comparison with a stored image requires.
    kv::VisualRandom::fill(4242);
    const float left[3] = {-3.5f, 0.0f, 0.0f};
    const float right[3] = {4.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float still[3] = {0.0f, 0.0f, 0.0f};
    manager.spawnEffect(0, left, up, still, 1.0f);
    manager.spawnEffect(1, right, up, still, 1.0f);
    // 20 frames are a third of a second, well inside the 3 s lives, so no particle has died before
    // the counts below.
    for (int frame = 0; frame < 20; ++frame) {
        manager.update(1.0f / 60.0f);
    }
    ASSERT_EQ(manager.pool(0)->liveCount(), 14);
    ASSERT_EQ(manager.pool(1)->liveCount(), 5);
    const float light[3] = {0.3f, -0.4f, -0.866f};
    manager.drawModelPool(1, light, 6);
    manager.draw(0);
    EXPECT_EQ(manager.skippedLastDraw(), 0);
    const f::ImageBuffer screen = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(screen, "engine/particles/golden/particle_pools.png", {3, 0.003}));
}

// What each path leaves for the world's later passes: sprites restore opaque
// drawing with depth writes (no culling); models leave back-face culling on.
TEST_F(ParticleDrawGolden, DrawingLeavesTheRenderStateTheWorldExpects)
{
    manager.init(2);
    kv::VisualRandom::fill(5);
    const float at[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    manager.spawnEffect(0, at, up, at, 1.0f);
    manager.spawnEffect(1, at, up, at, 1.0f);
    manager.update(0.1f);
    // Starts as false so that a query which writes nothing cannot pass the check.
    GLboolean depthWrites = GL_FALSE;
    manager.draw(0);
    f::gl().GetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    // The sprite state is checked before the models are drawn, because drawModelPool turns culling
    // on.
    EXPECT_FALSE(f::gl().IsEnabled(GL_BLEND));
    EXPECT_FALSE(f::gl().IsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(f::gl().IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthWrites, GL_TRUE);
    manager.drawModelPool(1, nullptr, 6);
    EXPECT_TRUE(f::gl().IsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(f::gl().IsEnabled(GL_DEPTH_TEST));
}

TEST_F(ParticleDrawGolden, ParticlesWithoutUsableGraphicsAreSkipped)
{
    manager.init(2);
    ASSERT_EQ(manager.graphicCount(), 2u);
    f::ParticleEmitterState state;
    kv::ParticleEmitterDef d;
    d.lifeVal = 5.0f;
    const float at[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    for (uint8_t g : {0, 1, 9}) {  // sprite quad, a model without a sprite mesh, past the list
        f::Particle* p = manager.basicEmitter()->spawnParticle(*manager.pool(0), state, d, at, up, 0.0f, 1.0f);
        // Set after the spawn, which fills in the graphic from the definition. Each index fails in
        // its own way: 0 loses its arrays below, 1 has only a fill mesh and 9 lies past the two
        // loaded graphics.
        p->graphic = g;
    }
    manager.graphic(0)->m_mesh->freeCpuArrays();  // as an upload would
    manager.draw(0);
    EXPECT_EQ(manager.skippedLastDraw(), 3);
    const f::ImageBuffer screen = readScreen();
    EXPECT_EQ(kvtest::pixelAt(screen, 160, 90), kvtest::pixelAt(screen, 5, 5));  // nothing drawn
}

} // namespace
