// Our sample layouts and definitions, read from the packs the build makes.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using f::UINode;

// Opens the built data pack in slot 0 and loads the shared definitions before each test. The order
// matters: the pack is found through the bundle directory, and the definitions are read from the
// pack.
class UISampleLayouts : public uitest::UITest {
protected:
    void SetUp() override
    {
        uitest::UITest::SetUp();
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        // Starts at -1 so that the 0 below proves the loader wrote the count, and that it skipped
        // no definition.
        int32_t skipped = -1;
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", nullptr, &skipped));
        EXPECT_EQ(skipped, 0);
    }
    void TearDown() override
    {
        // Closes slot 0 only. A test that opens another slot closes it itself.
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        uitest::UITest::TearDown();
    }
};

TEST_F(UISampleLayouts, DefinitionsNameEveryLook)
{
    for (const char* grid : {"Panel", "Button"}) {
        EXPECT_NE(f::Ui::findGrid9(grid), nullptr) << grid;
    }
    for (const char* grid : {"Bar", "BarBack", "Column"}) {
        EXPECT_NE(f::Ui::findGrid3(grid), nullptr) << grid;
    }
    const f::Ui::AtlasDef* atlas = f::Ui::findAtlas("System");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->frames.getCount(), 2u);
    // Colour bytes are divided by 255, so 128 becomes about 0.502 and not exactly 0.5.
    EXPECT_EQ(f::Ui::findColor("Shade")->a, 128.0f / 255.0f);
    EXPECT_EQ(f::Ui::findTextDef("Right")->alignment, 2);
}

TEST_F(UISampleLayouts, GalleryBuildsEveryTypeWhereItsTableSays)
{
    UINode parent;
    std::string error;
    // The loader adds the layout's root as a child of the node passed in, so the real root is that
    // node's only child.
    ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/dev/gallery.txt", &parent, true, &error)) << error;
    ASSERT_EQ(parent.getChildren().size(), 1u);
    const UINode* root = parent.getChildren()[0];
    EXPECT_EQ(root->nameHash, UINode::ROOT_HASH);

    // One row per node of the layout to check. Types 0 to 13 each appear, and the last two rows
    // add a second plain node and a second sprite. The table has to change together with
    // gallery.txt.
    struct Row {
        const char* name;
        int32_t type;
        uint32_t flags;
        float w, h;
        int32_t frame;  // sprites, sliders (handle), check boxes (mark), scroll bars; -1 elsewhere
    };
    // The rows of types 0, 2, 3 and 6 carry this flag and the others don't. It is kept apart from
    // the numbers so that they show the remaining bits.
    const uint32_t cancel = UINode::DragCancels;
    const Row rows[] = {
        {"PANEL", 0, 6 | cancel, 0.8f, 0.5f, -1},
        {"TITLE", 1, 0, 120, 20, -1},
        {"BAR", 2, 2 | cancel, 0.5f, 16, -1},
        {"FRAME", 3, 1 | cancel, 48, 48, -1},
        {"VOLUME", 4, 1, 100, 20, 1},
        {"ROWS", 5, 0, 60, 60, -1},
        {"ICON", 6, 17 | cancel, 32, 16, 1},
        {"SOUND", 7, 1, 24, 24, 1},
        {"THUMB", 8, 0, 6, 40, 0},
        {"FILL", 9, 6, 1, 1, -1},
        {"SCROLL", 10, 0, 80, 40, -1},
        {"PLAYER", 11, 32, 90, 20, -1},
        {"STORY", 12, 0, 120, 40, -1},
        {"LOADING", 13, 2, 0.6f, 12, -1},
        {"SECRET", 0, 64 | cancel, 50, 50, -1},
        {"SECRET_ICON", 6, 1 | cancel, 20, 20, 0},
    };
    for (const Row& row : rows) {
        // The search starts at the root and goes through all levels, so a row doesn't say how deep
        // its node sits.
        const UINode* node = root->findChild(row.name, false);
        ASSERT_NE(node, nullptr) << row.name;
        EXPECT_EQ(node->getType(), row.type) << row.name;
        EXPECT_EQ(node->flags, row.flags) << row.name;
        EXPECT_FLOAT_EQ(node->w, row.w) << row.name;
        EXPECT_FLOAT_EQ(node->h, row.h) << row.name;
        // Each of these widgets keeps its frame in a field of its own, so the cast picks the right
        // one. Other types stay at -1, which the table expects for them.
        int32_t frame = -1;
        if (const auto* s = dynamic_cast<const f::UINodeItemSprite*>(node)) {
            frame = s->frame;
        } else if (const auto* sl = dynamic_cast<const f::UINodeItemSlider*>(node)) {
            frame = sl->handleFrame;
        } else if (const auto* c = dynamic_cast<const f::UINodeItemCheckBox*>(node)) {
            frame = c->markFrame;
        } else if (const auto* b = dynamic_cast<const f::UINodeItemScrollBar*>(node)) {
            frame = b->frame;
        }
        EXPECT_EQ(frame, row.frame) << row.name;
    }
    // Resolved against the screen root (400 x 300 here).
    EXPECT_FLOAT_EQ(root->findChild("PANEL", false)->getSize().x, 320);
    // Relative widths chain: the panel is 0.8 * 400 = 320 wide, and the bar inside it is 0.5 * 320
    // = 160.
    EXPECT_FLOAT_EQ(root->findChild("BAR", false)->getSize().x, 160);
    const auto* slider = static_cast<const f::UINodeItemSlider*>(root->findChild("VOLUME", false));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
    EXPECT_EQ(slider->trackFrame, 0);
    // Compares addresses: the progress bar points at the shared definition and has no copy of its
    // own.
    EXPECT_EQ(static_cast<const f::UINodeItemProgressBar*>(root->findChild("LOADING", false))->gridBack,
              f::Ui::findGrid3("BarBack"));
    // The colour tag for index 0 puts a zero byte into the text, so the expected value is joined
    // from parts. A single literal would be cut off at that byte.
    EXPECT_EQ(static_cast<const f::UINodeItemTextArea*>(root->findChild("STORY", false))->text,
              std::string("One\x01\x02two\x01") + '\0' + "\nthree");
    EXPECT_FLOAT_EQ(root->findChild("ICON", false)->rotation, 0.25f);
    EXPECT_FLOAT_EQ(root->findChild("FILL", false)->a, 128.0f / 255.0f);
}

// Reads pixel (x, y) of an RGBA image resource as 0xRRGGBBAA.
uint32_t uiSamplePixel(const uint8_t* resource, int x, int y)
{
    // The resource starts with a 6-byte header: width and height as 16-bit little-endian numbers,
    // then two more bytes, the first of which is the pixel format.
    const int width = resource[0] | resource[1] << 8;
    // Pixels follow row by row with 4 bytes each and no padding. For (24, 24) in an image 256 wide
    // the offset is 6 + (24 * 256 + 24) * 4 = 24678. Both coordinates must lie inside the image.
    const uint8_t* p = resource + 6 + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST_F(UISampleLayouts, TheAtlasToolDrewTheAtlasesTheFramesName)
{
    // The textures are in a second pack, opened in slot 1 beside the fixture's slot 0 and closed
    // at the end of the test.
    ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
    const f::Ui::AtlasDef* atlas = f::Ui::findAtlas("UI");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->frames.getCount(), 43u);
    const f::Ui::AtlasFrames::Frame* panel = atlas->frames.findFrameRecord("panel.png");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width, 48.0f);
    // Width is in pixels, while rect is in fractions of the atlas: 48 of 256 pixels across is
    // 0.1875. The vertical values divide by the height of 512.
    EXPECT_FLOAT_EQ(panel->rect[2], 48.0f / 256.0f);
    EXPECT_EQ(atlas->frames.findFrame("icon_dot.png"), 13);
    EXPECT_NE(f::Ui::findGrid9("Dialog"), nullptr);
    EXPECT_EQ(f::Ui::findGrid3("ScrollThumb")->orientation, 1);
    // An icon: its shapes on a clear ground (the gold coin's rim at the
    // edge's middle, nothing in the corner).
    const f::Ui::AtlasFrames::Frame* coin = atlas->frames.findFrameRecord("icon_gold.png");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->width, 48.0f);
    EXPECT_FLOAT_EQ(coin->rect[1], 128.0f / 512.0f);
    // The level badge, which the replay rows name by its hash.
    const int32_t level = atlas->frames.findFrame("icon_level.png");
    // An index above 0 is required first, so that the comparison below can't pass with two failed
    // lookups that agree on 0 or a negative number.
    EXPECT_GT(level, 0);
    EXPECT_EQ(f::Ui::atlasFrameIndex(atlas, 3106193273u), level);

    struct Image {
        const char* path;
        int width, height;
        int x, y;  // a piece's inside and its colour
        uint32_t inside;
        int ex, ey;  // a pixel no piece covers
    };
    // The sample points belong to the current packing of the atlases. When pieces move or change
    // colour, these rows have to follow.
    const Image images[] = {
        {"/ui/ui.png", 256, 512, 24, 24, 0x2D4874FFu, 250, 120},
        {"/system/ui.png", 128, 64, 32, 32, 0x2C3444FFu, 100, 60},
    };
    for (const Image& image : images) {
        uint32_t length = 0;
        std::string error;
        // Returns a buffer the caller owns and frees with delete[], or null with the reason in
        // error.
        uint8_t* bytes = f::ResourcePack::readWhole(image.path, 1, 0, length, error);
        ASSERT_NE(bytes, nullptr) << image.path << " " << error;
        // Header plus four bytes per pixel, with nothing after them: 524294 bytes for the large
        // atlas and 32774 for the small one.
        EXPECT_EQ(length, 6u + static_cast<uint32_t>(image.width * image.height * 4)) << image.path;
        EXPECT_EQ(bytes[0] | bytes[1] << 8, image.width);
        EXPECT_EQ(bytes[2] | bytes[3] << 8, image.height);
        EXPECT_EQ(bytes[4], 0);  // RGBA
        EXPECT_EQ(uiSamplePixel(bytes, image.x, image.y), image.inside) << image.path;
        // The low byte is alpha. Uncovered ground must be fully transparent, whatever its colour
        // bytes hold.
        EXPECT_EQ(uiSamplePixel(bytes, image.ex, image.ey) & 0xFF, 0u) << image.path;
        // Only the larger atlas holds the coin. Its frame starts at row 128, so row 135 at x 24 is
        // near the middle of the top edge, and (1, 129) is just inside the corner.
        if (image.height == 512) {
            EXPECT_EQ(uiSamplePixel(bytes, 24, 135) & 0xFF, 0xFFu) << "the coin's rim";
            EXPECT_EQ(uiSamplePixel(bytes, 1, 129) & 0xFF, 0u) << "the icon's corner";
        }
        delete[] bytes;
    }
    f::ResourcePack::close(1);
}

TEST_F(UISampleLayouts, AMissingLayoutAddsNothing)
{
    UINode parent;
    std::string error;
    // The load must fail as a whole: it returns false, gives a reason and leaves the parent
    // without children, so a caller can go on using the parent.
    EXPECT_FALSE(f::UILayoutLoader::loadFile("/ui/dev/none.txt", &parent, true, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(parent.getChildren().empty());
}

}  // namespace
