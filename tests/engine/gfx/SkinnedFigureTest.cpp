// A three-bone figure written by the model writer, posed from the leader's
// sample clips and drawn with its bone matrices through both skinning shaders.
#include "engine/gfx/BoneMatrices.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/TexturePackFixture.h"
#include "foundation/models/Animation.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelReader.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/system/File.h"
#include "support/BuildPaths.h"
#include "tools/lib/ModelWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Each vertex holds 12 bytes of position, 8 of uv, 12 of normal, 16 of weights and 4 of colour.
// The offsets below follow from that order, so resizing one field moves the later ones.
constexpr size_t kSkinVertexBytes = 52;  // position, uv, normal, weights, colour
constexpr size_t kSkinUvAt = 12;
constexpr size_t kSkinNormalAt = 20;
constexpr size_t kSkinWeightsAt = 32;

// One axis-aligned box that moves rigidly with a single bone. max must differ from min on each
// axis, since SetUp divides by the extent.
struct SkinBox {
    float min[3];
    float max[3];
    uint8_t bone;
};

// Hips (bone 0), a torso turning at y 1 (bone 1) and an arm from the
// shoulder (bone 2), as one skinned mesh with its bone tree.
std::vector<uint8_t> skinFigureModel(const std::vector<SkinBox>& boxes)
{
    kv::ModelWriter writer;
    writer.version(1);
    kv::ModelWriter::Mesh mesh;
    for (const SkinBox& box : boxes) {
        const kv::ModelWriter::Mesh one = kv::ModelWriter::boxMesh(box.min, box.max);
        // Taken before the insert, so it counts the vertices already merged: 0, 8 and 16 for three
        // eight-corner boxes. Index 3 of the second box becomes 11; without the shift the later
        // boxes would reuse the first one's vertices.
        const uint16_t base = static_cast<uint16_t>(mesh.positions.size() / 3);
        mesh.positions.insert(mesh.positions.end(), one.positions.begin(), one.positions.end());
        for (uint16_t i : one.indices) {
            mesh.indices.push_back(static_cast<uint16_t>(base + i));
        }
    }
    writer.mesh(kv::ModelReader::TAG_SKIN, mesh);
    kv::ModelWriter::Bone root;
    root.index = 0;
    kv::ModelWriter::Bone body;
    body.index = 1;
    body.position[1] = 1.0f;
    kv::ModelWriter::Bone arm;
    arm.index = 2;
    arm.position[0] = 0.4f;
    arm.position[1] = 1.8f;
    // push_back stores a copy, so the arm has to join the torso before the torso joins the root;
    // an arm added later would be absent from the written tree.
    body.children.push_back(arm);
    root.children.push_back(body);
    writer.bones(root);
    return writer.bytes();
}

// Overwrites consecutive floats from byte offset at, moving on four bytes each time. The vector is
// not grown, so the whole range must already exist; memcpy keeps the write valid at any alignment.
void skinPut(std::vector<uint8_t>& bytes, size_t at, std::initializer_list<float> values)
{
    for (float v : values) {
        std::memcpy(bytes.data() + at, &v, sizeof(v));
        at += sizeof(v);
    }
}

class SkinnedFigureGolden : public kvtest::TexturePackTest {
protected:
    void SetUp() override
    {
        // The leader's clips from the sample data pack, before the test's packs.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(clips.load("/world/3d/anim/Leader_00.bin", 0), 1);
        // From here on the clips are used only through the AnimationSet, so slot 0 can be closed
        // and the directory reset before the test's own packs are set up.
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);

        TexturePackTest::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function, so this one has
        // to stop by itself.
        if (HasFatalFailure()) {
            return;
        }
        addTexture("/tex/cloth.png", kvtest::imageResource(8, 8, 0, 0, clothPixels()));
        addTexture("/tex/toon.png", kvtest::imageResource(4, 1, 0, 0, toonPixels()));
        openPacks();
        startGraphics(0, true);
        f::gl().ClearColor(0.85f, 0.88f, 0.92f, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f::gl().Enable(GL_DEPTH_TEST);
        f::setPerspectiveProjection(45, 320.0f / 180.0f, 1, 50);
        f::setViewLookAt({2.5f, 2.6f, 7.0f}, {0.2f, 1.2f, 0}, {0, 1, 0});

        const std::vector<SkinBox> boxes = {
            {{-0.4f, 0.0f, -0.25f}, {0.4f, 1.0f, 0.25f}, 0},
            {{-0.35f, 1.0f, -0.2f}, {0.35f, 2.0f, 0.2f}, 1},
            {{0.35f, 1.65f, -0.12f}, {1.6f, 1.9f, 0.12f}, 2},
        };
        ASSERT_EQ(figure.loadModelFromBytes(skinFigureModel(boxes).data(),
                                            static_cast<uint32_t>(skinFigureModel(boxes).size()), "figure.res"),
                  kv::ResourceObject::LoadOk);
        ASSERT_TRUE(figure.m_skin && figure.m_skin->m_mesh);
        kv::ModelMesh& mesh = *figure.m_skin->m_mesh;
        // The loop below writes at fixed byte offsets, so a different stride would overwrite the
        // wrong fields. The count check backs v / 8: three boxes of eight vertices, in the order
        // they were merged.
        ASSERT_EQ(mesh.m_vertexSize, kSkinVertexBytes);
        ASSERT_EQ(mesh.m_vertexCount, 24u);
        // The writer gives every vertex bone 0, uv 0 and normal +z: set each
        // box's bone, a normal pointing out of its corner and a spread uv.
        for (uint32_t v = 0; v < mesh.m_vertexCount; ++v) {
            const SkinBox& box = boxes[v / 8];
            float p[3];
            mesh.getPosition(v, p);
            float n[3];
            float length = 0.0f;
            for (int k = 0; k < 3; ++k) {
                n[k] = p[k] - 0.5f * (box.min[k] + box.max[k]);
                // Dividing by the extent makes each component -0.5 or 0.5 at a corner, whatever
                // the box's proportions. The length is then sqrt(0.75), about 0.866, and each
                // normal component about 0.577 in size; undivided, the long arm's normals would
                // lean almost wholly along x.
                n[k] /= box.max[k] - box.min[k];
                length += n[k] * n[k];
            }
            length = std::sqrt(length);
            const size_t at = size_t(v) * kSkinVertexBytes;
            skinPut(mesh.m_vertices, at + kSkinUvAt, {p[0] * 0.7f, p[1] * 0.7f});
            skinPut(mesh.m_vertices, at + kSkinNormalAt, {n[0] / length, n[1] / length, n[2] / length});
            // Full weight on one bone: a vertex of the arm gets 1, 2, 0, 0. The bone index is
            // stored as a float beside its weight.
            skinPut(mesh.m_vertices, at + kSkinWeightsAt, {1.0f, float(box.bone), 0.0f, 0.0f});
        }
    }
    void TearDown() override
    {
        figure.releaseModel();
        TexturePackTest::TearDown();
    }

    static std::vector<uint8_t> clothPixels()
    {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Squares of two by two pixels: (0, 0) is dark, (2, 0) gives 1 and is light, (2,
                // 2) gives 2 and is dark again.
                const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
                pixels.insert(pixels.end(), {uint8_t(dark ? 60 : 230), uint8_t(dark ? 90 : 200), uint8_t(dark ? 170 : 120),
                                             255});
            }
        }
        return pixels;
    }
    static std::vector<uint8_t> toonPixels()
    {
        return {90, 90, 110, 255, 150, 150, 165, 255, 220, 220, 225, 255, 255, 255, 255, 255};
    }

    // Draws the posed figure with a shader slot, moved along x.
    void drawFigure(int32_t slot, float offsetX)
    {
        // Needs computeBoneMatrices to have run, because the bone matrices are passed on as they
        // stand; slot 33 also needs cloth and toon acquired. Vertices are copied as raw bytes, so
        // the mesh format must share the model's 52-byte layout.
        kv::ModelMesh& source = *figure.m_skin->m_mesh;
        f::Mesh mesh(static_cast<uint8_t>(kv::ModelMesh::FORMAT_SKINNED));
        mesh.buffer.allocate(static_cast<uint16_t>(source.m_vertexCount), static_cast<uint16_t>(source.m_indexCount));
        std::memcpy(mesh.buffer.vertices, source.m_vertices.data(), source.m_vertices.size());
        std::memcpy(mesh.buffer.indices, source.m_indices.data(), source.m_indices.size() * 2);
        f::ShaderI* shader = f::ShaderTable::use(slot);
        ASSERT_NE(shader, nullptr);
        f::Matrix4 model = f::Matrix4::identity();
        // Element 12 is the x translation of a column-major matrix. The model matrix stands
        // rightmost in the product, so the shift applies before the view.
        model.m[12] = offsetX;
        const f::Matrix4 mvp = f::g_camera.projection * f::g_camera.view * model;
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        const f::Matrix4 identity = f::Matrix4::identity();
        shader->setMatrix4(f::kUniformModelViewInv, identity.m);
        shader->setVec4(f::kUniformLight, 0.45f, 0.6f, 0.66f, 0.0f);
        shader->setMatrix4Array(f::kUniformSpecific11, &figure.m_skin->m_bones[0][0], figure.m_skin->getPaletteCount());
        // Slot 33 gets the cloth on unit 0 and the toon ramp on unit 1, the number given to
        // kUniformToon; slot 32 gets a plain colour instead.
        if (slot == 33) {
            shader->setInt(f::kUniformToon, 1);
            shader->setVec4(f::kUniformColor, 0, 0, 0, 0);
            f::GfxCache::bindTexture(cloth, 0);
            f::GfxCache::bindTexture(toon, 1);
        } else {
            shader->setVec4(f::kUniformColor, 0.95f, 0.5f, 0.3f, 1.0f);
        }
        f::GfxPlatform::current()->drawTrianglesClient(mesh.buffer.hardware, mesh.buffer.vertices,
                                                       int32_t(source.m_vertexCount), mesh.buffer.indices,
                                                       int32_t(source.m_indexCount));
        f::ShaderTable::release();
    }

    kv::AnimationSet clips;
    kv::ResourceObject figure;
    f::Texture* cloth = nullptr;
    f::Texture* toon = nullptr;
};

TEST_F(SkinnedFigureGolden, PosedFromTheLeaderClipsThroughBothSkinningShaders)
{
    cloth = f::GfxCache::acquireTexture("/tex/cloth.png", 1, false, false);
    toon = f::GfxCache::acquireTexture("/tex/toon.png", 1, true, true);
    const kv::Animation* idle = clips.animation(0);
    ASSERT_NE(idle, nullptr);
    ASSERT_GE(idle->tracks.size(), 3u);
    kv::AnimationPlayer player;
    player.init(idle, static_cast<int>(idle->tracks.size()));
    player.advance(0.5f);  // the clip's furthest pose
    kv::computeBoneMatrices(idle, *figure.m_skin, player);
    // The hips turn about the origin; the arm follows the torso.
    EXPECT_NE(figure.m_skin->m_bones[0][1], 0.0f);
    // An unrotated matrix has zero in these off-diagonal elements, so a pose that did not reach
    // the bones fails here as well as in the image comparison.
    EXPECT_NE(figure.m_skin->m_bones[2][6], 0.0f);

    drawFigure(32, -1.6f);
    drawFigure(33, 1.4f);
    const f::ImageBuffer screen = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(screen, "engine/gfx/golden/skinned_figure.png", {3, 0.003}));
}

} // namespace
