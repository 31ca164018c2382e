// The shop tab as a player sees it on the app screens' golden set-up: the
// top of the list under the arena's starter pack, the list after the gem
// shortcut, and the day's card held down.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/home/LogicGameHome.h"
#include "screens/shop/ScreenShop.h"
#include "screens/shop/ShopScreenFixture.h"
#include "support/StaticDataFixture.h"
#include "support/app/HomeScreenGoldenFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

using shoptest::item;

// Builds the shop screen on the shop layout with a fixed offer, day's cycle and price list, then
// compares what is drawn with stored pictures. SetUp works from the data outwards: static tables,
// home, products, layout, screen. The one test then takes three pictures in a row from the same
// screen, so each picture depends on the press and scroll state left before it.
class ShopPictures : public apptest::HomeScreenGoldenTest {
protected:
    void SetUp() override
    {
        apptest::HomeScreenGoldenTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked
        // about here before the home is used.
        if (HasFatalFailure()) {
            return;
        }
        // The sample's shop sections, as the logic tests read them.
        ASSERT_TRUE(statictest::loadSample());
        LogicGameHome* home = logic.getHome();
        // The offer goes in before the cycle, because setting it replaces the day's items with an
        // empty list.
        shoptest::setOffer(home, 3, 1022);
        shoptest::setCycle(home,
                           {item(1, 0, 20, 0, "\"spell\": 1, \"amount\": 3"), item(2, 1, 0, 0, "\"amount\": 500"),
                            item(5, 2, 40, 3, "\"amount\": 120"), item(3, 3, 250, 3, "\"chest\": 4, \"chestboost\": 50"),
                            item(6, 4, 0, 0, "\"spell\": 2, \"amount\": 2"), item(2, 5, 300, 0, "\"amount\": 1000")},
                           {false, false, false, false, false, true});
        shoptest::loadProducts();
        services.products = {{"gems_1", {"Handful of Gems", "$0.99"}}, {"gems_2", {"Pouch of Gems", "$4.99"}},
                             {"gems_3", {"Bucket of Gems", "$9.99"}}, {"starter_pack", {"Starter Pack", "4,99"}}};
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/screen/shop.txt", &root, true, &error)) << error;
        f::UINode* page = root.findChild("SCREEN0", true);
        ASSERT_NE(page, nullptr);
        page->w = root.w;
        screen = std::make_unique<kv::ScreenShop>();
        screen->loadIntoParent(page, 1.0f);
        screen->enter(false);
        screen->onShow(0);
        run(2);
    }
    void TearDown() override
    {
        // SetUp can stop at an assertion before the screen exists, and TearDown still runs then.
        if (screen != nullptr) {
            screen->unload();
            screen.reset();
        }
        th::billingProvider().clear();
        apptest::HomeScreenGoldenTest::TearDown();
        LogicStaticData::unload();
    }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            screen->update(1.0f / 60.0f);
        }
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};

    std::unique_ptr<kv::ScreenShop> screen;
};

TEST_F(ShopPictures, TheTopTheGemPacksAndAPressedCell)
{
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/shop_top_offer.png", kTolerance));

    // The day's card held: it shrinks towards 0.94 as it is drawn.
    auto* list = dynamic_cast<f::UINodeItemList*>(screen->list());
    ASSERT_NE(list, nullptr);
    list->pressedItem = 6;
    // The scale moves a little with each drawing, not with update(), so the picture is drawn 30
    // times to let it settle within 0.001 of 0.94.
    for (int i = 0; i < 30; ++i) {
        drawn();
    }
    EXPECT_NEAR(screen->rows()[6].scale, 0.94f, 0.001f);
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/shop_pressed_cell.png", kTolerance));
    list->pressedItem = f::UINodeItemList::NO_ITEM;

    screen->scrollToGems();
    // 150 steps of 1/60 s give the scroll 2.5 s to come to rest.
    run(150);
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/shop_gem_shortcut.png", kTolerance));
}

}  // namespace
