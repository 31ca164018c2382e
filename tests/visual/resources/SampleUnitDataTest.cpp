// The sample packs hold everything the unit resources read: every unit
// type's bodies and palette, the gradient, materials, toon ramps and world
// 0's material file, loaded without a single report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Texture.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"

namespace {

using kv::UnitResources;

// Runs the unit resources on the built sample packs instead of made-up bytes. Every error reported
// from UnitResources::init onwards is collected in one list, and each test ends by requiring that
// list to be empty, so a file that fails to load shows up even if no other check touches it.
class VisualSampleUnitDataTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        // Comes before the packs are opened, because their names are relative to this directory.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/PVRTC.bin", 2), 0);
        startGraphics(0, false);
        kv::initModelGraphics();
        // Set before UnitResources::init so that reports raised during it are caught as well.
        f::AppError::instance().setObserver(
            [](int, const char* text, void* context) {
                static_cast<std::vector<std::string>*>(context)->push_back(text);
            },
            &reports);
        UnitResources::init();
    }
    // The resources let go of their textures and meshes before the cache is cleared, and the packs
    // close after that. The observer points at a member of this fixture, so it must be gone before
    // the fixture is destroyed.
    void TearDown() override {
        UnitResources::shutdown();
        // Runs after every test, also after those that never created a material table.
        kv::WorldMaterials::destroy();
        kv::shutdownModelGraphics();
        f::GfxCache::clearAll();
        f::AppError::instance().setObserver(nullptr, nullptr);
        for (int slot : {0, 1, 2}) f::ResourcePack::close(slot);
        f::File::setBundleDirectory(nullptr);
        GfxTest::TearDown();
    }
    std::vector<std::string> reports;
};

TEST_F(VisualSampleUnitDataTest, EveryUnitTypeLoadsItsBodiesAndPalette) {
    // Both sides with types 0 to 71 make 144 loads.
    for (int side : {0, 1})
        for (int type = 0; type < 72; ++type) UnitResources::load(side, type);
    int bodies = 0;
    int skinned = 0;
    // Walks the slots and not the types, since a type can fill the slots of others: 32 also fills
    // 33 and 34.
    for (int slot = 0; slot < UnitResources::kSlotCount; ++slot) {
        const UnitResources::Slot* s = UnitResources::peek(slot);
        for (int i = 0; i < s->bodyCount; ++i) {
            // A drawn mesh each: plain, or skinned for the bodies the skinned queues draw.
            const kv::ResourceObject& body = s->bodies[i];
            const kv::ModelMesh* drawn = body.m_mesh ? body.m_mesh.get() : (body.m_skin ? body.m_skin->m_mesh.get() : nullptr);
            ASSERT_TRUE(drawn) << "slot " << slot << " body " << i;
            EXPECT_NE(drawn->m_device, nullptr);
            // At most 150 triangles, which is 450 indices.
            EXPECT_LE(drawn->m_indexCount, 150u * 3u) << "slot " << slot << " body " << i;  // the frame budget
            skinned += body.m_skin ? 1 : 0;
            ++bodies;
        }
        // The palette is looked at only where the slot has bodies.
        if (s->bodyCount) {
            EXPECT_EQ(s->palette->texture()->storedWidth, 32) << "slot " << slot;
        }
    }
    // Without these two lower bounds the loop above would also pass on packs that yield no bodies
    // or no skinned ones.
    EXPECT_GT(bodies, 300);
    EXPECT_GT(skinned, 0);
    EXPECT_TRUE(reports.empty()) << reports.size() << " reports, first: " << (reports.empty() ? "" : reports[0]);
    const UnitResources::Slot* thirteen = UnitResources::get(1, 13);
    EXPECT_EQ(thirteen->bodyCount, 11);
    EXPECT_EQ(thirteen->bodies[0].m_name, "unit_13");
}

TEST_F(VisualSampleUnitDataTest, TablesTexturesAndMaterialsComeFromThePacks) {
    ASSERT_NE(UnitResources::playerColours(), nullptr);
    // One row of 256 colours for each of the two colour rows a side can have.
    EXPECT_EQ(UnitResources::playerColours()->width, 256);
    EXPECT_EQ(UnitResources::playerColours()->height, 2);
    for (int i = 0; i < UnitResources::kMaterialCount; ++i) {
        // Loads the texture if that has not happened yet; the stored size is read only afterwards.
        f::GfxCache::ensureLoaded(UnitResources::material(i));
        EXPECT_EQ(UnitResources::material(i)->storedWidth, 8) << "material " << i;
    }
    f::GfxCache::ensureLoaded(UnitResources::toonRamp(0));
    EXPECT_EQ(UnitResources::toonRamp(0)->storedWidth, 64);
    // A ramp for every world the sample levels dress (worlds 0-3).
    for (int world = 0; world < 4; ++world) {
        UnitResources::setWorldToonRamp(world, 0);
        // Ramp 0 is asked for anew after each change of world, because the change can put another
        // texture in its place.
        f::GfxCache::ensureLoaded(UnitResources::toonRamp(0));
        EXPECT_EQ(UnitResources::toonRamp(0)->storedWidth, 64) << "world " << world;
    }
    kv::WorldMaterials::create(0);
    // The built-in record 0 has 0.7 here, so 0.72 shows that the file from the pack was laid over
    // it.
    EXPECT_FLOAT_EQ(kv::WorldMaterials::get(0).color[0], 0.72f);
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);
}

TEST_F(VisualSampleUnitDataTest, TheWhiteTextureLoadsFromTheImagePack) {
    kv::loadWhiteTexture();
    // The cache hands back the texture the start-up acquired (the slot given here is ignored).
    f::Texture* white = f::GfxCache::acquireTexture("/gfx/white_8x8.png", 1, true, false);
    f::GfxCache::ensureLoaded(white);
    EXPECT_TRUE(white->isLoaded());
    EXPECT_EQ(white->storedWidth, 8);
    EXPECT_EQ(white->storedHeight, 8);
    f::GfxCache::releaseTexture(white);
    kv::releaseWhiteTexture();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);
}

}  // namespace
