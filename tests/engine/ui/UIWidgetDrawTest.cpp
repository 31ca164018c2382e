// Widgets drawn headless one at a time and measured on the screen: the ink's
// bounding box shows the scale, the line count, the rotation and the cached
// text's place, as a player would see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIReadableText.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/PixelBox.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using f::UINode;
using f::UINodeItemText;

// Pixels of ink (anything but the black clear), in screen pixels.
using UiInkBox = kvtest::PixelBox;

class UIWidgetDrawing : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0) << KV_BUILD_DATA_DIR;
        startGraphics(0, true);
        f::Draw2D::init();
        f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, 1.5f);  // 480 x 270 units
        f::g_gfxState->disableScissor();
        f::installMainFontLoader();
        f::mainFont().iconRenderer = nullptr;
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        f::Ui::initDefs();
        f::Ui::useTextureCacheForDefs();
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
        root.setName("4294967295");
    }
    void TearDown() override
    {
        for (UINode* child : std::vector<UINode*>(root.getChildren())) {
            root.removeChild(child);
            UINode::deleteTree(child);
        }
        f::Ui::freeDefs();
        f::mainFont().unload();
        f::Draw2D::shutdown();
        f::GfxCache::clearAll();
        f::ResourcePack::close(1);
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        kvtest::GfxTest::TearDown();
    }
    // A text node of the "Title" definition centred on the screen.
    UINodeItemText* text(const std::string& value, float w, float h, uint32_t flags = 0)
    {
        auto* node = place(new UINodeItemText(), w, h, flags);
        node->setup(f::Ui::findTextDef("Title"), nullptr, value);
        return node;
    }
    // Draws the tree on black and measures the ink (pixels `ink` accepts,
    // by default any but black).
    template <class Ink>
    UiInkBox draw(Ink ink)
    {
        f::gl().ClearColor(0, 0, 0, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::Draw2D::begin(13, 1.5f);
        UINode::render(&root, f::Matrix4::identity(), 1, 1, 1, 1);
        f::Draw2D::end();
        return kvtest::findPixels(readScreen(), ink);
    }
    static bool anyInk(const uint8_t* p) { return p[0] + p[1] + p[2] > 24; }
    template <class Ink = bool (*)(const uint8_t*)>
    UiInkBox drawAlone(UINode* node, Ink ink = anyInk)
    {
        for (UINode* child : root.getChildren()) {
            child->flags = child == node ? child->flags & ~UINode::Hidden : child->flags | UINode::Hidden;
        }
        return draw(ink);
    }
    template <class T>
    T* place(T* node, float w, float h, uint32_t flags = 0)
    {
        node->setName("W");
        node->anchorX = node->anchorY = 0;
        node->x = 240;
        node->y = 135;
        node->w = w;
        node->h = h;
        node->flags = flags;
        root.addChild(node);
        return node;
    }
    UINode root;
    uitest::RecordingUIHost host;
};

TEST_F(UIWidgetDrawing, ShrinkWrapAndLineLimitsShowInTheInk)
{
    // One line twice as wide as its node, with 0x20: half the glyph scale.
    UINodeItemText* full = text("Shrinking text here", 400, 40);
    const float natural = full->getTextWidth();
    UINodeItemText* half = text("Shrinking text here", natural / 2, 40, UINode::TextDynamicTexture);
    const UiInkBox wide = drawAlone(full);
    const UiInkBox shrunk = drawAlone(half);
    EXPECT_NEAR(shrunk.width(), wide.width() / 2.0f, 2.0f);
    EXPECT_NEAR(shrunk.height(), wide.height() / 2.0f, 2.0f);
    EXPECT_NEAR(shrunk.centreX(), wide.centreX(), 1.5f);

    // Three wrapped lines in a node two lines high: 0.75 once, still three lines.
    const float word = text("WWW", 400, 40)->getTextWidth();
    const float lineH = static_cast<float>(f::mainFont().header.lineHeight) *
                        f::Ui::findTextDef("Title")->scale[1];
    UINodeItemText* tall = text("WWW WWW WWW", word * 1.2f, lineH * 6);
    UINodeItemText* squeezed = text("WWW WWW WWW", word * 1.2f, lineH * 2, UINode::TextDynamicTexture);
    tall->multiLine = squeezed->multiLine = 1;
    const UiInkBox three = drawAlone(tall);
    const UiInkBox small = drawAlone(squeezed);
    EXPECT_GT(three.height(), 2.5f * lineH / 1.5f);
    EXPECT_NEAR(small.height(), three.height() * 0.75f, 2.0f);
    EXPECT_NEAR(small.width(), three.width() * 0.75f, 2.0f);

    // Twenty lines in a wrapped node: the first fifteen are drawn.
    std::string fifteen, twenty;
    for (int i = 0; i < 20; ++i) {
        (i < 15 ? fifteen : twenty) += "W\n";
    }
    twenty = fifteen + twenty;
    UINodeItemText* first = text(fifteen, 100, lineH * 30);
    UINodeItemText* all = text(twenty, 100, lineH * 30);
    first->multiLine = all->multiLine = 1;
    EXPECT_EQ(drawAlone(all).height(), drawAlone(first).height());
}

// A floor under the text: a text whose digits would stand lower than the
// readable height is drawn at it (width and height grown together, in the
// ink on the screen, in what the interface notes as drawn and in the width
// layouts place it by); a text already taller keeps its size, and a text
// area lays its lines out at the readable size. Without a floor every text
// keeps its layout's size.
TEST_F(UIWidgetDrawing, TheReadableFloorRaisesOnlySmallerTexts)
{
    struct FloorReset {
        ~FloorReset() { f::Ui::setReadableTextPixels(0.0f); }
    } reset;
    auto* small = place(new UINodeItemText(), 400, 40);
    small->setup(f::Ui::findTextDef("Small"), nullptr, "4096");
    UINodeItemText* title = text("4096", 400, 60);
    const float digit = f::mainFont().digitHeight();
    ASSERT_GT(digit, 0.0f);
    const float smallDigit = digit * f::Ui::findTextDef("Small")->scale[1] / 1.5f;
    const float titleDigit = digit * f::Ui::findTextDef("Title")->scale[1] / 1.5f;
    ASSERT_LT(smallDigit, titleDigit);

    f::Ui::takeSmallestTextPixels();
    const UiInkBox natural = drawAlone(small);
    EXPECT_NEAR(f::Ui::takeSmallestTextPixels(), smallDigit, 0.01f);
    const UiInkBox titleNatural = drawAlone(title);
    const float smallWidth = small->getTextWidth();
    const float titleWidth = title->getTextWidth();

    // Between the two: the small text grows to it, the title stays.
    const float floor = (smallDigit + titleDigit) * 0.5f;
    f::Ui::setReadableTextPixels(floor);
    const UiInkBox raised = drawAlone(small);
    EXPECT_NEAR(f::Ui::takeSmallestTextPixels(), floor, 0.01f);
    EXPECT_NEAR(raised.height(), natural.height() * floor / smallDigit, 2.0f);
    EXPECT_NEAR(raised.width(), natural.width() * floor / smallDigit, 3.0f);
    EXPECT_NEAR(raised.x0, natural.x0, 1.5f) << "a left-aligned text grows to the right";
    // What layouts place by is the drawn width.
    EXPECT_NEAR(small->getTextWidth(), smallWidth * floor / smallDigit, smallWidth * 0.01f);
    EXPECT_EQ(title->getTextWidth(), titleWidth);
    const UiInkBox titleRaised = drawAlone(title);
    EXPECT_EQ(titleRaised.height(), titleNatural.height());
    EXPECT_NEAR(f::Ui::takeSmallestTextPixels(), titleDigit, 0.01f);

    auto* area = place(new f::UINodeItemTextArea(), 300, 20);
    area->setup(f::Ui::findTextDef("Small"), nullptr, "1234 5678 1234 5678 1234 5678 1234 5678");
    const float raisedHeight = area->h;
    f::Ui::setReadableTextPixels(0.0f);
    area->setText("1234 5678 1234 5678 1234 5678 1234 5678");
    EXPECT_GT(raisedHeight, area->h * floor / smallDigit * 0.99f) << "lines of the readable size";
    EXPECT_EQ(drawAlone(small).height(), natural.height());

    // A floor is its drawable's: another screen has none until it is set.
    f::Ui::setReadableTextPixels(floor);
    f::setScreenSize(kvtest::HeadlessGl::kWidth * 2, kvtest::HeadlessGl::kHeight * 2, 0.75f);
    EXPECT_EQ(f::Ui::readableTextPixels(), 0.0f);
    f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, 1.5f);
}

// The smallest text figure is what reaches the screen, whoever draws it: a
// text the font draws itself, a cached text drawn again from its target, a
// text in a popup scaled down (which the floor then raises to the floor on
// the screen); glyphs drawn into an offscreen target are not on the screen.
TEST_F(UIWidgetDrawing, TheSmallestTextIsMeasuredAsDrawn)
{
    const float digit = f::mainFont().digitHeight();
    ASSERT_GT(digit, 0.0f);
    const auto digitsInk = [](const uint8_t* p) { return p[0] > 128; };

    // Drawn by the font alone, under the interface's projection.
    f::Ui::takeSmallestTextPixels();
    f::gl().ClearColor(0, 0, 0, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::Draw2D::begin(13, 1.5f);
    f::mainFont().drawText("000", f::Vector3{100, 100, 0}, 0.3f, 0.3f, f::Color{}, 0);
    f::Draw2D::end();
    const float alone = f::Ui::takeSmallestTextPixels();
    EXPECT_NEAR(alone, 0.3f * digit / 1.5f, 0.01f);
    EXPECT_NEAR(kvtest::findPixels(readScreen(), digitsInk).height(), alone, 2.0f) << "the figure is the ink";

    // Into an offscreen target: nothing reaches the screen.
    f::TextureOffscreen* target = f::GfxPlatform::current()->createTextureOffscreen();
    ASSERT_NE(target, nullptr);
    target->init(64, 64, f::TextureOffscreen::kLinear);
    const float clear[4] = {0, 0, 0, 0};
    target->beginRender(f::TextureOffscreen::Size{64, 64}, clear);
    f::Draw2D::begin(13, 1.0f);
    f::Draw2D::setMatrix(f::orthographicMatrix(0, 64, 64, 0, -1, 1));
    f::mainFont().drawText("000", f::Vector3{4, 4, 0}, 0.1f, 0.1f, f::Color{}, 0);
    f::Draw2D::end();
    target->endRender();
    EXPECT_EQ(f::Ui::takeSmallestTextPixels(), 0.0f);
    target->destroy();
    delete target;

    // A cached text, each time it is drawn from its target.
    auto* small = place(new UINodeItemText(), 300, 40, 0x800);
    small->setup(f::Ui::findTextDef("Small"), nullptr, "000");
    const float smallDigit = digit * f::Ui::findTextDef("Small")->scale[1] / 1.5f;
    for (int frame = 0; frame < 2; ++frame) {
        drawAlone(small);
        EXPECT_NEAR(f::Ui::takeSmallestTextPixels(), smallDigit, 0.01f) << frame;
    }

    // Inside a popup drawn at half its size: half the height, unless a
    // floor holds it up on the screen.
    struct FloorReset {
        ~FloorReset() { f::Ui::setReadableTextPixels(0.0f); }
    } reset;
    for (const bool cached : {false, true}) {
        auto* popup = place(new UINode(), 400, 200);
        popup->scale = 0.5f;
        auto* label = new UINodeItemText();
        label->setName("L");
        label->w = 300;
        label->h = 40;
        label->flags = cached ? 0x800u : 0u;
        label->setup(f::Ui::findTextDef("Small"), nullptr, "000");
        popup->addChild(label);
        SCOPED_TRACE(cached);
        drawAlone(popup);
        EXPECT_NEAR(f::Ui::takeSmallestTextPixels(), smallDigit * 0.5f, 0.01f);
        const float floor = smallDigit * 0.9f;
        f::Ui::setReadableTextPixels(floor);
        const UiInkBox raised = drawAlone(popup, digitsInk);
        EXPECT_NEAR(f::Ui::takeSmallestTextPixels(), floor, 0.01f);
        EXPECT_NEAR(raised.height(), floor, 2.0f);
        f::Ui::setReadableTextPixels(0.0f);
    }
    auto* area = place(new f::UINodeItemTextArea(), 400, 200);
    area->scale = 0.5f;
    area->setup(f::Ui::findTextDef("Small"), nullptr, "000 000");
    f::Ui::setReadableTextPixels(smallDigit * 0.9f);
    drawAlone(area);
    EXPECT_NEAR(f::Ui::takeSmallestTextPixels(), smallDigit * 0.9f, 0.01f) << "a text area in a scaled frame";
}

// A frame read as a player reads it: each fault named once, for the text
// that has it, from what reached the screen.
TEST_F(UIWidgetDrawing, TheLookAuditNamesWhatAPlayerCannotRead)
{
    struct AuditOff {
        ~AuditOff() { f::Ui::setDrawAudit(false); }
    } off;
    ASSERT_TRUE(f::mainFont().loadOutline("/font/default_o_efigs.png", "/gen/font/default_o_efigs.fm", 1));
    const auto fill = [this](float x, float y, float w, float h, f::Color c, const char* name = "F") {
        auto* node = place(new f::UINodeItemFiller(), w, h);
        node->setName(name);
        node->x = x;
        node->y = y;
        node->r = c.r;
        node->g = c.g;
        node->b = c.b;
        return node;
    };
    const auto label = [this](const char* value, float x, float y, uint32_t flags = 0) {
        auto* node = text(value, 200, 30, flags);
        node->x = x;
        node->y = y;
        return node;
    };
    // White on white, white on navy; an outlined white on white (the
    // outline is its ground); two texts over each other; one past the right
    // edge; one under a bar drawn after it; two lists under that bar.
    fill(60, 40, 110, 40, f::Color{0.95f, 0.95f, 0.95f, 1});
    label("Pale", 60, 40);
    fill(180, 40, 110, 40, f::Color{0.1f, 0.15f, 0.4f, 1});
    label("Clear", 180, 40);
    fill(300, 40, 110, 40, f::Color{0.95f, 0.95f, 0.95f, 1});
    f::UINodeItemText* ringed = label("Ringed", 300, 40, UINode::Circular);
    static f::Ui::ColorDef black{"Black", 0, 0, 0, 1};
    ringed->outlineColour = &black;
    label("First", 120, 130);
    label("Second", 125, 132);
    label("Edge", 470, 200);
    label("Hidden", 240, 250);
    // Lists whose box runs under the bar hide their last rows there, however
    // few rows they hold now; one ending above the bar is clear (the overlap
    // in pixels: 1.5 units a pixel).
    const auto list = [this](f::UINode* node, const char* name, float y, float h) {
        place(node, 200, h, UINode::Touchable);
        node->setName(name);
        node->x = 120;
        node->y = y;
    };
    auto* low = new f::UINodeItemList();
    list(low, "LOW", 200, 100);
    low->setProvider(nullptr, 1, 1, false);
    auto* high = new f::UINodeItemList();
    list(high, "HIGH", 160, 100);
    high->setProvider(nullptr, 1, 1, false);
    list(new f::UINodeItemScrolling(), "REEL", 230, 60);
    // Unclipped, a list shows its rows whole past its box: its box ends
    // above the bar, its row under it.
    auto* loose = new f::UINodeItemList();
    list(loose, "LOOSE", 100, 60);
    loose->setProvider(nullptr, 1, 1, false);
    loose->clip = 0;
    fill(240, 255, 480, 30, f::Color{0.2f, 0.2f, 0.2f, 1}, "NAVBAR");

    f::Ui::setDrawAudit(true);
    f::Ui::beginAuditFrame();
    draw(anyInk);
    const f::ImageBuffer screen = readScreen();
    const std::vector<std::string> faults =
        f::Ui::lookFaults(screen.pixels.data(), screen.width, screen.height, 0.0f);
    std::string all;
    for (const std::string& fault : faults) {
        all += fault + "\n";
    }
    const auto count = [&](const std::string& part) {
        return std::count_if(faults.begin(), faults.end(),
                             [&](const std::string& f) { return f.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("under 4.5:1"), 1) << all;
    EXPECT_EQ(count("\"Pale\""), 1) << all;
    EXPECT_EQ(count("texts over each other: \"First\" and \"Second\""), 1) << all;
    EXPECT_EQ(count("cut by the screen's edge"), 1) << all;
    EXPECT_EQ(count("\"Edge\""), 1) << all;
    EXPECT_EQ(count("text under the navigation bar: \"Hidden\""), 1) << all;
    EXPECT_EQ(count("list under the navigation bar by 7 px: \"LOW\""), 1) << all;
    EXPECT_EQ(count("list under the navigation bar by 13 px: \"REEL\""), 1) << all;
    EXPECT_EQ(count("list under the navigation bar by 20 px: \"LOOSE\""), 1) << all;
    EXPECT_EQ(faults.size(), 7u) << all;
    ASSERT_EQ(f::Ui::auditedTexts().size(), 7u);

    // The floor: every text under it is named (the lists stay named); nothing
    // is kept once off.
    EXPECT_EQ(f::Ui::lookFaults(nullptr, screen.width, screen.height, 1000.0f).size(), 7u + 3u + 3u);
    f::Ui::setDrawAudit(false);
    draw(anyInk);
    EXPECT_TRUE(f::Ui::auditedTexts().empty());
}

// What a node drawn later covers, read on small trees: a button's label or
// a list under a badge or panel is named unless the layout means it (the
// button's own badge, what lies wholly on a button's face, one laid over on
// purpose, a popup's opaque panel or a full-screen dim over what lay
// beneath, a faint glow, a shared edge).
TEST_F(UIWidgetDrawing, TheLookAuditNamesWhatACoverHidesUnlessMeant)
{
    struct AuditOff {
        ~AuditOff() { f::Ui::setDrawAudit(false); }
    } off;
    struct Case {
        const char* what;
        std::function<void()> build;
        std::vector<std::string> faults;
    };
    // A button (a touchable panel) with its label at the screen's middle.
    const auto button = [this]() {
        auto* panel = place(new f::UINodeItemFiller(), 160, 60, UINode::Touchable);
        panel->setName("BUTTON");
        panel->r = panel->g = 0.1f;
        auto* label = new UINodeItemText();
        label->setName("LABEL");
        label->w = 150;
        label->h = 40;
        label->setup(f::Ui::findTextDef("Title"), nullptr, "Play");
        panel->addChild(label);
        return panel;
    };
    const auto filler = [](UINode* parent, const char* name, float x, float y, float w, float h,
                                  float alpha = 1.0f) {
        auto* node = new f::UINodeItemFiller();
        node->setName(name);
        node->x = x;
        node->y = y;
        node->w = w;
        node->h = h;
        node->r = 0.8f;
        node->g = node->b = 0.2f;
        node->a = alpha;
        if (parent->getParent() == nullptr) {
            node->anchorX = node->anchorY = 0;
        }
        parent->addChild(node);
        return node;
    };
    // Children sit by the parent's middle; the root's by its corner.
    const Case cases[] = {
        {"a badge beside the button, drawn over its edge",
         [&] {
             button();
             filler(&root, "BADGE", 310, 135, 60, 40);
         },
         {"button covered by \"4294967295/BADGE\": \"4294967295/BUTTON\""}},
        {"a badge beside the button, drawn over its label",
         [&] {
             button();
             filler(&root, "BADGE", 240, 135, 70, 40);
         },
         {"text covered by \"4294967295/BADGE\": \"Play\""}},
        {"the button's own badge at its corner", [&] { filler(button(), "BADGE", 60, -20, 40, 30); }, {}},
        {"a popup's content on its touchable panel, beside the panel's label",
         [&] {
             button();
             filler(&root, "ICON", 180, 135, 20, 20);
         },
         {}},
        {"the button's own badge over its label",
         [&] { filler(button(), "BADGE", 0, 0, 70, 40); },
         {"text covered by \"BUTTON/BADGE\": \"Play\""}},
        {"a ribbon laid over its parent's content on purpose",
         [&] { filler(&root, "RIBBON", 240, 135, 70, 40)->flags |= f::Ui::kLaidOverFlag; },
         {}},
        {"a popup's opaque panel over part of the button",
         [&] {
             button();
             auto* panel = place(new f::UINodeItem9Grid(), 200, 200);
             panel->grid = f::Ui::findGrid9("DialogDark");
             panel->solid = true;
             panel->x = 330;
         },
         {}},
        {"a full-screen dim, then a panel over the button",
         [&] {
             button();
             filler(&root, "DIM", 240, 135, 480, 270, 0.6f);
             filler(&root, "PANEL", 260, 135, 200, 120);
         },
         {}},
        {"a top bar held in a screen-sized container, over the button",
         [&] {
             button();
             auto* holder = place(new UINode(), 480, 270);
             holder->anchorX = holder->anchorY = 0.5f;
             holder->x = holder->y = 0;
             filler(holder, "BAR", 0, -20, 480, 40);
         },
         {"button covered by \"W/BAR\": \"4294967295/BUTTON\""}},
        {"a faint glow over the label", [&] { button(); filler(&root, "GLOW", 240, 135, 70, 40, 0.3f); },
         {}},
        {"a panel sharing the button's edge",
         [&] {
             button();
             filler(&root, "NEXT", 240 + 80 + 50 - 1, 135, 100, 60);
         },
         {}},
        {"a badge over a list",
         [&] {
             auto* list = place(new f::UINodeItemList(), 200, 150, UINode::Touchable);
             list->setName("LIST");
             list->setProvider(nullptr, 1, 1, false);
             filler(&root, "BADGE", 330, 100, 40, 40);
         },
         {"list covered by \"4294967295/BADGE\": \"4294967295/LIST\""}},
        {"a text drawn on its ground", [&] {
             filler(&root, "GROUND", 240, 135, 200, 60);
             text("Ground", 150, 40);
         },
         {}},
    };
    f::Ui::setDrawAudit(true);
    for (const Case& c : cases) {
        for (UINode* child : std::vector<UINode*>(root.getChildren())) {
            root.removeChild(child);
            UINode::deleteTree(child);
        }
        c.build();
        f::Ui::beginAuditFrame();
        draw(anyInk);
        const f::ImageBuffer screen = readScreen();
        std::vector<std::string> covered;
        for (const std::string& fault : f::Ui::lookFaults(screen.pixels.data(), screen.width, screen.height, 0.0f)) {
            if (fault.find(" covered by ") != std::string::npos) {
                covered.push_back(fault);
            }
        }
        EXPECT_EQ(covered, c.faults) << c.what;
    }
}

TEST_F(UIWidgetDrawing, CachedTextDrawsWhereItsGlyphsWouldOnce)
{
    UINodeItemText* glyphs = text("Cached words", 200, 30);
    UINodeItemText* cached = text("Cached words", 200, 30, 0x800);
    const UiInkBox direct = drawAlone(glyphs);
    const UiInkBox once = drawAlone(cached);
    ASSERT_NE(cached->cacheTexture, nullptr);
    EXPECT_NE(cached->cacheTexture->flags & f::TextureOffscreen::kRendered, 0);
    const auto& tracked = UINode::offscreenTextures();
    EXPECT_NE(std::find(tracked.begin(), tracked.end(), cached->cacheTexture), tracked.end());
    EXPECT_NEAR(once.x0, direct.x0, 1);
    EXPECT_NEAR(once.x1, direct.x1, 1);
    EXPECT_NEAR(once.y0, direct.y0, 1);
    EXPECT_NEAR(once.y1, direct.y1, 1);
    EXPECT_NEAR(once.pixels, direct.pixels, direct.pixels / 5);

    // Later frames reuse the rendering; a new text renders anew.
    f::TextureOffscreen* target = cached->cacheTexture;
    EXPECT_EQ(drawAlone(cached).pixels, once.pixels);
    EXPECT_EQ(cached->cacheTexture, target);
    cached->setText("Cached");
    EXPECT_EQ(cached->cacheTexture, nullptr);
    EXPECT_EQ(std::find(tracked.begin(), tracked.end(), target), tracked.end());
    EXPECT_LT(drawAlone(cached).width(), once.width());

    // Under two pixels wide: nothing, and nothing cached.
    UINodeItemText* tiny = text(".", 200, 30, 0x800);
    tiny->textDef = f::Ui::findTextDef("Small");
    f::Ui::TextDef speck = *tiny->textDef;
    speck.scale[0] = speck.scale[1] = 0.05f;
    tiny->textDef = &speck;
    EXPECT_EQ(drawAlone(tiny).pixels, 0);
    EXPECT_EQ(tiny->cacheTexture, nullptr);

    // Wider than any GL texture: drawn glyph by glyph instead.
    UINodeItemText* huge = text(std::string(6000, 'W'), 200, 30, 0x800);
    EXPECT_GT(drawAlone(huge).pixels, 0);
    EXPECT_TRUE(huge->cacheRefused);
    EXPECT_EQ(huge->cacheTexture, nullptr);
}

TEST_F(UIWidgetDrawing, TextTurnsWithItsNode)
{
    struct Case {
        uint32_t flags;
        bool multiLine;
    };
    for (const Case c : {Case{0, false}, Case{0x800, false}, Case{0, true}}) {
        UINodeItemText* node = text("Tilted", 120, 30, c.flags);
        node->multiLine = c.multiLine ? 1 : 0;
        const UiInkBox level = drawAlone(node);
        node->rotation = static_cast<float>(M_PI / 2);
        const UiInkBox upright = drawAlone(node);
        SCOPED_TRACE(c.flags);
        EXPECT_GT(level.width(), 2 * level.height());
        EXPECT_GT(upright.height(), 2 * upright.width());
        EXPECT_NEAR(upright.height(), level.width(), 2);
        // The ink turns about the node's centre (pixel 160, 90).
        const float dx = level.centreX() - 160;
        const float dy = level.centreY() - 90;
        EXPECT_NEAR(upright.centreX(), 160 - dy, 2);
        EXPECT_NEAR(upright.centreY(), 90 + dx, 2);
    }
}

TEST_F(UIWidgetDrawing, BarsAndSpritesAsDrawn)
{
    // A progress bar past its maximum draws its bar past the back, in
    // proportion: twice the maximum, twice as wide.
    auto* bar = place(new f::UINodeItemProgressBar(), 90, 14);
    bar->gridBack = f::Ui::findGrid3("DarkBar");
    bar->gridBar = f::Ui::findGrid3("GoldBar");
    ASSERT_TRUE(bar->canDraw());
    const auto gold = [](const uint8_t* p) { return p[0] > 120 && p[0] > p[2] + 60; };
    bar->value = bar->maximum = 1;
    const UiInkBox full = drawAlone(bar, gold);
    bar->value = 2;
    const UiInkBox twice = drawAlone(bar, gold);
    EXPECT_NEAR(twice.width(), 2 * full.width(), 2);
    EXPECT_EQ(twice.x0, full.x0);
    bar->maximum = 0;  // no bar, no division by zero
    EXPECT_EQ(drawAlone(bar, gold).pixels, 0);

    // A scroll bar whose content fits shows its full-length thumb faintly.
    auto* thumb = place(new f::UINodeItemScrollBar(), 10, 120);
    thumb->contentLength = 600;
    const auto brightness = [&](float length) {
        thumb->contentLength = length;
        const UiInkBox box = drawAlone(thumb);
        const f::ImageBuffer screen = readScreen();
        const size_t x = static_cast<size_t>(box.centreX());
        const size_t y = static_cast<size_t>(box.centreY());
        const uint8_t* p = &screen.pixels[(y * static_cast<size_t>(screen.width) + x) * 4];
        return std::make_pair(box.height(), static_cast<int>(p[0]));
    };
    thumb->h = 600;
    const auto fits = brightness(600);
    EXPECT_EQ(fits.first, 180);  // the whole node: 600 units over the 180-pixel screen
    EXPECT_NEAR(fits.second, 0.2 * 0.8 * 255, 3);
    thumb->h = 120;
    const auto longer = brightness(1200);
    EXPECT_LT(longer.first, 80 / 1.5 + 2);
    EXPECT_NEAR(longer.second, 0.8 * 255, 3);

    // Sprites: no atlas draws nothing; grey and additive together draw grey.
    f::Ui::AtlasDef* ui = f::Ui::findAtlas("UI");
    ASSERT_NE(ui, nullptr);
    auto* none = place(new f::UINodeItemSprite(), 28, 28);
    EXPECT_EQ(drawAlone(none).pixels, 0);
    EXPECT_EQ(none->drawn, 0);
    auto* greyAdd = place(new f::UINodeItemSprite(), 28, 28, 0x200 | 0x400);
    greyAdd->setAtlas(ui, f::murmurHash2("icon_close.png"));
    const auto coloured = [](const uint8_t* p) {
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 12;
    };
    EXPECT_GT(drawAlone(greyAdd).pixels, 100);
    EXPECT_EQ(drawAlone(greyAdd, coloured).pixels, 0);
    greyAdd->flags = 0;
    EXPECT_GT(drawAlone(greyAdd, coloured).pixels, 100);  // the icon itself is red
}

}  // namespace
