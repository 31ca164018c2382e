/*
 * Builds small frame tables in memory, packs them as resources and checks that AtlasFrames loads
 * them, looks frames up by hashed name and turns corner rectangles into an origin and extent. The
 * fixture writes one sound table and several with wrong counts or sizes into a pack opened in slot
 * 0, which load then reads by path. A refused load must leave the earlier table in place.
 */
#include "support/PackFixture.h"

#include "foundation/resources/AtlasFrames.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/ResourcePackWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using f::Ui::AtlasFrames;
using packtest::Bytes;

void appendFloat(Bytes& bytes, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    packtest::appendU32(bytes, bits);
}

// The count in the header and the number of records written are separate, so a file can announce
// more than it holds. Each record is six floats and a name hash, 28 bytes; record 1 has width 65.
Bytes frameFile(uint32_t count, const char* const* names, uint32_t records)
{
    Bytes bytes;
    packtest::appendU32(bytes, count);
    for (uint32_t i = 0; i < records; ++i) {
        for (float v : {0.1f * static_cast<float>(i), 0.2f, 0.3f, 0.4f, 64.0f + static_cast<float>(i), 32.0f}) {
            appendFloat(bytes, v);
        }
        packtest::appendU32(bytes, f::murmurHash2(names[i]));
    }
    return bytes;
}

class PacksAtlasFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* const names[] = {"bg_00.png", "btn_00.png", "bg_00.png"};
        f::ResourcePackWriter writer;
        const Bytes good = frameFile(3, names, 3);
        const Bytes empty = frameFile(0, names, 0);
        const Bytes lying = frameFile(4, names, 3);
        // At 28 bytes a record, this count gives a size that does not fit in 32 bits.
        const Bytes huge = frameFile(0xffffffffu, names, 1);
        writer.add("/ui/good.def", good.data(), static_cast<uint32_t>(good.size()), 0);
        writer.add("/ui/empty.def", empty.data(), static_cast<uint32_t>(empty.size()), 1);
        writer.add("/ui/lying.def", lying.data(), static_cast<uint32_t>(lying.size()), 0);
        writer.add("/ui/huge.def", huge.data(), static_cast<uint32_t>(huge.size()), 0);
        writer.add("/ui/tiny.def", "\x01\x00", 2, 0);
        m_dir.write("data.bin", writer.build());
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    }

    packtest::PackDir m_dir;
};

TEST_F(PacksAtlasFrames, LoadAndFind)
{
    AtlasFrames frames;
    ASSERT_TRUE(frames.load("/ui/good.def"));
    ASSERT_EQ(frames.getCount(), 3u);
    EXPECT_EQ(frames.findFrame("btn_00.png"), 1);
    EXPECT_EQ(frames.findFrame("bg_00.png"), 0); // the first of two
    // An unknown name gives 0, the same answer as the first frame, so the index cannot tell a
    // caller that the name is missing. findFrameRecord falls back likewise, and gives null only
    // when the table is empty.
    EXPECT_EQ(frames.findFrame("nope.png"), 0);
    const AtlasFrames::Frame* button = frames.findFrameRecord("btn_00.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->width, 65.0f);
    EXPECT_EQ(button->height, 32.0f);
    EXPECT_EQ(button->rect[0], 0.1f);
    EXPECT_EQ(button->rect[3], 0.4f);
    EXPECT_EQ(frames.findFrameRecord("nope.png"), frames.getFrame(0));
    EXPECT_EQ(frames.getFrame(3), nullptr);
    EXPECT_EQ(frames.getFrame(-1), nullptr);
}

TEST_F(PacksAtlasFrames, EmptyTableLoads)
{
    AtlasFrames frames;
    EXPECT_TRUE(frames.load("/ui/empty.def"));
    EXPECT_EQ(frames.getCount(), 0u);
    EXPECT_EQ(frames.findFrame("bg_00.png"), 0);
    EXPECT_EQ(frames.findFrameRecord("bg_00.png"), nullptr);
}

TEST_F(PacksAtlasFrames, RefusedFilesLeaveTheTable)
{
    AtlasFrames frames;
    ASSERT_TRUE(frames.load("/ui/good.def"));
    for (const char* path : {"/ui/missing.def", "/ui/lying.def", "/ui/huge.def", "/ui/tiny.def"}) {
        EXPECT_FALSE(frames.load(path)) << path;
        EXPECT_EQ(frames.getCount(), 3u) << path;
        EXPECT_EQ(frames.findFrame("btn_00.png"), 1) << path;
    }
}

TEST(PacksAtlasFramesAllocate, ZeroedRecords)
{
    AtlasFrames frames;
    frames.allocate(4);
    ASSERT_EQ(frames.getCount(), 4u);
    EXPECT_EQ(frames.getFrame(3)->width, 0.0f);
    EXPECT_EQ(frames.getFrame(3)->nameHash, 0u);
    frames.allocate(0);
    EXPECT_EQ(frames.getCount(), 0u);
}

} // namespace

namespace {

TEST(AtlasFrameUv, CornersBecomeOriginAndExtent)
{
    // The extent is the far corner minus the near one: 0.75 - 0.25 = 0.5 and 0.625 - 0.5 = 0.125.
    // These fractions are exact in binary, so plain equality works.
    AtlasFrames::Frame frame{{0.25f, 0.5f, 0.75f, 0.625f}, 64.0f, 16.0f, 0u};
    const AtlasFrames::FrameUv uv = frame.uv();
    EXPECT_EQ(uv.u, 0.25f);
    EXPECT_EQ(uv.v, 0.5f);
    EXPECT_EQ(uv.du, 0.5f);
    EXPECT_EQ(uv.dv, 0.125f);
}

} // namespace
