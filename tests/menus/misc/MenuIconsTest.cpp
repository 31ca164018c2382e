// The menu atlas frames that screens show as pictures (statistics, rarities,
// prices, ranking movement, chests) are drawn icons, not numbered swatches.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/resources/ResourcePack.h"
#include "menus/cards/CardProperties.h"
#include "menus/MenuLogicFixture.h"
#include "menus/leaderboard/RowLooks.h"
#include "menus/options/StateMenuChestInfo.h"
#include "support/ui/MenuPacks.h"

namespace {

// Judges menu pictures by their pixels, not by their frame numbers. The suite opens the packs
// once, and each test loads the atlas image; pixelsOf cuts a frame out of it, notAnIcon says why a
// frame fails as a picture, and layoutFrame finds the frame a layout file gives a node. The tests
// key maps by whole pixel vectors, so two frames that look alike collide even when their numbers
// differ. A second fixture, for the chest popup, needs no pixels and compares frame numbers in
// another atlas.
class MenuIcons : public ::testing::Test {
protected:
    // The texture pack goes into slot 1, beside the menu packs, and is closed before them.
    static void SetUpTestSuite()
    {
        uitest::openMenuPacksWithDefs();
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
    }
    static void TearDownTestSuite()
    {
        f::ResourcePack::close(1);
        uitest::closeMenuPacksWithDefs();
    }
    void SetUp() override
    {
        atlas = f::Ui::findAtlas("UI:Menu");
        ASSERT_NE(atlas, nullptr);
        uint32_t length = 0;
        std::string error;
        // The buffer belongs to the fixture and is freed in TearDown. GoogleTest runs TearDown
        // even after a fatal failure in SetUp, where image may still be null; delete[] accepts
        // that.
        image = f::ResourcePack::readWhole("/ui/menu.png", 1, 0, length, error);
        ASSERT_NE(image, nullptr) << error;
        // Despite the path's ending, the data is raw: width and height as little-endian 16-bit
        // values, then pixels from byte 6, four bytes each. Bytes 0x00 0x04 give a width of 1024.
        width = image[0] | image[1] << 8;
        height = image[2] | image[3] << 8;
        // Ties the buffer's length to the size it claims, which pixelsOf relies on when it
        // computes offsets without checking them.
        ASSERT_EQ(length, 6u + static_cast<uint32_t>(width * height * 4));
    }
    void TearDown() override { delete[] image; }

    // The frame's pixels, row by row (RGBA).
    std::vector<uint32_t> pixelsOf(int32_t frame) const
    {
        std::vector<uint32_t> pixels;
        const f::Ui::AtlasFrames::Frame* record = atlas->frames.getFrame(frame);
        // An unknown frame gives an empty vector, not a failure.
        if (record == nullptr) {
            return pixels;
        }
        // The rect holds fractions of the atlas size. Adding 0.5 before the cast rounds to the
        // nearest pixel; otherwise a product of 255.9997 would be cut to 255 and the frame would
        // take in a neighbour's column.
        const int x0 = static_cast<int>(record->rect[0] * static_cast<float>(width) + 0.5f);
        const int y0 = static_cast<int>(record->rect[1] * static_cast<float>(height) + 0.5f);
        const int x1 = static_cast<int>(record->rect[2] * static_cast<float>(width) + 0.5f);
        const int y1 = static_cast<int>(record->rect[3] * static_cast<float>(height) + 0.5f);
        // The right and bottom edges are exclusive, so frames that touch share no pixels.
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = image + 6 + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                // Packs red into the top byte and alpha into the lowest, which is why notAnIcon
                // masks with 0xFF to get the alpha.
                pixels.push_back(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            }
        }
        return pixels;
    }

    // Why the frame is not a picture of something; empty when it is one: a
    // shape on a clear ground (the numbered swatches fill their square with
    // one colour inside a border), big enough to read.
    std::string notAnIcon(int32_t frame) const
    {
        const f::Ui::AtlasFrames::Frame* record = atlas->frames.getFrame(frame);
        if (record == nullptr) {
            return "no such frame";
        }
        if (record->width < 32.0f || record->height < 32.0f) {
            return "a " + std::to_string(static_cast<int>(record->width)) + " px swatch";
        }
        int clear = 0;
        std::set<uint32_t> colours;
        const std::vector<uint32_t> pixels = pixelsOf(frame);
        for (uint32_t p : pixels) {
            // Only fully clear and fully opaque pixels count. Half-transparent edge pixels are
            // left out of both, so a soft rim cannot make a one-colour shape look many-coloured.
            if ((p & 0xFF) == 0) {
                ++clear;
            } else if ((p & 0xFF) == 0xFF) {
                colours.insert(p);
            }
        }
        // More than nine tenths clear is as bad as none. For 64 x 64 = 4096 pixels the limit is
        // 36864: 3686 clear pixels pass (36860), 3687 do not (36870). An empty pixel list fails
        // too, having no clear pixel.
        if (clear == 0 || clear * 10 > static_cast<int>(pixels.size()) * 9) {
            return "no shape on a clear ground";
        }
        if (colours.size() < 3) {
            return "a flat shape";
        }
        return "";
    }

    // The sprite frame a layout gives its node.
    int32_t layoutFrame(const char* layout, const char* node)
    {
        f::UINode root;
        std::string error;
        if (!f::UILayoutLoader::loadFile(layout, &root, true, &error)) {
            ADD_FAILURE() << layout << ": " << error;
            return -1;
        }
        const auto* sprite = dynamic_cast<const f::UINodeItemSprite*>(root.findChild(node, true));
        // A frame number means something only within its own atlas, so a sprite from another atlas
        // gives -1, just as a missing node does.
        const int32_t frame = sprite != nullptr && sprite->atlas == atlas ? sprite->frame : -1;
        // The frame was copied out above, so the sprite is not touched once the tree is taken
        // down.
        root.removeAllChildren(true, true);
        return frame;
    }

    const f::Ui::AtlasDef* atlas = nullptr;
    uint8_t* image = nullptr;
    int width = 0;
    int height = 0;
};

TEST_F(MenuIcons, EveryCardStatisticShowsAnIconOfItsOwn)
{
    // What each picture stands for: rows sharing a frame mean one thing
    // (area damage and its rate, lift and pull), so the distinct frames must
    // be distinct pictures.
    std::map<int32_t, std::string> frames;
    for (const auto& [name, property] : kv::g_cardPropertyNames) {
        // emplace keeps the first name for a frame, so statistics that share one are checked once
        // and reported under that name.
        frames.emplace(property.icon, name);
    }
    for (const char* movement : {"Walking", "Rolling", "Flying", "Projectile", "Floating"}) {
        // Movement icons come from a function, not the property table, so they are gathered
        // separately; an icon of 0 or less stops the test before it enters the map.
        const int32_t icon = kv::cardprops::movementIcon(movement);
        ASSERT_GT(icon, 0) << movement;
        frames.emplace(icon, movement);
    }
    std::map<std::vector<uint32_t>, std::string> seen;
    for (const auto& [frame, name] : frames) {
        EXPECT_EQ(notAnIcon(frame), "") << name << " (frame " << frame << ")";
        // When the same pixels are already present, emplace inserts nothing and returns the
        // earlier entry, whose name goes into the message.
        const auto [other, fresh] = seen.emplace(pixelsOf(frame), name);
        EXPECT_TRUE(fresh) << name << " looks the same as " << other->second;
    }
    // Keeps the loops above from passing on a table that is empty or has shrunk.
    EXPECT_GE(frames.size(), 26u);
}

TEST_F(MenuIcons, PricesRaritiesRankingsAndChestsShowIcons)
{
    struct Named {
        const char* what;
        int32_t frame;
    };
    const Named named[] = {
        // The card information's rarity mark, common to legendary.
        {"common", 337}, {"rare", 336}, {"epic", 335}, {"legendary", 334},
        {"rank up", kv::rowlooks::ArrowUp}, {"rank down", kv::rowlooks::ArrowDown},
        {"rank steady", kv::rowlooks::ArrowSteady},
        {"the sling's cost toast", 183},
        // The arena information's chest kinds.
        {"chest 1", 115}, {"chest 2", 108}, {"chest 3", 107}, {"chest 4", 106}, {"chest 6", 104}, {"chest 7", 103},
    };
    std::map<std::vector<uint32_t>, std::string> seen;
    for (const Named& n : named) {
        EXPECT_EQ(notAnIcon(n.frame), "") << n.what << " (frame " << n.frame << ")";
        const auto [other, fresh] = seen.emplace(pixelsOf(n.frame), n.what);
        EXPECT_TRUE(fresh) << n.what << " looks the same as " << other->second;
    }

    struct Placed {
        const char* layout;
        const char* node;
    };
    // These are checked only for being icons, not for differing from each other, since the same
    // gold or gem picture may stand in several layouts.
    const Placed placed[] = {
        {"/ui/menu/shop/shopCycleItemCard.txt", "PRICE_GOLD"},     // the daily deal's price
        {"/ui/menu/shop/shopCycleItemCard.txt", "PRICE_GEM"},
        {"/ui/menu/shop/shopConfirmGold.txt", "PIC"},
        {"/ui/menu/shop/shopConfirmGold.txt", "PRICEICON"},
        {"/ui/menu/shop/shopSpecialOfferBig.txt", "PRICEGEM_I"},
        {"/ui/menu/popup/popupMissingGems.txt", "ICON"},
        {"/ui/menu/popup/popupReceivedFreeGems.txt", "ICON"},
        {"/ui/menu/card/cardInfo.txt", "COIN"},
    };
    for (const Placed& p : placed) {
        const int32_t frame = layoutFrame(p.layout, p.node);
        EXPECT_EQ(notAnIcon(frame), "") << p.layout << " " << p.node << " (frame " << frame << ")";
    }
    // Gold and gems read apart wherever a price stands; a card's upgrade costs gold.
    const std::vector<uint32_t> gold = pixelsOf(layoutFrame("/ui/menu/shop/shopCycleItemCard.txt", "PRICE_GOLD"));
    // Compares pixels, so two frame numbers with the same drawing would still fail here, and the
    // upgrade's coin may use another frame as long as it looks the same.
    EXPECT_NE(gold, pixelsOf(layoutFrame("/ui/menu/shop/shopCycleItemCard.txt", "PRICE_GEM")));
    EXPECT_EQ(pixelsOf(layoutFrame("/ui/menu/card/cardInfo.txt", "COIN")), gold);
}

// The web shop's chest popup shows the chest it sells by its kind's icon.
class ChestInfoIcon : public menutest::MenuLogicTest<kv::StateMenuChestInfo> {
protected:
    // The texture pack stays closed here, as this test compares frame numbers and never reads
    // pixels.
    static void SetUpTestSuite() { uitest::openMenuPacksWithDefs(); }
    static void TearDownTestSuite() { uitest::closeMenuPacksWithDefs(); }
    void TearDown() override
    {
        // The web profile is shared beyond the test, so every chest is put back to its default
        // before the base fixture goes.
        for (auto& chest : kv::webProfile().chests) {
            chest = kv::WebProfile::Chest{};
        }
        menutest::MenuLogicTest<kv::StateMenuChestInfo>::TearDown();
    }
};

TEST_F(ChestInfoIcon, ThePopupShowsTheChestKindsIcon)
{
    const struct {
        uint8_t kind;
        const char* icon;
    } cases[] = {{0, "chest_wood.png"}, {3, "chest_silver.png"}, {4, "chest_gold.png"}, {6, "chest_magic.png"}};
    for (const auto& c : cases) {
        kv::webProfile().chests[1].type = c.kind;
        // Chest 1 is the slot in the profile, not the kind; the kind is written to that slot
        // first, and both are in place before the popup opens.
        state->setChest(1);
        open();
        const auto* picture = dynamic_cast<const f::UINodeItemSprite*>(node("CHEST"));
        ASSERT_NE(picture, nullptr) << "a picture, not a filler";
        ASSERT_EQ(picture->atlas, f::Ui::findAtlas("UI"));
        const int32_t expected = picture->atlas->frames.findFrame(c.icon);
        // Requires a real frame, so that two zeros cannot pass as a match in the next check.
        EXPECT_GT(expected, 0) << c.icon;
        // The cast makes the message print a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(picture->frame, expected) << "kind " << int(c.kind);
        // Takes the popup off the stack so that the next kind gets an opening of its own.
        f::StateMachine::pop();
    }
}

}  // namespace
