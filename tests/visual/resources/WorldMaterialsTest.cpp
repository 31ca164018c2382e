// The world material table: built-in records, a file laid over them by
// count, and files cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/system/AppError.h"
#include "visual/resources/WorldMaterials.h"

namespace {

using kv::WorldMaterial;
using kv::WorldMaterials;

// A file whose record i has colour red = 100 + i.
std::vector<uint8_t> worldMatFile(uint32_t count, uint32_t recordsWritten) {
    // Layout is a 4-byte count followed by 32-byte records of eight floats. The count is written
    // as given, whatever number of records follows, so a test can announce more than the file
    // holds.
    std::vector<uint8_t> bytes(4 + size_t(recordsWritten) * 32);
    std::memcpy(bytes.data(), &count, 4);
    for (uint32_t i = 0; i < recordsWritten; ++i) {
        const WorldMaterial m = {{100.0f + float(i), 0, 0, 1}, {0, 0, 0, 0}};
        std::memcpy(&bytes[4 + size_t(i) * 32], &m, 32);
    }
    return bytes;
}

class VisualWorldMaterialsTest : public ::testing::Test {
protected:
    // Table, reader and observer are static and would reach into the next test. The reader also
    // captures this fixture, so it may not outlive it.
    void TearDown() override {
        WorldMaterials::destroy();
        WorldMaterials::setFileReader(nullptr);
        f::AppError::instance().setObserver(nullptr, nullptr);
    }
    // Must be called before WorldMaterials::create, which reads the file. Only the path of world 0
    // is answered; any other world finds no file.
    void serve(std::vector<uint8_t> bytes) {
        file = std::move(bytes);
        WorldMaterials::setFileReader([this](const std::string& path, std::vector<uint8_t>& out) {
            if (path != "/world/res/materials_0.bin") return false;
            out = file;
            return true;
        });
    }
    std::vector<uint8_t> file;
};

// With nine records announced and five written, ids 0 to 4 read 100 to 104, id 5 and up keep their
// built-in colour, and one report is raised.
TEST_F(VisualWorldMaterialsTest, RecordsReplaceTheBuiltInOnesByIndex) {
    const struct {
        const char* what;
        uint32_t count;
        uint32_t written;
        int changed;  // ids 0..changed-1 come from the file
        bool reported;
    } kCases[] = {
        {"three records", 3, 3, 3, false},
        {"twenty records", 20, 20, 12, false},
        {"no records", 0, 0, 0, false},
        {"count beyond the bytes", 9, 5, 5, true},
        {"count far beyond the bytes", 0xFFFFFFFFu, 2, 2, true},
    };
    const std::vector<WorldMaterial> builtIn = WorldMaterials::builtIn();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        serve(worldMatFile(c.count, c.written));
        int reports = 0;
        f::AppError::instance().setObserver([](int, const char*, void* n) { ++*static_cast<int*>(n); }, &reports);
        // Every create starts again from the built-in table. Otherwise the twenty records of one
        // case, which replace all 12, would still show in the case without records.
        WorldMaterials::create(0);
        EXPECT_EQ(reports, c.reported ? 1 : 0);
        ASSERT_EQ(WorldMaterials::size(), 12u);
        for (int id = 0; id < 12; ++id) {
            const float expected = id < c.changed ? 100.0f + float(id) : builtIn[size_t(id)].color[0];
            EXPECT_EQ(WorldMaterials::get(id).color[0], expected) << "id " << id;
        }
    }
}

TEST_F(VisualWorldMaterialsTest, MissingFileKeepsTheBuiltInTableAndLargeIdsReadRecordZero) {
    WorldMaterials::create(4);  // the default reader finds no packs here
    ASSERT_EQ(WorldMaterials::size(), 12u);
    EXPECT_EQ(WorldMaterials::get(1).color[3], 0.5f);
    EXPECT_EQ(WorldMaterials::get(9).ambient[2], 0.5f);
    // Comparing addresses proves that the ids 12 and -3 reach record 0 itself, not a record with
    // equal values.
    EXPECT_EQ(&WorldMaterials::get(12), &WorldMaterials::get(0));
    EXPECT_EQ(&WorldMaterials::get(-3), &WorldMaterials::get(0));
    WorldMaterials::destroy();
    EXPECT_EQ(WorldMaterials::size(), 0u);
    EXPECT_EQ(WorldMaterials::get(3).color[0], 0.7f);  // no table: a neutral record, never a crash
}

// Three bytes cannot even hold the count. The read then returns false and leaves the table passed
// in as it was.
TEST(VisualWorldMaterialsRead, ShortInputsReadNothing) {
    std::vector<WorldMaterial> table = WorldMaterials::builtIn();
    const uint8_t three[3] = {1, 0, 0};
    EXPECT_FALSE(WorldMaterials::read(three, sizeof three, table));
    EXPECT_FALSE(WorldMaterials::read(nullptr, 0, table));
    EXPECT_EQ(table[0].color[0], 0.7f);
}

}  // namespace

namespace {

// An object's palette index past the table draws record 0 and is reported
// once a battle, not once a frame.
TEST_F(VisualWorldMaterialsTest, TeamColourPastTheTableIsRefusedOnceABattle) {
    // A file with a count of zero is valid: the table stays built-in and nothing is reported that
    // would disturb the counting below.
    serve(worldMatFile(0, 0));
    WorldMaterials::create(0);
    int reports = 0;
    f::AppError::instance().setObserver([](int, const char*, void* n) { ++*static_cast<int*>(n); }, &reports);
    EXPECT_EQ(&WorldMaterials::teamColour(3), &WorldMaterials::get(3));
    EXPECT_EQ(reports, 0);
    // The first index past the end, one far beyond and a negative one: three refusals that share a
    // single report.
    for (const int32_t index : {WorldMaterials::kCount, 200, -1}) {
        EXPECT_EQ(&WorldMaterials::teamColour(index), &WorldMaterials::get(0)) << index;
    }
    EXPECT_EQ(reports, 1);
    // Creating the table marks a new battle, so the next bad index is reported again and the total
    // goes from 1 to 2.
    WorldMaterials::create(0);
    WorldMaterials::teamColour(40);
    EXPECT_EQ(reports, 2);
}

}  // namespace
