/*
 * Loads the sample level and tower files from the built data pack and checks what comes out: named
 * objects, hinge links, settings, fixtures and a digest of the whole state. SetUp opens the pack
 * and prepares the world; load() then takes a name through packResource() and the level reader.
 * Loads add to the same world, so objects of an earlier file stay in front. Tower files go in with
 * the settings locked when they follow level 0, which keeps the level's own values.
 */
#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/components/LinkRecord.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/ResourceTable.h"
#include "foundation/resources/Resources.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/util/Fnv1a.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "support/BattleWorldFixture.h"
#include "support/PackFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A failure is reported here but doesn't stop the test, so the caller gets an empty vector and
// goes on.
std::vector<uint8_t> packResource(const char* name)
{
    std::vector<uint8_t> bytes;
    EXPECT_EQ(kv::readLevelResource(name, 0, bytes), kv::LEVEL_OK) << name;
    return bytes;
}

// The sample levels' resource names with simple outlines.
kv::ResourceTable sampleResources()
{
    kv::ResourceTable t;
    t.add("none", {});
    for (const char* name : {"level/switch", "level/gate", "level/hinge", "towers/goal", "towers/tower",
                             "towers/leader", "towers/bow", "towers/bottom", "towers/lamp", "towers/tongue"}) {
        t.add(name, {battletest::boxOutline(0.5f)});
    }
    // The plank is built point by point: 6 wide and 0.5 high, centred on its origin.
    t.add("level/plank", {[] {
              kv::ShapeOutline o;
              o.init(0, 4, 0);
              o.append(-3, -0.25f);
              o.append(3, -0.25f);
              o.append(3, 0.25f);
              o.append(-3, 0.25f);
              return o;
          }()});
    t.add("towers/cog", {battletest::circleOutline(0, 0, 0.6f)});
    return t;
}

// Object records, every saved word and every body record of the world.
uint64_t worldDigest(kv::GameWorld& world)
{
    Fnv1a64 h;
    std::vector<uint8_t> buffer(4096);
    for (kv::GameObject* o : world.objects()) {
        // The buffer is reused, but the stream starts at its front for each object and only the
        // bytes written are hashed, so leftovers of a longer record don't count. The HasFailed
        // check below guards the 4096-byte limit.
        b2StateStream s(buffer.data(), static_cast<int64_t>(buffer.size()));
        o->writeState(s);
        for (kv::Component* c : o->components) {
            s.WriteInt32(c->getType());
            s.WriteInt32(c->getId());
            for (int w = 0; w < c->getBlockWords(); ++w) {
                s.WriteUInt32(c->savedWord(w));
            }
        }
        // Either pointer may be null; such an object adds no body bytes to the digest.
        if (o->physical != nullptr) {
            if (const b2Body* body = static_cast<kv::CompPhysical*>(o->physical)->getBody()) {
                body->Write(&s);
            }
        }
        EXPECT_FALSE(s.HasFailed());
        h.addBytes(buffer.data(), static_cast<size_t>(s.GetPosition()));
    }
    return h.value();
}

// Shared setup for the sample files. The world is declared after the resource table and so is
// destroyed first, which matters because init() is handed the table's address.
class SampleLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        // ASSERT leaves SetUp at once if the pack won't open; the world then stays uninitialised
        // and the test body is not run.
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        world.init(&resources, true);
    }
    // The bundle directory is static state, so it is put back for tests that follow in the same
    // process.
    void TearDown() override { f::File::setBundleDirectory(nullptr); }

    int load(const char* name, bool towers)
    {
        const std::vector<uint8_t> bytes = packResource(name);
        EXPECT_FALSE(bytes.empty()) << name;
        if (towers) {
            world.setFlags(world.flags() | kv::GameWorld::FLAG_SETTINGS_LOCKED);
        }
        const int result = kv::readLevel(world, bytes.data(), bytes.size(), nullptr);
        // Cleared whatever the result, so a failed tower load doesn't leave the lock on for the
        // next one.
        world.setFlags(world.flags() & ~kv::GameWorld::FLAG_SETTINGS_LOCKED);
        return result;
    }

    packtest::PackDir dir;
    kv::ResourceTable resources = sampleResources();
    kv::GameWorld world;
};

TEST_F(SampleLevels, LevelZeroHoldsGroundSwitchAndHinge)
{
    ASSERT_EQ(load(kv::levelFileName(0).c_str(), false), kv::LEVEL_OK);
    kv::GameObject* ground = world.findObject("GROUND");
    ASSERT_NE(ground, nullptr);
    const kv::ShapeOutline* chain = ground->components[0]->getOutline();
    ASSERT_NE(chain, nullptr);
    // An 80-unit ground in pieces of at most 8 units, all below -7.5.
    EXPECT_EQ(chain->count(), 11);
    for (int i = 0; i < chain->count(); ++i) {
        EXPECT_LT(chain->vertices()[i].y, -7.5f);
    }
    kv::GameObject* plank = world.findObject("PLANK");
    kv::GameObject* hinge = world.findObject("HINGE");
    ASSERT_NE(plank, nullptr);
    ASSERT_NE(hinge, nullptr);
    kv::LinkList* links = hinge->components[0]->getLinks();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ((*links)[0]->target, plank->physical);
    // A hinge link can stay without a target, as the second one does here.
    EXPECT_EQ((*links)[1]->target, nullptr);
    EXPECT_NE(world.findObject("SWITCH")->getComponent(7), nullptr);
    EXPECT_NE(world.findObject("GATE")->getComponent(8), nullptr);
    EXPECT_EQ(world.settings().getFloat(23), 4.2f);
}

TEST_F(SampleLevels, MissingFilesAreReportedAndLoadNothing)
{
    std::vector<uint8_t> bytes;
    // A name the pack lacks gives LEVEL_NOT_FOUND from the resource reader and from the file
    // loader alike.
    EXPECT_EQ(kv::readLevelResource("/world/level/level99.bin", 0, bytes), kv::LEVEL_NOT_FOUND);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(kv::loadLevelFile(world, "nowhere.bin"), kv::LEVEL_NOT_FOUND);
    EXPECT_TRUE(world.objects().empty());
}

TEST_F(SampleLevels, TowerFilesHoldEveryBoundNameAndKeepTheLevelSettings)
{
    ASSERT_EQ(load(kv::levelFileName(0).c_str(), false), kv::LEVEL_OK);
    // Copied after level 0 and compared byte by byte after a tower load, which would show up tower
    // settings that got past the lock.
    const kv::LevelSettings levelSettings = world.settings();
    const size_t levelObjects = world.objects().size();
    for (const char* file : {"/world/level/towers.bin", "/world/level/towers2v2.bin"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(load(file, true), kv::LEVEL_OK);
        std::vector<std::string> names = {"TONGUE0", "TONGUE1", "TONGUE01", "TONGUE11"};
        for (int t = 0; t < 2; ++t) {
            const std::string n = std::to_string(t);
            for (const char* base : {"GOAL", "BOW", "BOTTOM", "LAMP", "LAMP2"}) {
                names.push_back(base + n);
            }
            for (int i = 0; i < 3; ++i) {
                names.push_back("TOWER" + n + std::to_string(i));
            }
            for (int i = 0; i < 2; ++i) {
                names.push_back("COG" + n + std::to_string(i));
            }
            for (const char* base : {"LEADER", "FACE", "EYES"}) {
                names.push_back(base + n);
                // The second number is two higher: t = 0 asks for LEADER0 and LEADER2, t = 1 for
                // LEADER1 and LEADER3, and the same for FACE and EYES.
                names.push_back(base + std::to_string(t + 2));
            }
        }
        std::set<std::string> present;
        // New objects are appended, so starting at the level's count leaves level 0's own names
        // out.
        for (size_t i = levelObjects; i < world.objects().size(); ++i) {
            present.insert(world.objects()[i]->name);
        }
        for (const std::string& name : names) {
            EXPECT_TRUE(present.count(name)) << name;
        }
        EXPECT_EQ(0, std::memcmp(levelSettings.words, world.settings().words, sizeof(levelSettings.words)));
    }
}

TEST_F(SampleLevels, TowerBodiesTakeTheCatalogueModelsOutlines)
{
    // Outlines come from the loaded resource file here and not from sampleResources(), so
    // Resources has to be up before the world reads anything.
    ASSERT_TRUE(kv::Resources::init(kv::Resources::DEFAULT_FILE));
    kv::CatalogueResources catalogue;
    kv::GameWorld towers;
    towers.init(&catalogue, true);
    const std::vector<uint8_t> bytes = packResource("/world/level/towers.bin");
    ASSERT_EQ(kv::readLevel(towers, bytes.data(), bytes.size(), nullptr), kv::LEVEL_OK);
    int withFixtures = 0;
    for (kv::GameObject* o : towers.objects()) {
        const auto* physical = static_cast<const kv::CompPhysical*>(o->physical);
        if (physical != nullptr && physical->getBody() != nullptr && physical->getBody()->GetFixtureList() != nullptr) {
            ++withFixtures;
        }
    }
    const kv::GameObject* tower = towers.findObject("TOWER00");
    ASSERT_NE(tower, nullptr);
    EXPECT_GT(catalogue.outlineCount(tower->resourceIndex), 0);
    EXPECT_GT(withFixtures, 0);
    // An outline index past the end gives null, and a resource index of -1 gives a count of 0.
    EXPECT_EQ(catalogue.outline(tower->resourceIndex, 99), nullptr);
    EXPECT_EQ(catalogue.outlineCount(-1), 0);
    // The world goes first, while the catalogue and the resources behind it still exist.
    towers.shutdown();
    kv::Resources::shutdown();
}

// Loaded objects, components and bodies, then two seconds of falling towers.
TEST_F(SampleLevels, LoadedContentDigestIsPinned)
{
    ASSERT_EQ(load(kv::levelFileName(0).c_str(), false), kv::LEVEL_OK);
    ASSERT_EQ(load("/world/level/towers.bin", true), kv::LEVEL_OK);
    // Taken before start(), so it covers the load alone. Two digests help to place a failure: if
    // just the second differs, the change is in starting, ticking or stepping.
    const uint64_t loaded = worldDigest(world);
    for (kv::GameObject* o : world.objects()) {
        o->start();
    }
    // Objects tick before the physics step. Both that order and the count of 120 feed the second
    // digest, so changing either can change the pinned value.
    for (int i = 0; i < 120; ++i) {
        for (kv::GameObject* o : world.objects()) {
            o->tick(nullptr);
        }
        world.physics().step();
    }
    const uint64_t stepped = worldDigest(world);
    EXPECT_EQ(loaded, 0xb07ef6c783a344d4ull);
    EXPECT_EQ(stepped, 0xd8de383454a78233ull);
}

} // namespace
