/*
 * Builds small resource packs, loads UI definitions from them and checks colours, text
 * definitions, atlases and grids through the find and count functions. uiDefsFrameFile encodes the
 * atlas frames, writePack stores them beside the definition text and opens the pack as number 0,
 * and loadDefs reads the text by its path, which in turn names the frame file. The definitions are
 * held by f::Ui and not by a test, so a second pack within one test is preceded by initDefs or
 * freeDefs, and the texture set is put back at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/lib/ResourcePackWriter.h"
#include "engine/ui/UIDefs.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/util/MurmurHash2.h"
#include "support/PackFixture.h"
#include "support/ui/RecordingUIHost.h"

namespace {

// A frame file of frames {name, corners u0 v0 u1 v1, pixel size}.
struct UiDefsFrame {
    const char* name;
    float rect[4];
    float width, height;
};

std::vector<uint8_t> uiDefsFrameFile(const std::vector<UiDefsFrame>& frames)
{
    // Layout: a 4-byte count, then 28 bytes a frame, made of 16 for the corners, 4 and 4 for the
    // pixel size and 4 for the name's hash. Two frames take 4 + 56 = 60 bytes. The name itself is
    // not stored, so a frame can be found only by hash.
    std::vector<uint8_t> bytes;
    auto put = [&bytes](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    const uint32_t count = static_cast<uint32_t>(frames.size());
    put(&count, 4);
    for (const UiDefsFrame& fr : frames) {
        put(fr.rect, 16);
        put(&fr.width, 4);
        put(&fr.height, 4);
        const uint32_t hash = f::murmurHash2(fr.name);
        put(&hash, 4);
    }
    return bytes;
}

class UIDefinitions : public uitest::UITest {
protected:
    // data.bin with the frame file "/ui/test.frames" and the file "/ui/defs.txt".
    void writePack(const std::string& defs)
    {
        // Both frames imply the same 128 x 64 texture: 64 / 0.5 = 128 and 32 / 0.5 = 64 for panel,
        // 64 / 0.5 = 128 and 16 / 0.25 = 64 for bar. A changed corner or size has to keep them in
        // agreement.
        const auto frames = uiDefsFrameFile({{"panel", {0, 0, 0.5f, 0.5f}, 64, 32}, {"bar", {0.5f, 0, 1, 0.25f}, 64, 16}});
        f::ResourcePackWriter pack;
        pack.add("/ui/test.frames", frames.data(), static_cast<uint32_t>(frames.size()), -1);
        pack.add("/ui/defs.txt", defs.data(), static_cast<uint32_t>(defs.size()), -1);
        m_dir.write("data.bin", pack.build());
        // A fatal assertion here leaves only this helper; the calling test goes on and fails at
        // its own loadDefs check.
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    }
    void TearDown() override
    {
        // The grid test leaves set 2 chosen, which would halve the borders in whichever test loads
        // definitions next.
        f::Ui::setDefsTextureSet(0);
        uitest::UITest::TearDown();
    }

    packtest::PackDir m_dir;
};

// Two tests share this sample, and their expected counts and first-entry rules depend on its
// order, its duplicate Black and its unusable entries.
const char* const kUiDefsSample = R"({
  // comments are allowed
  "atlas": [
    {"name": "Main", "def": "/ui/test.frames", "tex": "/ui/test.png",
     "9grids": [{"name": "Panel", "frame": "panel", "left": 0.25, "right": 0.25, "top": 0.25, "bottom": 0.5}],
     "3grids": [{"name": "Bar", "frame": "bar", "left": 0.25, "right": 0.5},
                {"name": "Tall", "frame": "bar", "align": 1},
                {"name": "Lost", "frame": "nothing-by-this-name"}]},
    {"name": "Empty", "def": "/ui/missing.frames",
     "9grids": [{"name": "Skipped", "frame": "panel"}], "3grids": [{"name": "Skipped3"}]}
  ],
  "colors": [
    {"name": "Black", "value": "FF000000"}, {"name": "White", "value": "0"},
    {"name": "Red6", "value": "FF0000"}, {"name": "Junk", "value": "zz"},
    {"name": "Mixed", "value": "80fF8000"}, {"name": "Black", "value": "FFFFFFFF"},
    {"name": "AVeryLongColourName", "value": "FF00FF00"}
  ],
  "textdefs": [{"name": "Small", "size": 0.5, "align": 1}, {"name": "Default"}],
  "ignored": [1, 2, 3]
})";

TEST_F(UIDefinitions, ColoursReadAsAlphaRedGreenBlue)
{
    writePack(kUiDefsSample);
    int32_t skipped = -1;
    ASSERT_TRUE(f::Ui::loadDefs("/ui/defs.txt", nullptr, &skipped));
    struct Case {
        const char* name;
        float r, g, b, a;
    };
    // The digits are two each for alpha, red, green and blue. Red6 has only six, so it reads as
    // 00FF0000: full red with alpha 0. Both the value 0 and the unreadable zz are expected as
    // opaque white.
    const Case cases[] = {
        {"Black", 0, 0, 0, 1},  // the first of two entries of a name wins
        {"White", 1, 1, 1, 1}, {"Red6", 1, 0, 0, 0}, {"Junk", 1, 1, 1, 1},
        {"Mixed", 1, 128.0f / 255, 0, 128.0f / 255}, {"AVeryLongColour", 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const f::Ui::ColorDef* def = f::Ui::findColor(c.name);
        ASSERT_NE(def, nullptr) << c.name;
        EXPECT_FLOAT_EQ(def->r, c.r) << c.name;
        EXPECT_FLOAT_EQ(def->g, c.g) << c.name;
        EXPECT_FLOAT_EQ(def->b, c.b) << c.name;
        EXPECT_FLOAT_EQ(def->a, c.a) << c.name;
    }
    // Stored names are cut to 15 characters, but the name searched for is not, so the full
    // 19-character name finds nothing. Case matters as well.
    EXPECT_EQ(f::Ui::findColor("AVeryLongColourName"), nullptr);
    EXPECT_EQ(f::Ui::findColor("black"), nullptr);

    const f::Ui::TextDef* small = f::Ui::findTextDef("Small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->scale[1], 0.5f);
    EXPECT_EQ(small->alignment, 1);
    // Default gives no size, so it gets the scale 0.25.
    EXPECT_EQ(f::Ui::findTextDef("Default")->scale[0], 0.25f);
}

TEST_F(UIDefinitions, GridBordersAreFramePartsScaledForTheTextureSet)
{
    for (int set : {0, 2}) {
        // Each pass starts empty; entries kept from the first pass would upset the atlas count and
        // could answer the lookups with the other set's borders.
        f::Ui::initDefs();
        f::Ui::setDefsTextureSet(set);
        writePack(kUiDefsSample);
        int32_t skipped = -1;
        ASSERT_TRUE(f::Ui::loadDefs("/ui/defs.txt", nullptr, &skipped));
        const float k = set == 2 ? 0.5f : 1.0f;

        // Frame 64 x 32 in a 128 x 64 texture: 0.25 of it is 16 by 8 texture pixels.
        const f::Ui::Grid9Def* panel = f::Ui::findGrid9("Panel");
        ASSERT_NE(panel, nullptr);
        // The order is left, top, right, bottom. Multiplying by the texture size turns the
        // fractions back into pixels: the bottom is 0.5 of 32, so 16, or 8 for set 2.
        EXPECT_FLOAT_EQ(panel->borderSize[0] * 128, 16 * k);
        EXPECT_FLOAT_EQ(panel->borderSize[1] * 64, 8 * k);
        EXPECT_FLOAT_EQ(panel->borderSize[2] * 128, 16 * k);
        EXPECT_FLOAT_EQ(panel->borderSize[3] * 64, 16 * k);
        EXPECT_FLOAT_EQ(panel->frameUv[1], 0.5f);
        EXPECT_FLOAT_EQ(panel->frameUv[3], 0.5f);

        const f::Ui::Grid3Def* bar = f::Ui::findGrid3("Bar");
        ASSERT_NE(bar, nullptr);
        // Caps are parts of the frame's width of 0.5 in the texture: 0.25 x 0.5 = 0.125 on the
        // left and 0.5 x 0.5 = 0.25 on the right. The texture set scales capSize but not capUv.
        EXPECT_FLOAT_EQ(bar->capUv[0], 0.125f);
        EXPECT_FLOAT_EQ(bar->capUv[1], 0.25f);
        EXPECT_FLOAT_EQ(bar->capSize[1], 0.25f * k);
        EXPECT_FLOAT_EQ(bar->frameUv[0], 0.5f);
        const f::Ui::Grid3Def* tall = f::Ui::findGrid3("Tall");
        ASSERT_NE(tall, nullptr);
        EXPECT_EQ(tall->orientation, 1);
        // Tall names no cap sizes, and half the frame is used: 0.5 x 0.25 = 0.125.
        EXPECT_FLOAT_EQ(tall->capUv[0], 0.125f);  // of the frame's height 0.25
        // An unknown frame takes the first frame.
        EXPECT_FLOAT_EQ(f::Ui::findGrid3("Lost")->frameUv[1], 0.5f);

        // The atlas without frames keeps its entry but none of its grids.
        EXPECT_NE(f::Ui::findAtlas("Empty"), nullptr);
        EXPECT_EQ(f::Ui::findGrid9("Skipped"), nullptr);
        EXPECT_EQ(f::Ui::findGrid3("Skipped3"), nullptr);
        // The two are Skipped and Skipped3; Lost is not counted, because it falls back to a frame.
        EXPECT_EQ(skipped, 2);
        EXPECT_EQ(f::Ui::atlasCount(), 2);
    }
}

TEST_F(UIDefinitions, MissingOrBrokenFilesAddNothing)
{
    // Colour A is complete before the cut, yet it must not be added: a text that fails to parse
    // changes nothing.
    writePack("{\"colors\": [{\"name\": \"A\"}");  // cut short
    EXPECT_FALSE(f::Ui::loadDefs("/ui/defs.txt", nullptr));
    EXPECT_FALSE(f::Ui::loadDefs("/ui/none.txt", nullptr));
    EXPECT_EQ(f::Ui::colorCount(), 0);
    EXPECT_EQ(f::Ui::atlasCount(), 0);

    f::Ui::freeDefs();
    // Wrong types do not fail the load: the bare 5 is passed over, the numeric name and value give
    // way to defaults, and an atlas that is not an array is ignored.
    writePack(R"({"colors": [5, {"name": 3, "value": 7}], "atlas": {"name": "not an array"}})");
    EXPECT_TRUE(f::Ui::loadDefs("/ui/defs.txt", nullptr));
    EXPECT_EQ(f::Ui::colorCount(), 1);  // the object entry, read with defaults
    EXPECT_EQ(f::Ui::atlasCount(), 0);
}

}  // namespace
