// The trophy road as read from its file: the node rules of the file's
// kinds (textures by road tile, the road's end, bobbing), the drop-in
// reveal's range, the depth fade, what the road renderer reads through its
// interface, and files refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/MurmurHash2.h"
#include "foundation/util/VisualRandom.h"
#include "screens/progress/ProgressPath.h"
#include "tools/lib/ProgressRoadWriter.h"

namespace {

using kv::ProgressPath;
using kv::ProgressRoadWriter;
using Record = ProgressRoadWriter::Record;

// Catalogue indices: "tile" at 10 (variants 11, 12), "rock" at 20; every
// other name is unknown.
int32_t lookup(uint32_t hash)
{
    if (hash == f::murmurHash2("tile")) return 10;
    if (hash == f::murmurHash2("rock")) return 20;
    return -1;
}

Record rec(int32_t kind, float z, int32_t parent = 0, const char* model = "tile")
{
    Record r;
    r.kind = kind;
    r.parent = parent;
    r.model = model;
    r.position[2] = z;
    return r;
}

// Main nodes of the given kinds two units apart down the road.
std::vector<Record> road(const std::vector<int32_t>& kinds)
{
    std::vector<Record> out;
    for (size_t i = 0; i < kinds.size(); ++i) out.push_back(rec(kinds[i], -2.0f * static_cast<float>(i)));
    return out;
}

class ProgressRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::VisualRandom::fill(7);
        path.setModelLookup(lookup);
        path.setAcquireTextures(false);
    }
    // Written by the road tool's writer and read back as the game reads it.
    bool load(const std::vector<Record>& first, const std::vector<Record>& second = {})
    {
        const std::vector<uint8_t> bytes = ProgressRoadWriter::write(first, second);
        std::vector<kv::RoadRecord> records;
        std::string error;
        if (!kv::parseRoadFile(bytes.data(), bytes.size(), records, error)) return false;
        path.build(records);
        return true;
    }
    const ProgressPath::Node& node(int32_t i) const { return path.nodes()[static_cast<size_t>(i)]; }

    ProgressPath path;
};

TEST_F(ProgressRoad, TheLastFourNodesBecomeTheRoadsEnd)
{
    ASSERT_TRUE(load(road({0, 0, 0, 0, 0})));
    ASSERT_EQ(path.nodeCount(), 5);
    const struct {
        int kind;
        float figure;
        float anchor;
    } expected[] = {{0, 1.0f, 0.8f}, {3, 1.0f, 0.25f}, {3, 1.1f, 0.25f}, {3, 1.3f, 0.3f}, {0, 1.5f, 0.35f}};
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(node(i).kind, expected[i].kind);
        EXPECT_FLOAT_EQ(node(i).figureScale, expected[i].figure);
        EXPECT_FLOAT_EQ(node(i).anchor, expected[i].anchor);
        EXPECT_EQ(node(i).index, i);
    }
    // Tiles and pedestals bob, each once.
    EXPECT_EQ(path.bobs().size(), 5u);
    // The file's z is stored plus one.
    EXPECT_FLOAT_EQ(node(2).z, -4.0f);
}

TEST_F(ProgressRoad, TexturesFollowTheRoadTilesRowByRow)
{
    // A piece before any tile, then fourteen tiles with a piece and an
    // attachment after the fourth, and a pedestal.
    std::vector<Record> first = {rec(1, 0.0f)};
    for (int i = 0; i < 14; ++i) {
        first.push_back(rec(0, -2.0f - 2.0f * static_cast<float>(i)));
        if (i == 3) {
            first.push_back(rec(1, -9.0f));
            first.push_back(rec(5, -9.0f, 5));
            first.push_back(rec(2, -9.5f, 0));
        }
    }
    first.push_back(rec(3, -40.0f));
    for (int i = 0; i < 4; ++i) first.push_back(rec(1, -42.0f - 2.0f * static_cast<float>(i)));
    ASSERT_TRUE(load(first));
    const std::string base = "/gfx/progress/";
    EXPECT_EQ(node(0).texture, base + "world_-1_-1.png");
    EXPECT_EQ(node(1).texture, base + "world_0_0.png");
    EXPECT_EQ(node(4).texture, base + "world_0_3.png");
    EXPECT_EQ(node(5).texture, base + "world_0_3.png") << "a piece keeps the current tile's texture";
    EXPECT_EQ(node(6).texture, base + "world_1_0.png");
    ASSERT_EQ(node(5).attached.size(), 1u);
    EXPECT_EQ(node(5).attached[0].texture, base + "world_0_3.png");
    EXPECT_TRUE(node(5).attached[0].variants);
    ASSERT_EQ(node(0).attached.size(), 1u);
    EXPECT_EQ(node(0).attached[0].texture, node(0).texture) << "kind 2 shares its parent's texture";
    EXPECT_FALSE(node(0).attached[0].variants);
    // The 13th tile and every later one: row 3, column 0; anchors drop there.
    EXPECT_EQ(node(13).texture, base + "world_2_3.png");
    EXPECT_FLOAT_EQ(node(13).anchor, 0.8f);
    EXPECT_EQ(node(14).texture, base + "world_3_0.png");
    EXPECT_FLOAT_EQ(node(14).anchor, 0.3f);
    EXPECT_EQ(node(15).texture, base + "world_3_0.png");
    EXPECT_EQ(node(16).texture, base + "pedestal_0.png");
    EXPECT_FALSE(node(16).variants);
}

TEST_F(ProgressRoad, RevealDropsTwentyOneNodesAroundThePlayer)
{
    const struct {
        int count;
        int index;
        int first;
        int last;
    } cases[] = {{30, 3, 0, 20}, {110, 100, 94, 108}, {12, 0, 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(load(road(std::vector<int32_t>(static_cast<size_t>(c.count), 0))));
        path.startRevealAnimation(c.index);
        for (int32_t i = 0; i < path.nodeCount(); ++i) {
            const bool revealed = i >= c.first && i <= c.last;
            EXPECT_FLOAT_EQ(node(i).drop, revealed ? 10.0f : 0.0f) << i;
            if (revealed) {
                EXPECT_FLOAT_EQ(node(i).revealDelay, 0.12f * static_cast<float>(i - c.first)) << i;
            }
        }
    }
}

TEST_F(ProgressRoad, RevealedNodesSettleWithADampedSpring)
{
    ASSERT_TRUE(load(road(std::vector<int32_t>(30, 0))));
    path.startRevealAnimation(3);
    int32_t first = 0;
    int32_t last = 0;
    float lowest = 10.0f;
    for (int frame = 0; frame < 600; ++frame) {
        path.draw(10.0f, 1.0f / 60.0f, first, last);
        lowest = std::min(lowest, node(0).drop);
        // Node 10 waits 1.2 s before it falls.
        if (frame == 60) {
            EXPECT_FLOAT_EQ(node(10).drop, 10.0f);
        }
    }
    EXPECT_LT(lowest, 0.0f) << "it overshoots";
    EXPECT_NEAR(node(0).drop, 0.0f, 0.01f);
    EXPECT_NEAR(node(20).drop, 0.0f, 0.01f);
}

TEST_F(ProgressRoad, BobMovesTilesAndTheirNeighbours)
{
    // Node 0 bobs (a tile); node 1 is a piece beside it; node 2 is a piece
    // between pieces; the last four bob as the road's end.
    std::vector<Record> first = road({0, 1, 1, 1, 1, 1, 0, 0, 0, 0});
    first[2].position[1] = 0.5f;
    ASSERT_TRUE(load(first));
    ASSERT_FALSE(path.bobs().empty());
    ASSERT_EQ(path.bobs()[0].first, 0);
    const float phase = path.bobs()[0].second;
    path.updateBob(0.25f);
    const float now = phase + 0.5f;
    EXPECT_NEAR(node(0).y, 0.04f * std::sin(now) - 0.1f, 1e-5f);
    EXPECT_NEAR(node(1).y, 0.03f * std::sin(now - 0.5f), 1e-5f);
    EXPECT_FLOAT_EQ(node(2).y, 0.5f);
}

TEST_F(ProgressRoad, FarNodesShrinkAndTheRangeIsWhatWasDrawn)
{
    // g = z + scroll: node 7 (z -14) at scroll 0 is drawn at half size,
    // node 8 (z -16) is past the far edge.
    ASSERT_TRUE(load(road(std::vector<int32_t>(20, 0))));
    EXPECT_FLOAT_EQ(ProgressPath::depthScale(-14.0f), 0.5f);
    EXPECT_FLOAT_EQ(ProgressPath::depthScale(-14.45f), 0.0f);
    EXPECT_FLOAT_EQ(ProgressPath::depthScale(-3.0f), 1.0f);
    EXPECT_FLOAT_EQ(ProgressPath::depthScale(0.5f), 0.0f);
    kv::ProgressRoad& interface = path;
    int32_t first = -1;
    int32_t last = -1;
    interface.draw(0.0f, 1.0f / 60.0f, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 7);
    const float* world = node(7).world;
    const float scaleX = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
    EXPECT_NEAR(scaleX, 0.5f, 1e-4f);
    // Bent over the drum: the far node lies lower than its unbent place.
    EXPECT_LT(world[13], node(7).y - 0.5f);
    // Scrolled: nodes behind the camera plane are left out.
    interface.draw(9.0f, 1.0f / 60.0f, first, last);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 11);
    // A tile draws itself and its variant; an unknown model draws nothing.
    EXPECT_EQ(path.drawCalls(), 2 * 7);
}

TEST_F(ProgressRoad, TheRendererReadsNodesAndRewardsThroughItsInterface)
{
    std::vector<Record> first = road({0, 0, 3, 0, 0, 0, 0, 0});
    Record anchor = rec(4, -4.0f, 2, "rock");
    anchor.position[0] = -1.2f;
    first.insert(first.begin() + 3, anchor);
    std::vector<Record> second = {rec(4, -8.0f, 4, "unknown")};
    ASSERT_TRUE(load(first, second));
    const kv::ProgressRoad& interface = path;
    ASSERT_EQ(interface.nodeCount(), 8);
    float at[3];
    interface.nodePosition(4, at);
    EXPECT_FLOAT_EQ(at[2], -8.0f);
    EXPECT_FLOAT_EQ(interface.nodeTop(2), 0.61f);
    EXPECT_FLOAT_EQ(interface.nodeScale(7), 1.5f);
    ASSERT_TRUE(interface.rewardItem(0, at));
    EXPECT_FLOAT_EQ(at[0], -1.2f);
    EXPECT_FLOAT_EQ(at[2], -4.0f);
    ASSERT_TRUE(interface.rewardItem(1, at));
    EXPECT_FALSE(interface.rewardItem(2, at));
    EXPECT_FALSE(interface.rewardItem(-1, at));
    EXPECT_EQ(node(4).attached[0].model, -1) << "an unknown model";
    path.removeRewardItem(0);
    EXPECT_FALSE(interface.rewardItem(0, at));
    EXPECT_TRUE(interface.rewardItem(1, at));
    EXPECT_FALSE(interface.labelAnchor(8, at));
    EXPECT_EQ(path.scrollLimit().first, 13.0f);
}

TEST_F(ProgressRoad, DamagedFilesAreRefusedWhole)
{
    auto bytesOf = [](const std::vector<Record>& first) { return ProgressRoadWriter::write(first, {}); };
    auto setWord = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        std::memcpy(&bytes[at], &value, 4);
    };
    const std::vector<Record> good = road({0, 0, 0, 0, 0});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"short header", {1, 0, 0, 0}});
    {
        std::vector<uint8_t> b = bytesOf(good);
        setWord(b, 0, 0xFFFFFFFFu);
        cases.push_back({"negative first count", b});
    }
    {
        std::vector<uint8_t> b = bytesOf(good);
        setWord(b, 4, 0x80000000u);
        cases.push_back({"negative second count", b});
    }
    {
        std::vector<uint8_t> b = bytesOf(good);
        setWord(b, 0, 6);
        cases.push_back({"count past the file", b});
    }
    {
        std::vector<uint8_t> b = bytesOf(good);
        setWord(b, 0, 0x7FFFFFFFu);
        setWord(b, 4, 0x7FFFFFFFu);
        cases.push_back({"counts overflowing 52 x n", b});
    }
    {
        std::vector<uint8_t> b = bytesOf(good);
        b.pop_back();
        cases.push_back({"last record cut short", b});
    }
    {
        std::vector<Record> r = good;
        r.push_back(rec(5, -1.0f, 5));
        cases.push_back({"parent past the main nodes", bytesOf(r)});
    }
    {
        std::vector<Record> r = good;
        r.insert(r.begin() + 2, rec(4, -1.0f, 2));
        cases.push_back({"parent not yet read", bytesOf(r)});
    }
    {
        std::vector<Record> r = good;
        r.push_back(rec(2, -1.0f, -1));
        cases.push_back({"negative parent", bytesOf(r)});
    }
    cases.push_back({"three main nodes", bytesOf(road({0, 0, 0}))});
    {
        std::vector<Record> r = good;
        r[1].kind = -3;
        cases.push_back({"negative kind", bytesOf(r)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<kv::RoadRecord> records;
        std::string error;
        EXPECT_FALSE(kv::parseRoadFile(c.bytes.data(), c.bytes.size(), records, error));
        EXPECT_TRUE(records.empty());
        EXPECT_FALSE(error.empty());
    }
    // No road is not damage: an empty road.
    std::vector<uint8_t> none = bytesOf({});
    std::vector<kv::RoadRecord> records;
    std::string error;
    EXPECT_TRUE(kv::parseRoadFile(none.data(), none.size(), records, error));
    EXPECT_TRUE(records.empty());
    // Attachments before the first main node are skipped, not refused.
    std::vector<Record> leading = good;
    leading.insert(leading.begin(), rec(5, 0.0f, 9));
    ASSERT_TRUE(load(leading));
    EXPECT_EQ(path.nodeCount(), 5);
}

}  // namespace
