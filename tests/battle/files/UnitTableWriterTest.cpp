#include "tools/lib/LevelFileWriter.h"
#include "tools/lib/UnitTableWriter.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

Json::Value parse(const std::string& text)
{
    Json::Value root;
    std::istringstream in(text);
    in >> root;
    return root;
}

const char* const kHead = R"("shapes": {"box": {"resource": "units/square", "area": 2.0}},
                              "kits": {"k": [{"type": 2, "i": {"1": 3}, "f": {"4": 0.5}}], "bad": [{"type": 38}]})";

TEST(UnitTableWriter, RowsBecomePrototypes)
{
    kv::LevelSource source;
    std::string error;
    const Json::Value table =
        parse(std::string("{") + kHead + R"(, "units": [[7, "box", 2.0, 16.0, "k", 2]], "items": [[1, "box", 1.0, 1.0, "k", 4]]})");
    ASSERT_TRUE(kv::UnitTableWriter::toLevelSource(table, source, error)) << error;
    ASSERT_EQ(source.objects.size(), 2u);
    const kv::LevelObjectSource& unit = source.objects[0];
    EXPECT_EQ(unit.name, "UNIT7");
    EXPECT_EQ(unit.levelFlags, 2);
    ASSERT_EQ(unit.components.size(), 2u);
    float density;
    const uint32_t bits = unit.components[0].words.at(2);
    std::memcpy(&density, &bits, 4);
    EXPECT_EQ(density, 2.0f); // 16 / (2.0 area x 2.0^2 scale)
    EXPECT_EQ(unit.components[1].words.at(1), 3u);
    EXPECT_EQ(source.objects[1].name, "ITEM1");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(kv::LevelFileWriter::write(source, bytes, error)) << error;
}

TEST(UnitTableWriter, RefusesBadRows)
{
    const char* const rows[] = {
        R"("units": [[100, "box", 1.0, 1.0, "k", 0]])",
        R"("items": [[16, "box", 1.0, 1.0, "k", 0]])",
        R"("units": [[1, "ball", 1.0, 1.0, "k", 0]])",
        R"("units": [[1, "box", 1.0, 1.0, "none", 0]])",
        R"("units": [[1, "box", 1.0, 1.0, "bad", 0]])",
        R"("units": [[1, "box", 1.0, "heavy", "k", 0]])",
        R"("units": [[1, "box", 1.0, 1.0, "k"]])",
        R"("units": [7])",
        // Joints need two different units of the table and a joint type.
        R"("units": [[1, "box", 1.0, 1.0, "k", 0]], "joints": [{"head": 1, "part": 2, "type": 3, "at": [0, 1]}])",
        R"("units": [[1, "box", 1.0, 1.0, "k", 0]], "joints": [{"head": 1, "part": 1, "type": 3, "at": [0, 1]}])",
        R"("units": [[1, "box", 1.0, 1.0, "k", 0], [2, "box", 1.0, 1.0, "k", 0]],
           "joints": [{"head": 1, "part": 2, "type": 7, "at": [0, 1]}])",
        R"("units": [[1, "box", 1.0, 1.0, "k", 0], [2, "box", 1.0, 1.0, "k", 0]],
           "joints": [{"head": 1, "part": 2, "type": 3, "at": [0]}])",
    };
    for (const char* row : rows) {
        kv::LevelSource source;
        std::string error;
        EXPECT_FALSE(kv::UnitTableWriter::toLevelSource(parse(std::string("{") + kHead + ", " + row + "}"), source, error))
            << row;
        EXPECT_FALSE(error.empty()) << row;
    }
    kv::LevelSource source;
    std::string error;
    EXPECT_FALSE(kv::UnitTableWriter::toLevelSource(parse("[1]"), source, error));
}

} // namespace
