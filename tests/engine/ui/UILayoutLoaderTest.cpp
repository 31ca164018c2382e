/*
 * Checks how JSON layout text becomes a tree of UI nodes, how broken text is refused, and where
 * layout files are read from. Definitions such as colours, fonts and grids are registered first,
 * because the loader looks them up by name while it builds. Each load then adds its elements to a
 * parent in the order of the text, and the tests read them back by index. The casts to widget
 * types rely on that order, so an element added in the middle of a layout shifts the indexes after
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/util/MurmurHash2.h"
#include "support/PackFixture.h"
#include "support/ui/RecordingUIHost.h"
#include "tools/lib/ResourcePackWriter.h"

namespace {

using f::UILayoutLoader;
using f::UINode;

class UILayoutReading : public uitest::UITest {};

TEST_F(UILayoutReading, KeywordsAreTestedAsPrefixesInTheirOrder)
{
    struct Case {
        const char* member;
        int32_t type;
    };
    // The longer keyword has to be tested first: "TextDynamicX" also starts with "Text" but must
    // give 11, while "TextFoo" falls through to 1. Matching respects case, and "Scroll" is too
    // short for either "ScrollBar" or "Scrolling".
    const Case cases[] = {
        {"Node", 0},        {"Node1", 0},       {"Text", 1},       {"TextFoo", 1},    {"TextDynamic", 11},
        {"TextDynamicX", 11}, {"TextArea", 12}, {"Sprite", 6},     {"9Grid", 3},      {"3Grid", 2},
        {"Progress", 13},   {"List", 5},        {"Slider", 4},     {"CheckBox", 7},   {"ScrollBar", 8},
        {"Filler", 9},      {"Scrolling", 10},  {"childs", -1},    {"node", -1},      {"Scroll", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UILayoutLoader::typeOfKeyword(c.member), c.type) << c.member;
    }
}

TEST_F(UILayoutReading, ElementsBuildTheirSubtreeWhateverTheMemberOrder)
{
    const float red[4] = {1, 0, 0, 1};
    f::Ui::addColor("Red", red);
    UINode parent;
    // The first element names its children before its type, so the loader cannot depend on the
    // type coming first. "childs2" is read as a further list of children because it starts with
    // "childs"; "other" is skipped.
    const std::string text = R"({
      "childs": [
        {"childs": [{"Node": {"name": "UNDER"}}], "Sprite": {"name": "S", "mask": 1, "pos": {"x": 3, "y": 4}}},
        {"TextDynamicX": {"name": "DYN", "text": "hi"}},
        {"Node": {"name": "N", "col": {"def": "Red"}, "align": {"x": 0, "y": 1}, "size": {"x": 5, "y": 6},
                  "rot": 0.5}},
        {"Filler": {"col": {"def": "", "x": 0.1, "y": 0.2, "z": 0.3, "w": 0.4}, "name": 7, "over": true}},
        {"Text": {"name": "T", "col": {"def": "Unknown"}}}
      ],
      "childs2": [{"List": {"name": "SECOND"}}],
      "other": [{"Node": {"name": "IGNORED"}}]
    })";
    std::string error;
    ASSERT_TRUE(UILayoutLoader::loadText(text, &parent, false, &error)) << error;
    const auto& kids = parent.getChildren();
    // Five elements from "childs" and one from "childs2", which comes last as index 5.
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(kids[0]->getType(), 6);
    // The mask of 1 arrives with DragCancels added by the loader.
    EXPECT_EQ(kids[0]->flags, 1u | UINode::DragCancels);
    EXPECT_EQ(kids[0]->x, 3.0f);
    ASSERT_EQ(kids[0]->getChildren().size(), 1u);
    EXPECT_STREQ(kids[0]->getChildren()[0]->name, "UNDER");

    const auto* dyn = static_cast<const f::UINodeItemTextDynamic*>(kids[1]);
    EXPECT_EQ(dyn->getType(), 11);
    EXPECT_EQ(dyn->pointSize, 0.0f);  // absent "pointSize"
    EXPECT_EQ(dyn->text, "hi");
    EXPECT_EQ(dyn->flags, 0u);  // text nodes do not cancel on drags

    EXPECT_EQ(kids[2]->g, 0.0f);
    EXPECT_EQ(kids[2]->anchorY, 1.0f);
    EXPECT_EQ(kids[2]->h, 6.0f);
    EXPECT_EQ(kids[2]->rotation, 0.5f);
    // The fourth component, w, is the alpha.
    EXPECT_FLOAT_EQ(kids[3]->a, 0.4f);
    EXPECT_EQ(kids[3]->nameHash, 0u);  // a name that is not a string
    // Laid over its siblings on purpose; the others are not.
    EXPECT_EQ(kids[3]->flags, f::Ui::kLaidOverFlag);
    EXPECT_EQ(kids[2]->flags & f::Ui::kLaidOverFlag, 0u);
    EXPECT_EQ(kids[4]->r + kids[4]->g + kids[4]->b + kids[4]->a, 4.0f);  // unknown colour keeps white
    EXPECT_STREQ(kids[5]->name, "SECOND");
    EXPECT_EQ(parent.findChild("IGNORED", false), nullptr);
}

TEST_F(UILayoutReading, BrokenLayoutsAddNothingAndSayWhy)
{
    // 64 nested elements around an innermost one make 65 levels, one more than is allowed.
    std::string deep = "{\"childs\": [";
    for (int i = 0; i < 64; ++i) {
        deep += "{\"Node\": {}, \"childs\": [";
    }
    deep += "{\"Node\": {}}";
    for (int i = 0; i < 64; ++i) {
        deep += "]}";
    }
    deep += "]}";
    std::string many = "{\"childs\": [";
    // One element above the limit of 20000.
    for (int i = 0; i < 20001; ++i) {
        many += i == 0 ? "{\"Node\": {}}" : ",{\"Node\": {}}";
    }
    many += "]}";

    struct Case {
        std::string text;
        const char* why;
    };
    // Each text is paired with a piece of the message it must cause, so a case cannot pass by
    // failing for another reason. The 300 open brackets are stopped with a stackLimit message and
    // not by the check for 64 levels.
    const Case cases[] = {
        {"{\"childs\": [{\"Node\": {}}", "parse"},
        {"[1, 2]", "top level"},
        {R"({"childs": [{"Node": {"mask": -1}}]})", "mask"},
        {R"({"childs": [{"Node": {"pos": {"x": "left"}}}]})", "pos"},
        {R"({"childs": [{"Filler": {"over": 1}}]})", "over"},
        {R"({"childs": [{"Node": {}}, {"name": "typeless"}]})", "without a type"},
        {R"({"childs": [{"childs": [{"Node": {}}]}]})", "without a type"},
        {R"({"childs": [{"Node": {}}, 5]})", "not an object"},
        {R"({"childs": {"Node": {}}})", "not an array"},
        {R"({"childs": [{"Sprite": {"frame": -3}}]})", "frame"},
        {R"({"childs": [{"Node": {}, "Sprite": {}}]})", "two type"},
        {deep, "64"},
        {std::string(300, '['), "stackLimit"},
        {many, "20000"},
    };
    for (const Case& c : cases) {
        // A new parent each time shows that loading is all or nothing: in several cases a valid
        // Node stands before the faulty element, and it must not be left behind.
        UINode parent;
        std::string error;
        EXPECT_FALSE(UILayoutLoader::loadText(c.text, &parent, false, &error)) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_TRUE(parent.getChildren().empty()) << c.why;
    }
    // 64 levels are fine.
    std::string ok = "{\"childs\": [";
    // 63 wrappers and the innermost element make exactly 64.
    for (int i = 0; i < 63; ++i) {
        ok += "{\"Node\": {}, \"childs\": [";
    }
    ok += "{\"Node\": {}}";
    for (int i = 0; i < 63; ++i) {
        ok += "]}";
    }
    ok += "]}";
    UINode parent;
    EXPECT_TRUE(UILayoutLoader::loadText(ok, &parent, false));
}

TEST_F(UILayoutReading, FilesComeFromPackSlotZeroElseTheBundle)
{
    packtest::PackDir dir;
    const std::string packed = R"({"childs": [{"Node": {"name": "PACKED"}}]})";
    const std::string loose = R"({"childs": [{"Node": {"name": "LOOSE"}}]})";
    // /ui/a.txt is put both in the pack and loose in the directory, with different node names that
    // tell which copy was read; /ui/b.txt is loose only.
    f::ResourcePackWriter pack;
    pack.add("/ui/a.txt", packed.data(), static_cast<uint32_t>(packed.size()), -1);
    dir.write("data.bin", pack.build());
    dir.write("ui/a.txt", packtest::Bytes(loose.begin(), loose.end()));
    dir.write("ui/b.txt", packtest::Bytes(loose.begin(), loose.end()));
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);

    UINode parent;
    EXPECT_TRUE(UILayoutLoader::loadFile("/ui/a.txt", &parent, false));
    EXPECT_TRUE(UILayoutLoader::loadFile("/ui/b.txt", &parent, false));
    ASSERT_EQ(parent.getChildren().size(), 2u);
    EXPECT_STREQ(parent.getChildren()[0]->name, "PACKED");
    EXPECT_STREQ(parent.getChildren()[1]->name, "LOOSE");
    std::string error;
    EXPECT_FALSE(UILayoutLoader::loadFile("/ui/c.txt", &parent, false, &error));
    // The message names the file that could not be read.
    EXPECT_NE(error.find("/ui/c.txt"), std::string::npos);
    EXPECT_FALSE(UILayoutLoader::loadFile("/../etc/passwd", &parent, false));
    // The two failed loads added nothing to the nodes already there.
    EXPECT_EQ(parent.getChildren().size(), 2u);
}

TEST_F(UILayoutReading, WidgetsTakeTheirDefinitionsByName)
{
    // Supplies "System:Black", which the Text element's outline falls back to below.
    uitest::registerSystemEntries();
    const float white[4] = {1, 1, 1, 1};
    f::Ui::addTextDef("Body", nullptr, 0.5f, white, 1);
    f::Ui::AtlasFrames::Frame frame{{0, 0, 1, 1}, 8, 8, 0};
    f::Ui::addGrid9("Panel", nullptr, &frame, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1);
    f::Ui::addGrid3("Bar", nullptr, &frame, 0, 0.5f, 0.5f, 1);
    UINode parent;
    const std::string text = R"({"childs": [
      {"9Grid": {"grid": "Panel"}}, {"3Grid": {"grid": "Nope"}},
      {"Progress": {"gridBar": "Bar", "gridBack": "Bar"}},
      {"Text": {"def": "Body", "text": "Hello", "colorSec": "Missing"}},
      {"TextArea": {"def": "Body", "text": "A[C1]B"}},
      {"Slider": {"atlas": "NoAtlas", "min": 5}}
    ]})";
    ASSERT_TRUE(UILayoutLoader::loadText(text, &parent, false));
    const auto& kids = parent.getChildren();
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(static_cast<f::UINodeItem9Grid*>(kids[0])->grid, f::Ui::findGrid9("Panel"));
    // An unknown grid name does not fail the load; the node is built with no grid.
    EXPECT_EQ(static_cast<f::UINodeItem3Grid*>(kids[1])->grid, nullptr);
    EXPECT_EQ(static_cast<f::UINodeItemProgressBar*>(kids[2])->gridBar, f::Ui::findGrid3("Bar"));
    const auto* label = static_cast<f::UINodeItemText*>(kids[3]);
    EXPECT_EQ(label->textDef, f::Ui::findTextDef("Body"));
    // "Missing" is not a registered colour, so the outline takes the system black.
    EXPECT_EQ(label->outlineColour, f::Ui::findColor("System:Black"));
    EXPECT_EQ(label->text, "Hello");
    // The tag "[C1]" is turned into two bytes, both 1. The literal is split because B is a hex
    // digit and would otherwise be read as part of the escape before it.
    EXPECT_EQ(static_cast<f::UINodeItemTextArea*>(kids[4])->text, std::string("A\x01\x01" "B"));
    // An unknown atlas leaves the slider as constructed.
    EXPECT_EQ(static_cast<f::UINodeItemSlider*>(kids[5])->minimum, 0.0f);
}

}  // namespace
