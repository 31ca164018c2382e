// Cards as a player sees them, from the card layout on the app screens'
// golden set-up (320 x 180 pixels showing 1364 x 767 UI units): the widget
// gallery's pages of the four rarities with the legendary overlay and the
// grey card, and of the new, missing, maximum, low-mana and score looks
// with the bar plain, full and glowing (the glow's clock fixed).
#include <gtest/gtest.h>

#include "foundation/resources/ResourcePack.h"
#include "screens/UICard.h"
#include "screens/WidgetGallery.h"
#include "support/StaticDataFixture.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

using kv::WidgetGallery;

int64_t fixedClock() { return 250; }

class CardPictures : public apptest::UiGoldenTest {
protected:
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(statictest::loadSample());
        ASSERT_EQ(f::ResourcePack::open("tex_SD/PVRTC.bin", 2), 0);
        kv::GlowTextures::load();
        kv::RendererCardProgress::setClock(&fixedClock);
        root = new f::UINode();
        root->nameHash = f::UINode::ROOT_HASH;
    }
    void TearDown() override
    {
        gallery.clear(root);
        f::UINode::deleteTree(root);
        kv::RendererCardProgress::setClock(nullptr);
        kv::GlowTextures::release();
        f::ResourcePack::close(2);
        LogicStaticData::unload();
        apptest::UiGoldenTest::TearDown();
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};

    f::UINode* root = nullptr;
    WidgetGallery gallery;
};

TEST_F(CardPictures, FourRaritiesTheLegendaryOverlayAndTheGreyCard)
{
    ASSERT_NE(kv::GlowTextures::legendary(), nullptr);
    ASSERT_TRUE(gallery.build(WidgetGallery::CardRarities, root));
    ASSERT_EQ(gallery.cards().size(), 4u);
    const f::UINode* legendary = gallery.cards()[3].node->findChild("FRAME", true);
    EXPECT_NE(legendary->flags & 0x1000u, 0u) << "the glow overlay";
    EXPECT_NE(gallery.cards()[0].node->findChild("FRAME", true)->flags & 0x1000u, 0x1000u);
    EXPECT_TRUE(kvtest::matchesGolden(drawnTree(root), "screens/golden/card_rarities.png", kTolerance));
}

TEST_F(CardPictures, NewMissingMaximumLowManaAndScoreLooksWithTheirBars)
{
    ASSERT_TRUE(gallery.build(WidgetGallery::CardLooks, root));
    const std::vector<kv::CardEntry>& cards = gallery.cards();
    ASSERT_EQ(cards.size(), 7u);
    auto shown = [&](size_t card, const char* node) {
        return (cards[card].node->findChild(node, true)->flags & f::UINode::Hidden) == 0;
    };
    EXPECT_TRUE(shown(0, "NEW_BG")) << "new";
    EXPECT_TRUE(shown(1, "NEW_BG")) << "not owned";
    EXPECT_FALSE(cards[2].progress.fill(1).glowing) << "at maximum";
    EXPECT_TRUE(cards[3].progress.fill(1).glowing) << "full below the maximum";
    EXPECT_TRUE(shown(4, "MANABG_LOW"));
    EXPECT_TRUE(shown(5, "TROPHIES")) << "the score look";
    EXPECT_LT(cards[6].progress.fill(1).share, 1.0f) << "a plain bar";
    EXPECT_TRUE(kvtest::matchesGolden(drawnTree(root), "screens/golden/card_looks.png", kTolerance));
}

}  // namespace
