// Unit slots by (side, unit type): which slots a type loads and with how
// many bodies, the colour row of each side, the palette's restore in get,
// release and shutdown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture.h"
#include "foundation/models/ResourceObject.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"

namespace {

using kv::UnitResources;

// Runs UnitResources without any pack: a file reader serves the entries of a map, which holds just
// the player colour gradient. Slot numbers, body counts, names and palettes can be checked this
// way without model data.
class VisualUnitResourcesTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, false);
        kv::initModelGraphics();
        // Missing bodies are reported by the model reader; keep them quiet.
        f::AppError::instance().setObserver([](int, const char*, void*) {}, nullptr);
        f::ImageBuffer gradient;
        gradient.width = 256;
        gradient.height = 2;
        gradient.allocate();
        // A row is 256 * 4 = 1024 bytes, so row 0 is filled with 10 and row 1 with 200.
        for (size_t i = 0; i < gradient.pixels.size(); ++i) gradient.pixels[i] = i >= 1024 ? 200 : 10;
        files["/raw/gfx/gradient_player_colors.png"] = f::encodePng(gradient.pixels.data(), 256, 2, false);
        // The reader captures this fixture and is kept in static state, so TearDown has to remove
        // it. A path that is not in the map counts as a missing file.
        UnitResources::setFileReader([this](const std::string& path, std::vector<uint8_t>& bytes) {
            auto it = files.find(path);
            if (it == files.end()) return false;
            bytes.assign(it->second.begin(), it->second.end());
            return true;
        });
        // The local player index is static and outlives a test; it is set before init and put back
        // in TearDown so that no test inherits a colour row from another.
        UnitResources::setLocalPlayerIndex(0);
        UnitResources::init();
    }
    // UnitResources shuts down first, while its reader, the model graphics and the cache are still
    // there.
    void TearDown() override {
        UnitResources::shutdown();
        UnitResources::setFileReader(nullptr);
        UnitResources::setLocalPlayerIndex(0);
        kv::shutdownModelGraphics();
        f::GfxCache::clearAll();
        f::AppError::instance().setObserver(nullptr, nullptr);
        GfxTest::TearDown();
    }
    std::map<std::string, std::string> files;
};

// A slot number is side * 100 + type, so side 1 with type 8 is slot 108. A slot that is already
// filled is left as it is by later requests, which makes the order of requests matter.
TEST_F(VisualUnitResourcesTest, TypesLoadTheirSlotsAndSharedSlotsKeepTheFirstRequest) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> requests;  // (side, type)
        std::vector<std::pair<int, int>> expected;  // (slot, bodies)
    } kCases[] = {
        {"type 56 alone", {{0, 56}}, {{56, 2}}},
        {"type 45, then 56", {{0, 45}, {0, 56}}, {{45, 1}, {56, 1}}},
        {"type 8 loads 9 too", {{1, 8}}, {{108, 2}, {109, 1}}},
        {"type 32 loads 33 and 34", {{0, 32}}, {{32, 6}, {33, 5}, {34, 5}}},
        {"a negative side is side 0", {{-4, 13}}, {{13, 11}, {113, 0}}},
        {"type 41 uses model 48", {{1, 41}}, {{141, 2}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Empties all slots, since bodies left by the case before would be kept and change the
        // counts.
        UnitResources::releaseAll();
        for (auto [side, type] : c.requests) ASSERT_NE(UnitResources::get(side, type), nullptr);
        for (auto [slot, count] : c.expected) {
            ASSERT_NE(UnitResources::peek(slot), nullptr);
            EXPECT_EQ(UnitResources::peek(slot)->bodyCount, count) << "slot " << slot;
        }
    }
    UnitResources::releaseAll();
    UnitResources::Slot* slot = UnitResources::get(1, 41);
    // Model and texture numbers differ from the type: type 41 takes the model of 48 with the
    // textures of 47.
    EXPECT_EQ(slot->bodies[0].m_name, "unit_48");
    EXPECT_EQ(slot->bodies[0].m_texturePath, "/raw/gfx/unit/unit47");
    EXPECT_EQ(slot->bodies[1].m_texture, slot->palette->texture());
    EXPECT_EQ(slot->palette->prefix(), "/raw/gfx/unit/unit47");
    // Types that load nothing by themselves.
    for (int type : {33, 34, 46, 54, 57, 72, 99}) {
        UnitResources::releaseAll();
        EXPECT_EQ(UnitResources::get(0, type)->bodyCount, 0) << type;
    }
}

TEST_F(VisualUnitResourcesTest, OutOfRangeRequestsGetNoSlot) {
    // The type is checked by itself: side 0 with type 100 would otherwise compute to slot 100,
    // which belongs to side 1 and type 0. Sides 2 and 7 lie past the two sides there are.
    for (auto [side, type] : std::vector<std::pair<int, int>>{{0, -1}, {0, 100}, {1, 100000}, {2, 5}, {7, 0}})
        EXPECT_EQ(UnitResources::get(side, type), nullptr) << side << "," << type;
    // TearDown shuts down once more after this, so shutdown must bear being called twice.
    UnitResources::shutdown();
    EXPECT_EQ(UnitResources::get(0, 1), nullptr);
}

TEST_F(VisualUnitResourcesTest, TheLocalSideAlwaysUsesColourRowZero) {
    const struct {
        int local;
        int side;
        int row;
    } kCases[] = {{0, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {3, 1, 0}, {2, 1, 1}, {1, -1, 0}};
    for (const auto& c : kCases) {
        UnitResources::setLocalPlayerIndex(c.local);
        EXPECT_EQ(UnitResources::colourRow(c.side), c.row) << c.local << "," << c.side;
    }
    UnitResources::setLocalPlayerIndex(1);
    // The palettes below must be made under local index 1, so no earlier slot may remain.
    UnitResources::releaseAll();
    EXPECT_EQ(UnitResources::get(1, 3)->palette->row(), 0);
    EXPECT_EQ(UnitResources::get(0, 3)->palette->row(), 1);
    ASSERT_NE(UnitResources::playerColours(), nullptr);
    EXPECT_EQ(UnitResources::playerColours()->height, 2);
}

TEST_F(VisualUnitResourcesTest, GetRestoresAPaletteWhoseDeviceCopyIsGone) {
    UnitResources::Slot* slot = UnitResources::get(0, 7);
    ASSERT_TRUE(slot->palette->texture()->isLoaded());
    // Drops the device copies while the slots stay, which is the state that get has to repair.
    for (f::GfxCacheDisposableItem* item : f::disposableItems()) item->releaseGpu();
    EXPECT_FALSE(slot->palette->texture()->isLoaded());
    // The slot keeps its address: only the palette's texture is loaded again, and pointers held by
    // callers stay good.
    EXPECT_EQ(UnitResources::get(0, 7), slot);
    EXPECT_TRUE(slot->palette->texture()->isLoaded());
}

TEST_F(VisualUnitResourcesTest, ReleaseAndShutdownGiveEverythingBack) {
    // Materials run from 0 to 25; 26 is the first index that gives null.
    ASSERT_NE(UnitResources::material(25), nullptr);
    ASSERT_NE(UnitResources::toonRamp(1), nullptr);
    EXPECT_EQ(UnitResources::material(26), nullptr);
    UnitResources::get(0, 32);
    // Type 32 fills slots 32, 33 and 34, and each brings one palette.
    EXPECT_EQ(f::disposableItems().size(), 3u);
    UnitResources::releaseAll();
    EXPECT_TRUE(f::disposableItems().empty());
    EXPECT_EQ(UnitResources::get(0, 32)->bodyCount, 6);  // loads again
    // The world's ramp takes the place of a default one, so the old name disappears and the total
    // stays the same: 26 materials and two ramps make 28.
    UnitResources::setWorldToonRamp(3, 1);
    const size_t textures = f::GfxCache::textures().size();
    EXPECT_NE(f::GfxCache::textures().findByName("/material/toon/world3_1.png"), nullptr);
    EXPECT_EQ(f::GfxCache::textures().findByName("/material/toon/toon00.png"), nullptr);
    EXPECT_EQ(textures, 28u);
    UnitResources::shutdown();
    EXPECT_EQ(f::GfxCache::textures().size(), 0u);
    EXPECT_TRUE(f::disposableItems().empty());
    EXPECT_EQ(UnitResources::material(0), nullptr);
}

}  // namespace
