// One frame of an active aim in the sample battle, drawn on llvmpipe with
// the engine's ribbons: the path with its landing marker drawn from the
// battle screen's sheet, and the bands.

#include "battle/objects/GameObject.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "support/ModeBattle.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/aim/CardTimer.h"
#include "visual/aim/GlAimPainter.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/world/BattleViewState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The GL drawing, noting which sheet frames it drew.
struct AimFrameNotingPainter : kv::GlAimPainter {
    void drawMarker(int32_t frame, const float position[3], const float size[2], float angle,
                    const float colour[4]) override
    {
        frames.push_back(frame);
        GlAimPainter::drawMarker(frame, position, size, angle, colour);
    }
    void drawDecal(int32_t frame, const float position[3], const float size[2], const float colour[4]) override
    {
        frames.push_back(frame);
        GlAimPainter::drawDecal(frame, position, size, colour);
    }
    std::vector<int32_t> frames;
};

class AimFrame : public kvtest::GfxTest {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void TearDown() override
    {
        kv::setAimPainter(nullptr);
        kv::clearLaunchPreviews();
        kv::battleViewState() = kv::BattleViewState();
        if (m_sheet) {
            f::Ui::freeDefs();
            f::mainFont().unload();
            f::Draw2D::shutdown();
            f::GfxCache::clearAll();
            kv::Localization::clear();
            f::ResourcePack::close(1);
        }
        GfxTest::TearDown();
    }
    // The battle screen's sheet (the markers' frames), the main font and the
    // English texts, as the game loads them.
    void loadSheetAndFont()
    {
        m_sheet = true;
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
        f::Draw2D::init();
        f::installMainFontLoader();
        f::mainFont().iconRenderer = nullptr;
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        f::Ui::initDefs();
        f::Ui::useTextureCacheForDefs();
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
        ASSERT_NE(f::Ui::findAtlas("UI:Menu"), nullptr);
    }
    bool m_sheet = false;
};

TEST_F(AimFrame, ActiveAimWithRibbonAndMarkers)
{
    startGraphics(0, true);
    loadSheetAndFont();
    battletest::ModeMatch battle;
    ASSERT_EQ(battle.prepare(2, 5), kv::Match::PREPARE_OK);
    battle.play(battle.match.countdownEndTick + 10, false);
    kv::battleViewState().world = battle.match.world;
    kv::battleViewState().localPlayerIndex = 0;

    kv::SlingController sling;
    sling.onBattleStart();
    sling.selectCard(kv::prototypeCatalogue().unitPrototype(0), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    sling.drag(p[0] - 1.0f, p[1] + 0.6f, 0);
    sling.endDrag(p[0] - 2.4f, p[1] + 1.8f, 0);
    const int32_t aim[4] = {18 * 65536, 3 * 65536, 20 * 65536, 4 * 65536};
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, battle.match.tick - 20, aim, 1));

    f::setPerspectiveProjection(40.0f, float(kvtest::HeadlessGl::kWidth) / kvtest::HeadlessGl::kHeight, 1.0f,
                                200.0f);
    // Close to the own sling and a little from above, as the battle camera
    // sees the field, so the decal lying on the ground shows.
    f::setViewLookAt(f::Vector3{-14.0f, 8.0f, 20.0f}, f::Vector3{-14.0f, -1.0f, 0.0f}, f::Vector3{0.0f, 1.0f, 0.0f});
    f::gl().ClearColor(0.2f, 0.25f, 0.3f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        AimFrameNotingPainter painter;
        kv::setAimPainter(&painter);
        kv::drawLaunchPreviews();
        sling.drawAim(2);
        kv::setAimPainter(nullptr);
        // The landing marker comes from the sheet, at the size its frame stands for.
        ASSERT_FALSE(painter.frames.empty());
        float size[2];
        painter.frameSize(painter.frames[0], size);
        EXPECT_GT(size[0], 8.0f);
    }
    // On the bare ground: the ground ring marks the landing.
    EXPECT_GE(sling.path().rows[0].landingIndex, 0);
    EXPECT_EQ(sling.path().flags, 0x03u);
    const f::ImageBuffer image = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(image, "visual/aim/golden/aim_frame.png", {3, 0.002}));
    sling.onBattleStop();
    battle.match.stop();
}

TEST_F(AimFrame, PickACardHintInTheMainFont)
{
    startGraphics(0, true);
    loadSheetAndFont();
    // The battle screen's UI units over the small frame, as the game scales them.
    f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, 767.0f / 180.0f);
    f::gl().ClearColor(0.2f, 0.25f, 0.3f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    kv::GlAimPainter painter;
    painter.drawHint(kv::SlingController::TEXT_PICK_A_CARD);
    painter.drawHint(-1);  // no such text: nothing
    painter.drawHint(1 << 20);
    const f::ImageBuffer image = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(image, "visual/aim/golden/aim_hint.png", {3, 0.002}));
}

TEST_F(AimFrame, APreviewFindsItsUnitTypesVisual)
{
    startGraphics(0, true);
    const int32_t aim[4] = {18 * 65536, 3 * 65536, 21 * 65536, 2 * 65536};
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, 0, aim, 1));
    // Before the unit resources exist: none.
    EXPECT_EQ(kv::findLaunchPreviewVisual(1, 4), nullptr);
    kv::initModelGraphics();
    kv::UnitResources::init();
    kv::UnitResources::Slot* slot = kv::findLaunchPreviewVisual(1, 4);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, kv::UnitResources::get(1, 4));
    EXPECT_GT(slot->bodyCount, 0);
    // No preview of that player or unit type: none.
    EXPECT_EQ(kv::findLaunchPreviewVisual(0, 4), nullptr);
    EXPECT_EQ(kv::findLaunchPreviewVisual(1, 5), nullptr);
    kv::clearLaunchPreviews();
    kv::UnitResources::shutdown();
    kv::shutdownModelGraphics();
}

}  // namespace

namespace {

// The markers' frames keep their own pixels in the sheet: no other piece of
// the atlas is drawn over them (the shop's icons once covered every one, and
// a bomb's reach ring showed a wall of icons across the field).
TEST_F(AimFrame, MarkerFramesShareNoPixelsWithOtherFrames)
{
    startGraphics(0, true);
    loadSheetAndFont();
    const f::Ui::AtlasDef* sheet = f::Ui::findAtlas("UI:Menu");
    ASSERT_NE(sheet, nullptr);
    const int32_t markers[] = {22, 59, 84, 126, 163, 185, 215, 219, 244, 260, 344, 348, 404};
    const uint32_t count = sheet->frames.getCount();
    ASSERT_GT(count, 404u);
    for (const int32_t marker : markers) {
        SCOPED_TRACE(marker);
        const f::Ui::AtlasFrames::Frame* own = sheet->frames.getFrame(marker);
        ASSERT_NE(own, nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            const f::Ui::AtlasFrames::Frame* other = sheet->frames.getFrame(static_cast<int32_t>(i));
            if (static_cast<int32_t>(i) == marker || other == nullptr) {
                continue;
            }
            const bool overlap = own->rect[0] < other->rect[2] && other->rect[0] < own->rect[2] &&
                                 own->rect[1] < other->rect[3] && other->rect[1] < own->rect[3];
            EXPECT_FALSE(overlap) << "frame " << i;
        }
    }
}

}  // namespace
