/*
 * Checks the reader of unit animation tables against files built in memory, damaged copies, a
 * missing file and the table in the data pack. read parses bytes into entries, which hold actions,
 * which hold keys, and leaves the table empty when it reports an error. load takes a path and puts
 * a fallback set in place when the file is missing. The table in use is shared by the whole
 * process, so the pack test must put the built-in one back.
 */
#include "battle/components/UnitAnimTable.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/BuildPaths.h"
#include "tools/lib/UnitAnimTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

using kv::UnitAnimTable;
using kv::UnitAnimTableWriter;

// Two sets: one of two actions (the second of two keys), one of none.
UnitAnimTableWriter sampleTable()
{
    UnitAnimTableWriter w;
    UnitAnimTableWriter::Entry first;
    first.returnTime = 0.3f;
    UnitAnimTableWriter::Key key;
    for (int i = 0; i < 17; ++i) {
        // Half the slot number, so a value tells which slot it came from: 3.5 in a field means
        // slot 7.
        key.values[i] = static_cast<float>(i) * 0.5f;
    }
    first.tracks = {{key}, {key, key}};
    first.tracks[1][1].values[0] = 0.75f;
    w.entries = {first, UnitAnimTableWriter::Entry()};
    return w;
}

TEST(UnitAnimTableFile, ReadsSetsActionsAndKeys)
{
    const std::vector<uint8_t> bytes = sampleTable().build();
    UnitAnimTable table;
    ASSERT_EQ(table.read(bytes.data(), bytes.size()), UnitAnimTable::LOAD_OK);
    ASSERT_EQ(table.entries.size(), 2u);
    const UnitAnimTable::Entry& set = table.entry(0);
    EXPECT_EQ(set.returnTime, 0.3f);
    ASSERT_EQ(set.actions.size(), 2u);
    ASSERT_EQ(set.actions[1].size(), 2u);
    const UnitAnimTable::Key& k = set.actions[0][0];
    // time, pair, rotation A, position A (pair and scalar), rotation B, position B.
    EXPECT_EQ(k.time, 0.0f);
    // The time takes slot 0, the pair slots 1 and 2, and rotation A slots 3 to 6. So position[1]
    // is 2 × 0.5 = 1.0 and rotation[3] is 6 × 0.5 = 3.0.
    EXPECT_EQ(k.position[1], 1.0f);
    EXPECT_EQ(k.rotation[3], 3.0f);
    EXPECT_EQ(k.pair[0], 3.5f);
    EXPECT_EQ(k.scalar, 4.5f);
    EXPECT_EQ(k.rotation2[0], 5.0f);
    EXPECT_EQ(k.pair2[1], 7.5f);
    EXPECT_EQ(k.scalar2, 8.0f);
    EXPECT_EQ(set.actions[1][1].time, 0.75f);
    // A set without tracks keeps its one empty action.
    EXPECT_EQ(table.entry(1).actions.size(), 1u);
    EXPECT_TRUE(table.entry(1).actions[0].empty());
    EXPECT_EQ(table.entry(1).returnTime, 0.4f);
}

// A malformed file is refused whole with its reason; no prefix of a good
// file passes; a missing file gives the fallback set.
TEST(UnitAnimTableFile, MalformedFilesAreRefusedAndAMissingOneFallsBack)
{
    const std::vector<uint8_t> good = sampleTable().build();
    // Byte offsets into the file: after the entry count at 0 come the first entry's track count
    // and return time, then the first track's key count and its first key.
    const size_t tracks0 = 4;
    const size_t returnTime0 = 8;
    const size_t keys0 = 12;
    const size_t key0 = 16;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    struct Case {
        const char* what;
        size_t at;
        uint32_t word;
        int error;
    };
    // key0 + 20 is slot 5 of the first key (20 / 4), a part of rotation A. 0x01000000 keys of 17
    // floats would need over a billion bytes, far more than the file holds.
    const Case cases[] = {
        {"entries past the bytes", 0, 0x40000000u, UnitAnimTable::LOAD_COUNT},
        {"five tracks", tracks0, 5u, UnitAnimTable::LOAD_COUNT},
        {"keys past the bytes", keys0, 0x01000000u, UnitAnimTable::LOAD_COUNT},
        {"return time not a number", returnTime0, nanBits, UnitAnimTable::LOAD_VALUE},
        {"key value not a number", key0 + 20, nanBits, UnitAnimTable::LOAD_VALUE},
    };
    UnitAnimTable table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fills the table first, so the empty check below proves that a failed read drops the
        // earlier contents.
        ASSERT_EQ(table.read(good.data(), good.size()), UnitAnimTable::LOAD_OK);
        std::vector<uint8_t> bad = good;
        for (int i = 0; i < 4; ++i) {
            bad[c.at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.word >> (8 * i));
        }
        EXPECT_EQ(table.read(bad.data(), bad.size()), c.error);
        EXPECT_TRUE(table.entries.empty());
    }
    std::vector<uint8_t> trailing = good;
    trailing.push_back(1);
    EXPECT_EQ(table.read(trailing.data(), trailing.size()), UnitAnimTable::LOAD_TRAILING);
    for (size_t n = 0; n < good.size(); ++n) {
        const int error = table.read(good.data(), n);
        // A cut can fall inside a word or leave a count larger than the bytes that remain, so
        // either error is right.
        ASSERT_TRUE(error == UnitAnimTable::LOAD_TRUNCATED || error == UnitAnimTable::LOAD_COUNT) << n;
        ASSERT_TRUE(table.entries.empty());
    }

    EXPECT_EQ(table.load("/world/unitanim/none.bin"), UnitAnimTable::LOAD_MISSING);
    // Unlike a refused read, a missing file leaves a usable table: one set with one action of
    // three keys.
    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(table.entry(0).returnTime, 0.4f);
    ASSERT_EQ(table.entry(0).actions.size(), 1u);
    ASSERT_EQ(table.entry(0).actions[0].size(), 3u);
    const UnitAnimTable::Key& last = table.entry(0).actions[0][2];
    EXPECT_EQ(last.time, 0.46f);
    EXPECT_EQ(last.position[1], -0.9f);
    EXPECT_EQ(last.rotation2[2], -0.6858586f);
    EXPECT_EQ(last.scalar, 0.6f);
    EXPECT_EQ(last.scalar2, -0.6f);
}

// The sample table loads from the data pack and is installed process-wide
// until taken back.
TEST(UnitAnimTableFile, TheSampleTableIsInstalledFromThePack)
{
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    EXPECT_EQ(UnitAnimTable::loadProcessTable(), UnitAnimTable::LOAD_OK);
    const UnitAnimTable& table = UnitAnimTable::current();
    EXPECT_NE(&table, &UnitAnimTable::builtIn());
    ASSERT_EQ(table.entries.size(), 4u);
    const size_t actions[4] = {3, 1, 2, 4};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.entries[i].actions.size(), actions[i]);
    }
    EXPECT_EQ(table.entries[3].returnTime, 0.5f);
    // Taking the table back matters beyond this test: while it is installed, current() gives set 3
    // four actions, and code expecting the built-in sets would see those.
    UnitAnimTable::install(nullptr);
    EXPECT_EQ(&UnitAnimTable::current(), &UnitAnimTable::builtIn());
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(nullptr);
}

} // namespace
