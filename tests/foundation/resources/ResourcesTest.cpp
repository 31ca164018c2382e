// Resource definitions: layers, groups, includes and the flat table, with
// the reports of what is left out and the typed-value rules.
#include "support/PackFixture.h"
#include "support/RecordingResourceGraphics.h"

#include "foundation/models/ModelReader.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ResourceLayer.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/AppError.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/ModelWriter.h"
#include "tools/lib/ResourcePackWriter.h"

#include <json/json.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::ResourceObject;
using kv::Resources;

// Read by key in sorted order, so Level becomes layer 0 and Props layer 1 although Props stands
// first in the text. The flat table then runs ground's four objects (0 to 3), the two included
// units (4, 5), crate (6) and barrel (7). Objects of the untextured group take no index. Adding or
// moving an object here shifts the indices used by all tests that write this document.
const char* const kMain = R"({
  "Layer": [{"Name": "five characters: not read"}],
  "LayersExtra": [
    {"Name": "Props", "DirModel": "/world/3d/prop/", "DirTex": "/tex/prop/", "Groups": [
      {"Name": "crates", "Tex": "crates.png", "Objects": [
        {"Name": "crate", "Model": "crate.res"},
        {"Name": "barrel", "Model": "barrel.res", "IsOnDemand": 1, "Tex": "barrel.png"}]}]}],
  "Layers": [
    {"Name": "", "Groups": [{"Name": "dropped with its layer"}]},
    {"Name": "Level", "Layer": "not a number", "DirModel": "/world/3d/level/", "DirTex": "/tex/level/",
     "DefaultZ": 2.5, "IsVisible": 0, "Groups": [
      {"Name": "ground", "Tex": "ground.png", "DirTex": 7, "Objects": [
        {"Name": "GROUND", "Model": "ground.res", "SubType": 3, "IsOnDemand": "yes"},
        {"Name": "nameless-model"},
        {"Model": "unnamed.res"},
        {"Name": "GROUND", "Model": "second.res"}]},
      {"Include": "inc/units.json"},
      {"Include": "../outside.json"},
      {"Include": "/world/absolute.json"},
      {"Include": "inc/missing.json"},
      {"Name": "untextured", "Objects": [{"Name": "never read", "Model": "x.res"}]},
      5]}]
})";

// The root of an included document is itself one group, not a layer. This one brings its own
// DirModel but no DirTex, so its textures come from the directory of the layer that includes it.
const char* const kInclude = R"({"Name": "units", "Tex": "units.png", "DirModel": "/world/3d/unit/",
  "Objects": [{"Name": "unit00", "Model": "body0.res"}, {"Name": "unit01", "Model": "body1.res", "IsOnDemand": 1}]})";

// Fixture that owns a pack directory and collects error reports while a test runs. Resources,
// AppError and the open pack are used through static calls or a single instance, so a test starts
// with writePack or its own pack, then calls init, and TearDown clears the table for the next
// test.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures nothing, so it can be passed as a plain function pointer; the
        // fixture travels as the last argument and comes back as self.
        f::AppError::instance().setObserver(
            [](int kind, const char* text, void* self) {
                if (kind == f::AppError::KindError) {
                    static_cast<Catalogue*>(self)->m_reports.push_back(text);
                }
            },
            this);
    }

    void TearDown() override
    {
        // Shutdown runs while the observer is still set, so errors it raises still reach
        // m_reports. The observer must go afterwards because it holds a pointer to this fixture,
        // which GoogleTest destroys after the test.
        Resources::shutdown();
        f::AppError::instance().setObserver(nullptr, nullptr);
    }

    // Packs the given main document, the include and two small models. The other models named in
    // kMain are absent on purpose: ground.res, second.res and body0.res fail to load at start, yet
    // their objects still count as valid and still take textures.
    void writePack(const char* main)
    {
        f::ResourcePackWriter pack;
        pack.add("/world/resources0.json", main, static_cast<uint32_t>(std::strlen(main)), -1);
        pack.add("/world/inc/units.json", kInclude, static_cast<uint32_t>(std::strlen(kInclude)), -1);
        // Would be read if the refused names were followed.
        pack.add("/outside.json", kInclude, static_cast<uint32_t>(std::strlen(kInclude)), -1);
        pack.add("/world/absolute.json", kInclude, static_cast<uint32_t>(std::strlen(kInclude)), -1);
        kv::ModelWriter model;
        model.version(1);
        kv::ModelWriter::Outline outline;
        // Coordinates are x, y pairs, so these six numbers make one outline of three points.
        outline.xy = {0, 0, 1, 0, 1, 1};
        model.outlines(0, {outline});
        for (const char* name : {"/world/3d/prop/crate.res", "/world/3d/unit/body1.res"}) {
            pack.add(name, model.bytes().data(), static_cast<uint32_t>(model.bytes().size()), -1);
        }
        m_dir.write("data.bin", pack.build());
        // A failed ASSERT ends only this helper, not the test that called it.
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    }

    packtest::PackDir m_dir;
    std::vector<std::string> m_reports;
};

TEST_F(Catalogue, TableFollowsLayerGroupObjectOrder)
{
    // Must exist before init, since the start-up loads take their textures during that call and
    // crate's m_texture is checked below.
    kv::RecordingResourceGraphics graphics;
    writePack(kMain);
    ASSERT_TRUE(Resources::init(Resources::DEFAULT_FILE));

    const auto& layers = Resources::getLayers();
    // Four keys or entries look like layers, but the "Layer" key is not read and the entry with an
    // empty name is dropped, which leaves Level and Props.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].m_name, "Level"); // "Layers" sorts before "LayersExtra"
    // A value of the wrong type reads as the default: the string given for "Layer" becomes 0.
    EXPECT_EQ(layers[0].m_layer, 0);
    EXPECT_EQ(layers[0].m_defaultZ, 2.5f);
    EXPECT_EQ(layers[0].m_isVisible, 0);
    ASSERT_EQ(layers[0].m_groups.size(), 7u); // refused, missing and broken groups still count
    EXPECT_TRUE(layers[0].m_groups[2].m_objects.empty());
    EXPECT_TRUE(layers[0].m_groups[3].m_objects.empty());
    EXPECT_TRUE(layers[0].m_groups[4].m_objects.empty());
    EXPECT_TRUE(layers[0].m_groups[5].m_objects.empty()); // no texture: objects not read
    EXPECT_TRUE(layers[0].m_groups[6].m_name.empty());
    // The included group points back to its layer inside the stored vector, so the layers must not
    // move in memory once these pointers are set.
    EXPECT_EQ(layers[0].m_groups[1].m_layer, &layers[0]);

    const std::vector<std::string> names = {"GROUND", "nameless-model", "", "GROUND", "unit00", "unit01", "crate", "barrel"};
    ASSERT_EQ(Resources::getCount(), static_cast<int32_t>(names.size()));
    // Eight entries less two: index 1 has no model and index 2 has no name. Invalid objects keep
    // their place, so the indices after them do not shift. The second GROUND is a duplicate and
    // still valid.
    EXPECT_EQ(Resources::getValidCount(), 6);
    // This is more than a lookup: get loads an on-demand object on first use, so the loop also
    // loads entries 5 and 7.
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Resources::get(static_cast<int32_t>(i))->m_name, names[i]) << i;
    }
    const ResourceObject& ground = *Resources::get(0);
    EXPECT_EQ(ground.m_modelPath, "/world/3d/level/ground.res");
    EXPECT_EQ(ground.m_texturePath, "/tex/level/ground.png"); // DirTex 7 is no string: the layer's
    // "yes" is not a number and reads as 0, which makes GROUND one of the objects loaded at start.
    EXPECT_EQ(ground.m_onDemand, 0);
    EXPECT_EQ(ground.m_category, 255);
    EXPECT_EQ(Resources::get(1)->m_modelPath, "/world/3d/level/"); // invalid: the directory alone
    EXPECT_EQ(Resources::get(4)->m_modelPath, "/world/3d/unit/body0.res");
    // The two paths of one object can come from different places: the model directory from the
    // included group, the texture directory from the Level layer.
    EXPECT_EQ(Resources::get(4)->m_texturePath, "/tex/level/units.png");
    EXPECT_EQ(Resources::get(7)->m_texturePath, "/tex/prop/barrel.png");
    EXPECT_EQ(Resources::get(7)->m_layerIndex, 1);
    // The last index is 7, so 8 is the first one past the end; both bounds give null rather than a
    // fallback object.
    EXPECT_EQ(Resources::get(8), nullptr);
    EXPECT_EQ(Resources::get(-1), nullptr);

    // Loaded at start: the crate's model and texture; not the on-demand ones.
    const ResourceObject& crate = *Resources::get(6);
    EXPECT_EQ(crate.m_loaded, 1);
    EXPECT_EQ(crate.getOutlines(0).size(), 1u);
    EXPECT_NE(crate.m_texture, nullptr);

    // Reports come in reading order, which is why the nameless layer is first. A refused include
    // is reported by the name as written, a missing one by its resolved path.
    const std::vector<std::string> expected = {
        "[Resource] Layer has no name",
        "[Resource] Group has no file name",
        "[Resource] Object has no name",
        "[Resource] Include refused: ../outside.json",
        "[Resource] Include refused: /world/absolute.json",
        "Cannot open: /world/inc/missing.json",
        "[Resource] Group has no texture",
        "[Resource] Group has no name",
    };
    std::vector<std::string> resourceReports;
    for (const std::string& r : m_reports) {
        // rfind with position 0 can match only at the start, so this is a prefix test. It passes
        // over reports about files outside the include directory, as this pack holds only two of
        // the models.
        if (r.rfind("[Resource]", 0) == 0 || r.rfind("Cannot open: /world/inc", 0) == 0) {
            resourceReports.push_back(r);
        }
    }
    EXPECT_EQ(resourceReports, expected);
}

TEST_F(Catalogue, FindersKeepZeroButTellFound)
{
    writePack(kMain);
    ASSERT_TRUE(Resources::init(Resources::DEFAULT_FILE));
    bool found = false;
    // Index 0 is both a real answer and the answer for "not found", so only the flag tells them
    // apart. The name occurs at 0 and 3, and the first one wins.
    EXPECT_EQ(Resources::findByName("GROUND", &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(Resources::findByName("nope", &found), 0);
    EXPECT_FALSE(found);
    // The flag may be left out. A prefix of a name is no match.
    EXPECT_EQ(Resources::findByName("GROUN"), 0);
    EXPECT_EQ(Resources::findByName("unit01"), 5);
    EXPECT_EQ(Resources::findByName(""), 2); // the unnamed invalid object
    EXPECT_EQ(Resources::findByHash(f::murmurHash2("crate"), &found), 6);
    EXPECT_TRUE(found);
    // The hash is taken over object names; "crates" is the name of a group, so it is not found.
    EXPECT_EQ(Resources::findByHash(f::murmurHash2("crates"), &found), 0);
    EXPECT_FALSE(found);

    ASSERT_NE(Resources::findLayerGroups("Props"), nullptr);
    EXPECT_EQ(Resources::findLayerGroups("Props")->at(0).m_name, "crates");
    // An unknown layer name gives the groups of the first layer. Null comes back only when there
    // are no layers, as after the shutdown below.
    EXPECT_EQ(Resources::findLayerGroups("none"), &Resources::getLayers()[0].m_groups);

    Resources::shutdown();
    EXPECT_EQ(Resources::findLayerGroups("Props"), nullptr);
    EXPECT_EQ(Resources::findByHash(f::murmurHash2("crate"), &found), 0);
    EXPECT_FALSE(found);
}

TEST_F(Catalogue, OnDemandObjectsLoadOnceAndUnloadAfterBattle)
{
    kv::RecordingResourceGraphics graphics;
    writePack(kMain);
    ASSERT_TRUE(Resources::init(Resources::DEFAULT_FILE));
    // Drops the textures taken at start, so the log holds only what object 5 causes.
    graphics.m_calls.clear();

    ResourceObject* unit = Resources::get(5);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->m_loaded, 1);
    EXPECT_EQ(unit->getOutlines(0).size(), 1u);
    const kv::ShapeOutline* outline = unit->getOutlines(0).data();
    Resources::load(5);
    Resources::get(5);
    // One line for get, load and get again: the later calls find the object loaded. body1.res
    // holds outlines and no mesh, so there is no upload line.
    EXPECT_EQ(graphics.m_calls, (std::vector<std::string>{"texture /tex/level/units.png 1 0 1"}));

    graphics.m_calls.clear();
    Resources::unloadOnDemand();
    // Only object 5 is given back: barrel is on demand too but was never used, and objects loaded
    // at start are left alone.
    EXPECT_EQ(graphics.m_calls, (std::vector<std::string>{"untexture /tex/level/units.png"}));
    EXPECT_EQ(unit->m_loaded, 0);
    EXPECT_EQ(unit->m_texture, nullptr);
    // The outlines stay where a battle on another thread may be reading them.
    EXPECT_EQ(unit->getOutlines(0).data(), outline);
    EXPECT_EQ(unit->getOutlines(0).size(), 1u);

    graphics.m_calls.clear();
    Resources::shutdown(); // the four start-up loads give their textures back
    // These are entries 0, 3, 4 and 6. Object 5 has already given its texture back, so it does not
    // count again.
    EXPECT_EQ(graphics.m_calls.size(), 4u);
}

// The client unloads after its battle while the local server's battles go
// on reading outlines on their own threads: only the drawing side goes, and
// comes back on the next use, read again on whichever thread asks first.
TEST_F(Catalogue, UnloadingKeepsTheOutlinesAndReadsTheMeshesAgain)
{
    kv::RecordingResourceGraphics graphics;
    const char* const catalogue = R"({"Layers": [{"Name": "Level", "DirModel": "/world/3d/", "DirTex": "/tex/",
      "Groups": [{"Name": "g", "Tex": "g.png", "Objects": [{"Name": "rock", "Model": "rock.res", "IsOnDemand": 1}]}]}]})";
    kv::ModelWriter model;
    model.version(1);
    model.ident("", "rock");
    model.info(1, 2, 3);
    kv::ModelWriter::Outline square;
    // Eight numbers are four points, the count checked below. The two lists get different lengths,
    // one and two outlines, so a mix-up between them would show.
    square.xy = {0, 0, 2, 0, 2, 2, 0, 2};
    model.outlines(0, {square});
    model.outlines(1, {square, square});
    const float lo[3] = {-1.0f, -1.0f, -1.0f};
    const float hi[3] = {1.0f, 1.0f, 1.0f};
    model.mesh(kv::ModelReader::TAG_FILL, kv::ModelWriter::boxMesh(lo, hi));
    f::ResourcePackWriter pack;
    pack.add("/world/resources0.json", catalogue, static_cast<uint32_t>(std::strlen(catalogue)), -1);
    pack.add("/world/3d/rock.res", model.bytes().data(), static_cast<uint32_t>(model.bytes().size()), -1);
    m_dir.write("data.bin", pack.build());
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ASSERT_TRUE(Resources::init(Resources::DEFAULT_FILE));

    ResourceObject* rock = Resources::get(0);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(rock->m_fillMesh, nullptr);
    // The addresses are kept, not just the contents. A reload that built equal lists elsewhere
    // would pass a comparison of values but leave a reader on another thread with a dangling
    // pointer.
    const kv::ShapeOutline* outlines[2] = {rock->getOutlines(0).data(), rock->getOutlines(1).data()};
    const auto expectSameOutlines = [&](const char* when) {
        EXPECT_EQ(rock->getOutlines(0).data(), outlines[0]) << when;
        EXPECT_EQ(rock->getOutlines(1).data(), outlines[1]) << when;
        EXPECT_EQ(rock->getOutlines(0).size(), 1u) << when;
        EXPECT_EQ(rock->getOutlines(1).size(), 2u) << when;
        EXPECT_EQ(rock->getOutlines(0)[0].count(), 4) << when;
        EXPECT_EQ(rock->m_modelName, "rock") << when;
        EXPECT_EQ(rock->m_info[2], 3u) << when;
    };

    graphics.m_calls.clear();
    Resources::unloadOnDemand();
    EXPECT_EQ(graphics.m_calls, (std::vector<std::string>{"untexture /tex/g.png", "release 15"}));
    EXPECT_EQ(rock->m_fillMesh, nullptr);
    expectSameOutlines("unloaded");

    // A thread that cannot upload (the server's) loads it first: the meshes
    // wait on the CPU for the graphics thread.
    graphics.m_canUpload = false;
    graphics.m_calls.clear();
    // The load sets m_loaded and fills m_fillMesh without any graphics call, so m_loaded alone
    // does not mean the object has been uploaded.
    ASSERT_EQ(Resources::get(0), rock);
    EXPECT_EQ(rock->m_loaded, 1);
    ASSERT_NE(rock->m_fillMesh, nullptr);
    EXPECT_TRUE(graphics.m_calls.empty());
    expectSameOutlines("read again");
    graphics.m_canUpload = true;
    // The object is already loaded, yet get still finishes the waiting part: it takes the texture
    // and uploads the mesh without reading the model again.
    Resources::get(0);
    EXPECT_EQ(graphics.m_calls, (std::vector<std::string>{"texture /tex/g.png 1 0 1", "upload 15 35044"}));

    // And once more on the graphics thread itself.
    Resources::unloadOnDemand();
    graphics.m_calls.clear();
    Resources::get(0);
    EXPECT_EQ(graphics.m_calls, (std::vector<std::string>{"texture /tex/g.png 1 0 1", "upload 15 35044"}));
    EXPECT_NE(rock->m_fillMesh, nullptr);
    expectSameOutlines("read again on the graphics thread");
}

// Loads where nothing may upload (before the graphics exist, or on a worker
// thread) read the model the physics needs; the graphics thread uploads each
// object once, on its next use or all at once.
TEST_F(Catalogue, LoadsThatCannotUploadAreUploadedOnceLater)
{
    kv::RecordingResourceGraphics graphics;
    // Set before init, so the start-up loads cannot upload either and stay waiting along with
    // object 5.
    graphics.m_canUpload = false;
    writePack(kMain);
    ASSERT_TRUE(Resources::init(Resources::DEFAULT_FILE));
    ResourceObject* unit = Resources::get(5);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->m_loaded, 1);
    EXPECT_EQ(unit->getOutlines(0).size(), 1u);
    Resources::uploadLoaded();
    EXPECT_TRUE(graphics.m_calls.empty());

    graphics.m_canUpload = true;
    Resources::get(5);
    EXPECT_EQ(graphics.m_calls, (std::vector<std::string>{"texture /tex/level/units.png 1 0 1"}));
    graphics.m_calls.clear();
    Resources::uploadLoaded();
    // Object 5 was uploaded by the get above, so only entries 0, 3, 4 and 6 remain.
    EXPECT_EQ(graphics.m_calls.size(), 4u) << "the start-up loads";
    graphics.m_calls.clear();
    Resources::uploadLoaded();
    Resources::get(5);
    EXPECT_TRUE(graphics.m_calls.empty());
    // A texture never taken is never given back.
    graphics.m_canUpload = false;
    Resources::unloadOnDemand();
    Resources::get(5);
    // Cleared only after the first unload, which lets go of the texture object 5 really held. The
    // get since then loaded it without one, so the next unload must record nothing.
    graphics.m_calls.clear();
    Resources::unloadOnDemand();
    EXPECT_TRUE(graphics.m_calls.empty());
}

TEST_F(Catalogue, MissingOrBrokenDocumentsLeaveItEmpty)
{
    // Valid JSON whose root has the wrong type, so the second init below fails on the type and not
    // on parsing.
    writePack("[1, 2]");
    EXPECT_FALSE(Resources::init("/world/none.json"));
    EXPECT_EQ(Resources::getCount(), 0);
    EXPECT_FALSE(Resources::init(Resources::DEFAULT_FILE)); // an array, not an object
    EXPECT_EQ(Resources::findLayerGroups("Level"), nullptr);

    // The native copy answers when the pack has no such document.
    m_dir.write("tallhorn/native/data/world/native.json",
                packtest::Bytes(kInclude, kInclude + 0)); // empty file: not JSON
    EXPECT_FALSE(Resources::init("/world/native.json"));
    const std::string doc = R"({"Layers": [{"Name": "N", "DirModel": "/m/", "DirTex": "/t/", "Groups": [
        {"Name": "g", "Tex": "g.png", "Objects": [{"Name": "a", "Model": "a.res", "IsOnDemand": 1}]}]}]})";
    m_dir.write("tallhorn/native/data/world/native.json", packtest::Bytes(doc.begin(), doc.end()));
    // The same path now answers from the rewritten file, so a failed init does not stop a later
    // one from filling the table.
    EXPECT_TRUE(Resources::init("/world/native.json"));
    EXPECT_EQ(Resources::getCount(), 1);
}

// Runs on the built sample data instead of a made-up pack. It does not use the fixture, so it has
// to call shutdown itself or the table would stay filled for later tests.
TEST(SampleCatalogue, EveryObjectNamesAModelThatLoads)
{
    packtest::PackDir dir;
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ASSERT_TRUE(Resources::init(Resources::DEFAULT_FILE));
    EXPECT_EQ(Resources::getCount(), Resources::getValidCount());
    EXPECT_EQ(Resources::get(0)->m_name, "level/ground"); // what an unknown hash falls back to
    EXPECT_TRUE(Resources::get(0)->getOutlines(0).empty());
    ASSERT_NE(Resources::findLayerGroups("Units"), nullptr);
    EXPECT_EQ(Resources::findLayerGroups("Units")->at(0).m_name, "units"); // from the included document
    for (int32_t i = 0; i < Resources::getCount(); ++i) {
        ResourceObject probe;
        // A separate object loads each model so that the result code can be checked directly.
        EXPECT_EQ(probe.loadModel(Resources::get(i)->m_modelPath.c_str()), ResourceObject::LoadOk)
            << Resources::get(i)->m_name;
    }
    // Every name the sample levels and the unit table use.
    for (const char* name : {"level/terrain", "level/switch", "level/gate", "level/plank", "level/hinge", "towers/goal",
                             "towers/tower", "towers/leader", "towers/bow", "towers/bottom", "towers/lamp", "towers/cog",
                             "towers/tongue", "towers/face", "towers/eyes", "units/round", "units/square", "units/tall",
                             "units/wide", "units/wedge", "units/hex"}) {
        bool found = false;
        const int32_t index = Resources::findByHash(f::murmurHash2(name), &found);
        EXPECT_TRUE(found) << name;
        // Both finders must agree. If another entry with the same hash came earlier in the table,
        // the hash would give that index and the name a different one.
        EXPECT_EQ(Resources::findByName(name), index) << name;
    }
    Resources::shutdown();
}

TEST(ResourceIncludes, NamesStayInsideTheDataTree)
{
    struct Case {
        const char* name;
        const char* resolved; // null: refused
    };
    // Names are resolved against the directory of the including document, here /world/. A part
    // that is exactly ".." is refused even where the path would stay inside, as in "inc/..", while
    // dots within a name, as in "a..b.json", are allowed.
    const Case cases[] = {
        {"units.json", "/world/units.json"},
        {"inc/units.json", "/world/inc/units.json"},
        {"a..b.json", "/world/a..b.json"},
        {"..", nullptr},
        {"../x.json", nullptr},
        {"inc/../../x.json", nullptr},
        {"inc/..", nullptr},
        {"/world/x.json", nullptr},
        {"inc\\x.json", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        const bool accepted = Resources::resolveInclude("/world/resources0.json", c.name, out);
        EXPECT_EQ(accepted, c.resolved != nullptr) << c.name;
        // The output is compared only for accepted names. The null check also keeps a wrongly
        // accepted name from comparing a std::string with a null pointer.
        if (accepted && c.resolved != nullptr) {
            EXPECT_EQ(out, c.resolved) << c.name;
        }
    }
}

} // namespace
