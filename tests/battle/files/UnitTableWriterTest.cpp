/*
 * Feeds JSON unit tables to UnitTableWriter::toLevelSource and checks both what comes out of
 * accepted tables and that faulty ones are refused. Each table is put together as text from
 * shapes, kits and the rows under test, parsed to a Json::Value and passed on with a fresh source
 * and error string. Accepted tables are read back through the words of their components, where
 * component 0 holds the body made from the shape and component 1 the kit's entry.
 */
#include "battle/components/types/CompUnitEmitter.h"
#include "tools/lib/LevelFileWriter.h"
#include "tools/lib/UnitTableWriter.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// Extraction in jsoncpp throws on malformed text, so a typing slip in a table literal ends the
// test rather than passing for a refusal by the writer.
Json::Value parse(const std::string& text)
{
    Json::Value root;
    std::istringstream in(text);
    in >> root;
    return root;
}

// A fragment without outer braces: each test puts "{" before it and a comma, its own rows and "}"
// after it. Kit "bad" is in the accepted table too, so its type 38 only matters once a row names
// that kit.
const char* const kHead = R"("shapes": {"box": {"resource": "units/square", "area": 2.0}},
                              "kits": {"k": [{"type": 2, "i": {"1": 3}, "f": {"4": 0.5}}], "bad": [{"type": 38}]})";

TEST(UnitTableWriter, RowsBecomePrototypes)
{
    kv::LevelSource source;
    std::string error;
    // The columns are number, shape, scale, mass, kit and level flags. The unit row thus asks for
    // number 7 at scale 2.0 with mass 16.0 and flags 2, and units come before items in the result.
    const Json::Value table =
        parse(std::string("{") + kHead + R"(, "units": [[7, "box", 2.0, 16.0, "k", 2]], "items": [[1, "box", 1.0, 1.0, "k", 4]]})");
    ASSERT_TRUE(kv::UnitTableWriter::toLevelSource(table, source, error)) << error;
    ASSERT_EQ(source.objects.size(), 2u);
    const kv::LevelObjectSource& unit = source.objects[0];
    EXPECT_EQ(unit.name, "UNIT7");
    EXPECT_EQ(unit.levelFlags, 2);
    ASSERT_EQ(unit.components.size(), 2u);
    float density;
    // Words are stored as raw 32 bits, so the float is copied out bit by bit; converting the
    // integer would give its numeric value instead of the density.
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
    // Up to the joints, each entry breaks one thing: unit number 100, item number 16, an unlisted
    // shape, an unlisted kit, a kit with a refused type, a mass given as text, a row without its
    // flags, and a row that is no array.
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
        // Made anew for each row, so an error text left by one row cannot satisfy the check of the
        // next.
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

// An emitter's fixed spawn level lands in its flag word's top half, over
// the flags given or the enabled default; only an emitter has one, and
// only a signed byte.
TEST(UnitTableWriter, AnEmittersFixedLevelIsItsSpawnRecord)
{
    // For accepted entries flags is the whole expected word, and 0 means that no word may be
    // written. Given flags replace the enabled default: 6 with level -2 expects 6 and the record,
    // without FLAG_ENABLED. 128 is one past the largest signed byte.
    const struct {
        const char* entry;
        bool accepted;
        uint32_t flags;
    } cases[] = {
        {R"({"type": 14, "fixedLevel": 5})", true, kv::CompUnitEmitter::FLAG_ENABLED | kv::CompUnitEmitter::spawnRecord(5)},
        {R"({"type": 14, "i": {"0": 6}, "fixedLevel": -2})", true, 6u | kv::CompUnitEmitter::spawnRecord(-2)},
        {R"({"type": 14, "i": {"0": 0}, "fixedLevel": 127})", true, kv::CompUnitEmitter::spawnRecord(127)},
        {R"({"type": 14, "i": {"1": 1}})", true, 0},
        {R"({"type": 14, "fixedLevel": 128})", false, 0},
        {R"({"type": 14, "fixedLevel": "high"})", false, 0},
        {R"({"type": 9, "fixedLevel": 1})", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        kv::LevelSource source;
        std::string error;
        const std::string table = std::string(R"({"shapes": {"box": {"resource": "units/square", "area": 1.0}},
            "kits": {"e": [)") + c.entry + R"(]}, "units": [[3, "box", 1.0, 1.0, "e", 0]]})";
        ASSERT_EQ(kv::UnitTableWriter::toLevelSource(parse(table), source, error), c.accepted) << error;
        if (!c.accepted) {
            // The text has to name the key, so a refusal for some other reason does not pass.
            EXPECT_NE(error.find("fixedLevel"), std::string::npos) << error;
            continue;
        }
        const auto& words = source.objects.at(0).components.at(1).words;
        const auto flags = words.find(kv::CompUnitEmitter::EMIT_FLAGS);
        if (c.flags == 0) {
            EXPECT_EQ(flags, words.end()) << "no record, no flag word: the default";
            continue;
        }
        ASSERT_NE(flags, words.end());
        EXPECT_EQ(flags->second, c.flags);
        EXPECT_TRUE(kv::CompUnitEmitter::spawnLevelFixed(flags->second));
    }
    // The packing alone, both ways: the negative level has to come back with its sign.
    EXPECT_EQ(kv::CompUnitEmitter::spawnFixedLevel(kv::CompUnitEmitter::spawnRecord(-2)), -2);
    EXPECT_EQ(kv::CompUnitEmitter::spawnFixedLevel(kv::CompUnitEmitter::spawnRecord(127)), 127);
}

} // namespace
