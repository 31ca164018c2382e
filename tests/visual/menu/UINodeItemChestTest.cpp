// The chest widget as the menu screens make it and as a player sees it: the
// model table its parts come from, the looks of the progress pair, drawn on
// the headless context (llvmpipe) from the built packs.
#include "visual/menu/UINodeItemChest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/TextureOffscreen.h"
#include "foundation/resources/Resources.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/GoldenImage.h"
#include "visual/menu/ChestModels.h"
#include "../world/DrawnWorldGraphics.h"

namespace {

using kv::ChestModels;
using kv::UINodeItemChest;

class ChestWidgetTest : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        startGraphics(0, true);
        worldtest::startWorldGraphics();
        worldtest::startWorldTextures();
        f::Draw2D::init();
        // The start-up's field of view.
        f::g_screenMetrics.fovDegrees = 45.0f;
        kv::RendererChest::resetSharedPhase();
        ChestModels::build();
    }
    void TearDown() override
    {
        ChestModels::setLabelText("");
        ChestModels::release(true);
        f::mainFont().unload();
        worldtest::stopWorldTextures();
        worldtest::stopWorldGraphics();
        kvtest::GfxTest::TearDown();
    }

    // A slot node of the hub's size holding a widget.
    UINodeItemChest* makeChest(int32_t kind, int32_t row, float w = 64.0f, float h = 80.0f)
    {
        auto* slot = new f::UINode();
        slot->w = w;
        slot->h = h;
        slot->flags = f::UINode::Touchable;
        slots.emplace_back(slot);
        return UINodeItemChest::create(slot, kind, row, 1, 0.0f);
    }

    // frames of the widget at (x, y), screen units from the top left.
    static void drawFrames(UINodeItemChest* chest, float x, float y, int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i) {
            f::Matrix4 at = f::Matrix4::identity();
            at.m[12] = x;
            at.m[13] = y;
            const float white[4] = {1, 1, 1, 1};
            chest->draw(at, white);
        }
    }

    std::vector<std::unique_ptr<f::UINode>> slots;
};

// Every row lists its body and lid parts with their materials, each loaded
// from the catalogue; rows 11-13 and 17-18 recolour rows 10 and 16.
TEST_F(ChestWidgetTest, TheModelTableListsEveryChestsParts)
{
    ASSERT_TRUE(ChestModels::built());
    const struct {
        int32_t row;
        size_t body;
        size_t lid;
        const char* firstBody;
        int32_t firstMaterial;
        int32_t lastLidMaterial;
    } rows[] = {{0, 1, 1, "Chest1_0", 5, 5},     {1, 1, 1, "Chest1_0", 5, 5},     {2, 3, 4, "Chest2_0", 6, 20},
                {9, 4, 2, "Chest9_2", 6, 22},    {10, 3, 3, "Chest10_3", 8, 6},   {11, 3, 3, "Chest10_3", 8, 24},
                {13, 3, 3, "Chest10_3", 8, 25},  {14, 3, 4, "Chest14_4", 6, 22},  {16, 4, 4, "Chest16_4", 6, 7},
                {17, 4, 4, "Chest16_4", 16, 7},  {18, 4, 4, "Chest16_4", 14, 7}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        ChestModels::Row* row = ChestModels::row(r.row);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->body.size(), r.body);
        ASSERT_EQ(row->lid.size(), r.lid);
        EXPECT_EQ(row->body[0].resource, kv::Resources::findByName(r.firstBody));
        EXPECT_EQ(row->body[0].material, r.firstMaterial);
        EXPECT_EQ(row->lid.back().material, r.lastLidMaterial);
        for (const auto* list : {&row->body, &row->lid}) {
            for (const ChestModels::Part& part : *list) {
                EXPECT_NE(part.model, nullptr);
                EXPECT_NE(part.materialTexture, nullptr);
            }
        }
    }
    EXPECT_EQ(ChestModels::row(19), nullptr);
    EXPECT_EQ(ChestModels::row(-1), nullptr);
    ASSERT_EQ(ChestModels::pool().size(), 2u);
    EXPECT_EQ(ChestModels::pool()[1].material, -1) << "the halo has no material";
    EXPECT_EQ(ChestModels::pool()[1].materialTexture, nullptr);
    EXPECT_EQ(ChestModels::labelResource(), kv::Resources::findByName("Chest14_2"));

    // The label target outlives a partial release; a full one deletes it.
    f::TextureOffscreen* label = ChestModels::labelTarget();
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->width, 128.0f);
    ChestModels::release(false);
    EXPECT_EQ(ChestModels::row(0), nullptr);
    EXPECT_EQ(ChestModels::labelTarget(), label);
    ChestModels::build();
    EXPECT_EQ(ChestModels::labelTarget(), label) << "a rebuild keeps the target";
    ChestModels::release(true);
    EXPECT_EQ(ChestModels::labelTarget(), nullptr);
    ChestModels::renderLabel("12", 0.7f);  // no target: nothing
}

// The widget as the screens create it: the slot keeps its name and taps, the
// widget draws first inside it.
TEST_F(ChestWidgetTest, CreatedInsideTheSlotWhichKeepsItsTaps)
{
    f::UINode slot;
    slot.setName("CHEST0");
    slot.w = 120;
    slot.h = 100;
    slot.flags = f::UINode::Touchable;
    slot.addChild(new f::UINode());
    UINodeItemChest* chest = UINodeItemChest::create(&slot, 4, 3, 0, -0.2f);
    ASSERT_EQ(chest->getParent(), &slot);
    EXPECT_EQ(slot.getChildren().front(), chest) << "drawn before the slot's other children";
    EXPECT_EQ(slot.findChild("CHEST0", false), nullptr) << "the slot's name stays the slot's";
    EXPECT_EQ(chest->getType(), 14);
    EXPECT_STREQ(chest->getTypeName(), "PChest");
    EXPECT_EQ(chest->variant(), 4);
    EXPECT_EQ(chest->chestType(), 3);
    EXPECT_FLOAT_EQ(chest->w, 120.0f);
    EXPECT_EQ(chest->flags & f::UINode::Touchable, 0u) << "taps go to the slot";
    EXPECT_FLOAT_EQ(chest->x, 0.0f);
    chest->setChestType(9);
    EXPECT_EQ(chest->chestType(), 9);
    chest->setProgress(true, 0.75f);
    EXPECT_TRUE(chest->active());
    EXPECT_FLOAT_EQ(chest->progress(), 0.75f);
    chest->setProgress(false, NAN);
    EXPECT_LT(chest->progress(), 0.0f) << "no number reads as empty";
    chest->setHighlight(true);
    EXPECT_TRUE(chest->highlighted());
    chest->clearAnimation();
    drawFrames(chest, 60, 60, 2);  // a cleared widget draws nothing and survives
}

// The looks of the progress pair, each after three seconds of frames.
TEST_F(ChestWidgetTest, ProgressPairGivesSpinHopHaloAndHeight)
{
    const struct {
        const char* look;
        int32_t kind;
        bool waiting;
        float progress;
        bool highlight;
        bool greyed;
        bool pedestal;
        float spinPerFrame;  // 0: eases to the wobble instead
        float loop;          // the body's loop: 6 s hops, 1 s never
        float halo[3];       // {-1}: none
        float height;        // above the pool's origin
    } looks[] = {
        {"ready", 0, false, 1.0f, false, false, true, 0.02f, 6.0f, {0.2f, 1.0f, 0.2f}, 3.0f},
        {"waiting", 0, true, 1.0f, false, false, true, 0.0f, 1.0f, {0.1f, 0.1f, 0.8f}, 3.0f},
        {"unlocking", 0, true, 0.5f, false, false, true, 0.0f, 1.0f, {0.1f, 0.1f, 0.8f}, 0.25f},
        {"arriving", 0, false, 0.0f, false, false, true, 0.0f, 1.0f, {-1.0f}, -2.5f},
        {"highlighted", 0, false, 1.0f, true, false, true, 0.02f, 6.0f, {1.0f, 0.5f, 0.1f}, 3.0f},
        {"greyed", 0, false, 1.0f, false, true, true, 0.02f, 6.0f, {-1.0f}, 3.0f},
        {"offer", 9, false, 1.0f, false, false, false, 0.01f, 1.0f, {-1.0f}, 3.0f},
        {"offer waiting", 9, true, 1.0f, false, false, false, 0.0f, 1.0f, {-1.0f}, 3.0f},
    };
    for (const auto& l : looks) {
        SCOPED_TRACE(l.look);
        UINodeItemChest* chest = makeChest(l.kind, 3);
        chest->setProgress(l.waiting, l.progress);
        chest->setHighlight(l.highlight);
        if (l.greyed) {
            chest->flags |= UINodeItemChest::Greyed;
        }
        EXPECT_EQ(chest->renderer().hasPedestal(), l.pedestal);
        drawFrames(chest, 100, 90, 180);
        const kv::RendererChest& r = chest->renderer();
        const float before = r.angle();
        drawFrames(chest, 100, 90, 1);
        if (l.spinPerFrame > 0.0f) {
            EXPECT_NEAR(std::fmod(r.angle() - before + 6.2831855f, 6.2831855f), l.spinPerFrame, 1e-4f);
        } else {
            EXPECT_LT(std::fabs(r.angle()), 0.25f) << "rests near the front, wobbling";
        }
        EXPECT_FLOAT_EQ(r.bodyLoopLength(), l.loop);
        EXPECT_EQ(r.haloShown(), l.halo[0] >= 0.0f);
        if (l.halo[0] >= 0.0f) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(r.haloColour()[k], l.halo[k]) << k;
            }
        }
        EXPECT_NEAR(r.bodyHeight(), l.height, 0.2f);
    }
}

// What a player sees: kinds 0 (slots) and 9 (offers) ready, waiting, greyed
// and boosted, a sunk chest cut at its pool's rim, and the clan chest
// carrying its number.
TEST_F(ChestWidgetTest, TheLooksMatchTheirGolden)
{
    ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
    ChestModels::setLabelText("37");
    EXPECT_TRUE(ChestModels::labelDirty());
    struct Cell {
        int32_t kind;
        int32_t row;
        bool waiting;
        float progress;
        bool highlight;
        bool greyed;
    };
    const Cell cells[2][5] = {
        {{0, 3, false, 1.0f, false, false},
         {0, 3, true, 1.0f, false, false},
         {0, 3, false, 1.0f, false, true},
         {0, 9, false, 1.0f, true, false},
         {11, 14, false, 1.0f, false, false}},
        {{9, 5, false, 1.0f, false, false},
         {9, 5, true, 1.0f, false, false},
         {9, 5, false, 1.0f, false, true},
         {9, 16, false, 1.0f, true, false},
         {0, 2, false, 0.0f, false, false}},
    };
    UINodeItemChest* chests[2][5] = {};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 5; ++j) {
            const Cell& c = cells[i][j];
            chests[i][j] = makeChest(c.kind, c.row);
            chests[i][j]->setProgress(c.waiting, c.progress);
            chests[i][j]->setHighlight(c.highlight);
            if (c.greyed) {
                chests[i][j]->flags |= UINodeItemChest::Greyed;
            }
        }
    }
    // Fixed frames: the smoothed progress settles, the spin is a known angle.
    for (int frame = 0; frame < 150; ++frame) {
        f::gl().ClearColor(0.25f, 0.22f, 0.3f, 1.0f);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 5; ++j) {
                drawFrames(chests[i][j], 32.0f + 64.0f * j, 45.0f + 90.0f * i, 1);
            }
        }
    }
    f::gl().Finish();
    EXPECT_FALSE(ChestModels::labelDirty()) << "the label was drawn once";
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "visual/menu/golden/chest_widgets.png", {8, 0.01}));

    // The clan chest up close, held turned towards the viewer: its number
    // on the lid's plate.
    const f::ImageBuffer label = ChestModels::labelTarget()->readPixels();
    int32_t ink = 0;
    for (size_t i = 0; i + 3 < label.pixels.size(); i += 4) {
        ink += label.pixels[i] < 40 && label.pixels[i + 3] > 128 ? 1 : 0;
    }
    EXPECT_GT(ink, 40) << "the number's pixels in the label";
    UINodeItemChest* clan = makeChest(11, 14, 180.0f, 180.0f);
    clan->setProgress(true, 1.0f);
    clan->renderer().setFixedAngle(0.5f);
    f::gl().ClearColor(0.25f, 0.22f, 0.3f, 1.0f);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFrames(clan, 160.0f, 150.0f, 150);
    f::gl().Finish();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "visual/menu/golden/chest_clan_label.png", {8, 0.01}));
}

}  // namespace
