/*
 * Checks how component descriptions are read from JSON: the parser in front, the table built from
 * the text, the limits that refuse a file, and the packed sample file. Most tests pass inline text
 * to a local ComponentDefs and inspect the result code and the table. The last one reads the real
 * file through the resource pack into the table shared by the whole program.
 */
#include "battle/files/ComponentDefs.h"
#include "foundation/resources/ParseJson.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/system/File.h"
#include "support/PackFixture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

namespace {

using kv::ComponentDefs;
using kv::ComponentValue;

int load(ComponentDefs& defs, const std::string& text)
{
    return defs.load(text.data(), text.size());
}

TEST(ComponentDefs, ParseJsonOnlyParsesJsonLookingText)
{
    struct Case {
        const char* text;
        bool ok;
        bool null;
    };
    // Text that doesn't look like JSON counts as success with a null value, while broken JSON
    // fails. An object with a string ExceptionMessage fails too, yet its value is kept so the
    // caller can read the message. A number under the same key is ordinary data.
    const Case cases[] = {
        {"plain text", true, true},   {"", true, true},
        {"{\"a\": 1}", true, false},  {"[1, 2]", true, false},
        {"{\"a\": }", false, true},   {"{\"ExceptionMessage\": \"server down\"}", false, false},
        {"{\"ExceptionMessage\": 5}", true, false},
    };
    for (const Case& c : cases) {
        Json::Value v;
        EXPECT_EQ(kv::parseJson(v, c.text, std::strlen(c.text)), c.ok) << c.text;
        EXPECT_EQ(v.isNull(), c.null) << c.text;
    }
}

TEST(ComponentDefs, DescriptorsParametersAndLinks)
{
    ComponentDefs defs;
    // Components and parameters are deliberately listed out of order, because their Idx decides
    // the place in the table and not their position in the file.
    const std::string text = R"({"Groups": ["Physics", "Visual", "Joints"],
      "Components": [
        {"Idx": 1, "Name": "Hinge", "Group": "Joints", "IsSingleInstance": true,
         "Data": [{"Idx": 1, "Type": "FLOAT", "Name": "Speed", "Max": 5},
                  {"Idx": 0, "Type": "BITMASK", "Options": [{"Idx": 3, "Name": "Motor", "Default": 1}]},
                  {"Idx": 2, "Type": "CHECKBOX", "CanModify": 0},
                  {"Idx": 3, "Type": "LIST", "Default": 2, "Options": [{"Name": "A"}, {"Idx": 2}]},
                  {"Idx": 4, "Type": "WHEEL"}],
         "Links": [{"Idx": 0, "Name": "Ends", "IsMultiple": 1, "Type": 300, "Targets": ["Physics", "Joints"]},
                   {"Targets": ["All", "Visual"]}, {"Targets": ["Nowhere"]}]},
        {"Idx": 0, "Name": 12, "Group": "Sound", "Links": [], "Data": "none"}]})";
    ASSERT_EQ(load(defs, text), ComponentDefs::LOADED);
    ASSERT_EQ(defs.components().size(), 2u);
    const kv::ComponentDef& hinge = defs.components()[1];
    EXPECT_EQ(hinge.name, "Hinge");
    // A group is stored as its position in "Groups", and Joints is the third entry.
    EXPECT_EQ(hinge.group, 2);
    EXPECT_EQ(hinge.flags, 1u);
    ASSERT_EQ(hinge.parameters.size(), 5u);
    const ComponentValue* speed = hinge.parameters[1].value.get();
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->kind, ComponentValue::FLOAT);
    EXPECT_EQ(speed->maximum, 5.0f);
    EXPECT_EQ(speed->minimum, 0.0f);
    EXPECT_EQ(speed->uiFactor, 0.0f);
    // Options stay in file order and keep their own Idx, unlike components and parameters: the
    // entry at place 0 has index 3.
    EXPECT_EQ(hinge.parameters[0].value->options.at(0).index, 3);
    EXPECT_TRUE(hinge.parameters[0].value->options.at(0).defaultOn);
    EXPECT_EQ(hinge.parameters[2].value, nullptr);
    // "CanModify": 0 clears the flag. It is set by default, as the WHEEL parameter without that
    // key shows below.
    EXPECT_EQ(hinge.parameters[2].flags, 0u);
    EXPECT_EQ(hinge.parameters[3].value->defaultIndex, 2);
    EXPECT_EQ(hinge.parameters[3].value->options.at(0).name, "A");
    // An unknown type doesn't fail the load. The parameter stays in its place without a value.
    EXPECT_EQ(hinge.parameters[4].value, nullptr);
    EXPECT_EQ(hinge.parameters[4].flags, 1u);
    ASSERT_EQ(hinge.links.size(), 3u);
    // One bit per group index: Physics is bit 0 and Joints bit 2, so the mask is 5.
    EXPECT_EQ(hinge.links[0].targetMask, (1u << 0) | (1u << 2));
    // The type is kept in one byte, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(hinge.links[0].type, static_cast<uint8_t>(300));
    // "All" sets every bit, so the "Visual" named after it adds nothing.
    EXPECT_EQ(hinge.links[1].targetMask, 0xFFFFFFFFu);
    EXPECT_EQ(hinge.links[2].targetMask, 1u << 1);  // an unknown group counts as group 1
    EXPECT_EQ(hinge.links[1].name, "Unknown");
    const kv::ComponentDef& other = defs.components()[0];
    EXPECT_EQ(other.name, "Unknown");  // wrong-typed values take their defaults
    EXPECT_EQ(other.group, 1);
    EXPECT_TRUE(other.links.empty());
    // "Data" is a string here instead of a list and is read as no parameters.
    EXPECT_TRUE(other.parameters.empty());
    // Starts as true so that the false below must have been written by findGroup().
    bool found = true;
    EXPECT_EQ(defs.findGroup("Audio", &found), 1);
    EXPECT_FALSE(found);
    EXPECT_EQ(defs.findGroup("Joints", &found), 2);
    EXPECT_TRUE(found);
}

TEST(ComponentDefs, FilesBreakingTheLimitsLeaveTheTableAlone)
{
    ComponentDefs defs;
    // Fills the table first, so the failures below have something they could damage.
    ASSERT_EQ(load(defs, R"({"Groups": ["G"], "Components": [{"Idx": 0, "Name": "Kept"}]})"), ComponentDefs::LOADED);
    struct Case {
        const char* text;
        int result;
    };
    // An index must lie between 0 and the number of entries minus one: with a single entry, both 1
    // and -1 are refused, and the same goes for parameters inside a component.
    const Case cases[] = {
        {R"({"Groups": ["1","2","3","4","5","6","7","8"], "Components": []})", ComponentDefs::TOO_MANY_GROUPS},
        {R"({"Components": [{"Idx": 1}]})", ComponentDefs::BAD_INDEX},
        {R"({"Components": [{"Idx": -1}]})", ComponentDefs::BAD_INDEX},
        {R"({"Components": [{"Idx": 0, "Data": [{"Idx": 1}]}]})", ComponentDefs::BAD_INDEX},
        {R"({"Components": [)", ComponentDefs::NOT_JSON},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(defs, c.text), c.result) << c.text;
        ASSERT_EQ(defs.components().size(), 1u) << c.text;
        EXPECT_EQ(defs.components()[0].name, "Kept");
    }
    // Plain text parses as success with a null value, so the load reports LOADED and yet leaves
    // the earlier table in place.
    EXPECT_EQ(load(defs, "not json"), ComponentDefs::LOADED);
    EXPECT_EQ(defs.components().size(), 1u);
}

TEST(ComponentDefs, SampleFileDescribesEveryType)
{
    packtest::PackDir dir;
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    f::ResourceStream s = f::ResourcePack::openResource("/world/ComponentDefs.json", 0);
    // The buffer gets the stream's full size first, because read() fills memory that must already
    // exist.
    std::string text(s.getSize(), '\0');
    s.read(text.data(), static_cast<uint32_t>(text.size()));
    // Reset as soon as the bytes are in `text`, so a failing check below can't leave the directory
    // set for other tests.
    f::File::setBundleDirectory(nullptr);
    // Loads the shared table that componentDefs() returns, not a local one, so its content
    // outlives this test.
    ASSERT_EQ(kv::loadComponentDefs(text.data(), text.size()), ComponentDefs::LOADED);
    const ComponentDefs& defs = kv::componentDefs();
    // Valid indexes run from 0 to 37, which makes the direct accesses below legal. ASSERT ends the
    // test here if the table is shorter.
    ASSERT_EQ(defs.components().size(), 38u);
    EXPECT_EQ(defs.components()[31].name, "Invisible");
    EXPECT_EQ(defs.components()[3].links.size(), 2u);
    EXPECT_EQ(defs.components()[3].links[0].name, "Jointed Objects");
    EXPECT_EQ(defs.groupName(defs.components()[27].group), "Visual");
}

} // namespace
