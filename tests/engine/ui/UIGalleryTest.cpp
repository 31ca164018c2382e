// The widget gallery drawn headless against its golden: every widget type
// with its variants, our atlases and the efigs font.
#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIKeyboard.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/GoldenImage.h"
#include "support/ui/BoxTextRasteriser.h"
#include "support/ui/RecordingUIHost.h"
#include "engine/ui/UIDynamicText.h"

namespace {

using f::UINode;

// Rows as alternating bands with a darker left mark (no font needed).
class UiGalleryRows : public f::UINodeItemList::Provider {
public:
    // The same height is given for any index, so row positions do not depend on the content.
    float getItemHeight(int32_t) override { return 24; }
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float*, bool, float) override
    {
        const float shade = index % 2 == 0 ? 0.3f : 0.5f;
        // Taking position as the row's middle, the mark is centred 6 units in from the left edge
        // and is 8 wide, so it covers units 2 to 10. It is 6 units shorter than the row, which
        // keeps neighbouring marks apart.
        f::Draw2D::drawRect({position.x - size.w / 2 + 6, position.y, 0}, {8, size.h - 6}, {shade, shade, 0.6f, 1});
    }
};

// Runs on the real built packs, font and definitions instead of samples, so a change to that data
// can change the goldens too.
class UIWidgetGallery : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The directory has to be set before the packs are opened by their relative names, and
        // both packs have to be open before the fonts and definitions are read from them.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0) << KV_BUILD_DATA_DIR;
        startGraphics(0, true);
        f::Draw2D::init();
        // The headless frame is 320 x 180 pixels: 480 x 270 UI units.
        f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, 1.5f);
        f::g_gfxState->disableScissor();  // the full-screen clip of the new UI size
        f::installMainFontLoader();
        // Another test may have left its (gone) icon renderer on the main font.
        f::mainFont().iconRenderer = nullptr;
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        ASSERT_TRUE(f::mainFont().loadOutline("/font/default_o_efigs.png", "/gen/font/default_o_efigs.fm", 1));
        f::mainFont().setColor(5, {0.95f, 0.75f, 0.1f, 1});
        f::Ui::initDefs();
        f::Ui::useTextureCacheForDefs();
        // Comes last because it is handed the main font, loaded above, and gets its atlas textures
        // through the cache switched on in the line before.
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
    }
    void TearDown() override
    {
        // Texts, definitions and the font let go of their textures before the shared cache is
        // cleared. The packs close after that, and the base class ends graphics last.
        f::DynamicTextCache::instance().clear();
        f::DynamicTextCache::instance().setRasteriser(nullptr);
        f::Ui::freeDefs();
        f::mainFont().unload();
        f::Draw2D::shutdown();
        f::GfxCache::clearAll();
        f::ResourcePack::close(1);
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        // These static pointers may still hold nodes from a test's own tree, which is gone by now;
        // the next test would otherwise start with dangling ones.
        UINode::modalLayer = UINode::capturedNode = UINode::lastTouchedNode = nullptr;
        kvtest::GfxTest::TearDown();
    }
    template <class T>
    T* find(UINode* root, const char* name)
    {
        // The cast gives null both for an unknown name and for a node of another type. EXPECT is
        // used because a fatal assertion cannot return from a function with a result, so the null
        // still reaches the caller.
        T* node = dynamic_cast<T*>(root->findChild(name, true));
        EXPECT_NE(node, nullptr) << name;
        return node;
    }
    uitest::RecordingUIHost host;
};

TEST_F(UIWidgetGallery, EveryWidgetMatchesItsGolden)
{
    UINode parent;
    std::string error;
    ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/dev/widgets.txt", &parent, false, &error)) << error;
    // The loader hangs the layout below the given parent, so the layout's own root is the parent's
    // first child.
    UINode* root = parent.getChildren().at(0);
    f::Ui::AtlasDef* ui = f::Ui::findAtlas("UI");
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->texture, nullptr);

    // A touch is sent without a matching release, so the grid is drawn in its pressed state.
    find<f::UINodeItem9Grid>(root, "PRESSED")->touchDown(0, 0, 0, 1);
    static_cast<f::UINodeItemText*>(root->findChild("WRAPPED", true))->multiLine = 1;
    const char* sprites[] = {"GREY", "ADD", "CLIP", "PLAIN"};
    const char* frames[] = {"icon_plus.png", "icon_close.png", "icon_plus.png", "icon_dot.png"};
    // The two arrays are paired by index, and atlas frames are looked up by the hash of their file
    // name.
    for (int i = 0; i < 4; ++i) {
        find<f::UINodeItemSprite>(root, sprites[i])->setAtlas(ui, f::murmurHash2(frames[i]));
    }
    auto* add = find<f::UINodeItemSprite>(root, "ADD");
    add->effectColour[0] = 0.4f;
    add->effectColour[1] = add->effectColour[2] = 0;
    add->effectColour[3] = 0;
    auto* clip = find<f::UINodeItemSprite>(root, "CLIP");
    clip->clipOffset[0] = 0;
    clip->clipSize[0] = 14;  // the left half
    clip->clipSize[1] = 28;
    for (const char* name : {"ON", "OFF"}) {
        auto* box = find<f::UINodeItemCheckBox>(root, name);
        box->setup(ui, f::murmurHash2("check_box.png"), f::murmurHash2("check_mark.png"), f::Ui::findTextDef("Small"));
        // The second letter tells the boxes apart: N in ON gives 1, F in OFF gives 0.
        box->checked = name[1] == 'N' ? 1 : 0;
        box->backgroundColour[0] = box->backgroundColour[1] = box->backgroundColour[2] = 1;
    }
    auto* slider = find<f::UINodeItemSlider>(root, "VOLUME");
    slider->setup(ui, f::murmurHash2("slider_track.png"), f::murmurHash2("slider_handle.png"),
                  f::Ui::findTextDef("Small"), 0, 10, 1);
    slider->setValue(7);
    slider->labelTimer = 1;
    find<f::UINodeItemProgressBar>(root, "LOADING")->value = 0.6f;
    auto* scroll = find<f::UINodeItemScrolling>(root, "SCROLL");
    scroll->contentLength = 120;
    scroll->position = 30;
    scroll->update(1.0f / 60.0f);
    auto* thumb = find<f::UINodeItemScrollBar>(root, "THUMB");
    thumb->setup(ui, f::murmurHash2("scroll_thumb.png"));
    thumb->contentLength = 168;
    // 56 of 168 puts the thumb a third of the way along the content.
    thumb->position = 56;
    UiGalleryRows rows;
    auto* list = find<f::UINodeItemList>(root, "ROWS");
    list->setProvider(&rows, 6, 2, true);
    list->selectedItem = 1;
    list->scroll = 10;

    // Has to be set before rendering, so that the player's name is drawn as boxes and the golden
    // does not depend on a system font.
    f::DynamicTextCache::instance().setRasteriser(&uitest::uiBoxRasteriser);
    auto* player = find<f::UINodeItemTextDynamic>(root, "PLAYER");
    player->shadow = 1;
    player->r = 1;
    player->g = 0.9f;
    player->b = 0.4f;
    player->shadowColour[3] = 1;

    f::gl().ClearColor(0.35f, 0.4f, 0.5f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    // The scale matches the one given to setScreenSize in SetUp, so layout and drawing agree on
    // 1.5 units to a pixel.
    f::Draw2D::begin(13, 1.5f);
    UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1);
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(screen, "engine/ui/golden/gallery.png", {3, 0.003}));
    // The image comparison allows some difference, so one small sprite could be missing unnoticed;
    // this asks the sprite itself.
    EXPECT_EQ(find<f::UINodeItemSprite>(root, "PLAIN")->drawn, 1);
}

// The keyboard is given a listener, but the test finishes no entry, so the callback has nothing to
// do.
class UiGalleryKeyboardListener : public f::UIKeyboardListener {
public:
    void onTextEntered(const std::string&, int32_t) override {}
};

TEST_F(UIWidgetGallery, OpenLayersMatchTheirGoldens)
{
    UINode parent;
    std::string error;
    ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/dev/widgets.txt", &parent, false, &error)) << error;
    UINode* root = parent.getChildren().at(0);
    // Draws whatever hangs below root at the time of the call, so layers opened later appear
    // without being passed in.
    auto drawFrame = [&]() {
        f::gl().ClearColor(0.35f, 0.4f, 0.5f, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::Draw2D::begin(13, 1.5f);
        UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1);
        f::Draw2D::end();
    };

    f::DynamicTextCache::instance().setRasteriser(&uitest::uiBoxRasteriser);
    // Declared before the keyboard is created and alive until after it is deleted, since the layer
    // is handed its address.
    UiGalleryKeyboardListener typing;
    host.ms = 200;  // the cursor shows
    f::UILayerKeyboard* keys = f::UILayerKeyboard::create(root, nullptr, "Ab1", 12, &typing, 1, 0);
    ASSERT_NE(keys, nullptr);
    // The key is not released before the frame, so the golden shows it held down.
    keys->keyDown(20);
    drawFrame();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "engine/ui/golden/gallery_keyboard.png", {3, 0.003}));
    // Deleting the keyboard takes it out of the tree, which keeps it off the popup's golden.
    delete keys;

    f::UILayerPopupList::Style style;
    style.anchorX = 0;
    style.anchorY = 0;
    style.rowHeight = 30;
    style.textColour[0] = 0.1f;
    style.textColour[1] = 0.1f;
    style.textColour[2] = 0.2f;
    // Opened from the PRESSED node and made for four rows, which the loop below fills one by one.
    auto* popup = f::UILayerPopupList::create(root->findChild("PRESSED", true), f::Ui::findGrid9("Dialog"),
                                              f::Ui::findTextDef("Small"), 4, style);
    const char* entries[] = {"Sword", "Shield", "A very long entry squeezed into its row", "Bow"};
    for (int i = 0; i < 4; ++i) {
        popup->setItem(i, entries[i], i, -1);
    }
    popup->list.selectedItem = 2;
    // No update is called, so the opening moves on only through drawing. Nine frames are enough to
    // finish it, and the exact check of progress below makes sure the golden shows a fully open
    // list.
    for (int i = 0; i < 9; ++i) {
        drawFrame();
    }
    EXPECT_EQ(popup->progress, 1.0f);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "engine/ui/golden/gallery_popup.png", {3, 0.003}));
    // Deleted by hand while the layout tree it belongs to still exists; parent goes at the end of
    // the test.
    delete popup;
}

}  // namespace
