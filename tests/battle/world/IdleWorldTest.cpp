/*
 * Loads the sample level from the built data pack and checks how a world is finished and then runs
 * without a battle. A world is given its flags, initialised, filled from the level file and, if
 * wanted, the towers file, and then finished, which binds teams, lifts the team objects and
 * reports what is missing. After that advanceIdle moves the bodies. A digest over all body states
 * pins the motion down bit by bit, so even a tiny change in the physics shows.
 */
#include "battle/components/CompPhysical.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"
#include "foundation/util/Fnv1a.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "support/NamedTeamMatch.h"
#include "support/PackFixture.h"
#include "support/RecordingBattleListeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class IdleWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        // The bundle directory must be set first, since the pack is opened by its bare name, and
        // the resources are read after that.
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        ASSERT_TRUE(kv::Resources::init(kv::Resources::DEFAULT_FILE));
    }
    void TearDown() override
    {
        // Undone in reverse: the resources are shut down before the directory is cleared.
        kv::Resources::shutdown();
        f::File::setBundleDirectory(nullptr);
    }

    // A world with the sample level (and towers) loaded, not yet finished.
    void load(kv::GameWorld& world, bool towers, uint32_t flags = kv::GameWorld::FLAG_NO_GRAPHICS)
    {
        world.setFlags(flags);
        world.init(&catalogue, true, &match);
        world.setListener(&listener);
        std::vector<uint8_t> bytes;
        // A failed ASSERT here returns from load only, so the calling test goes on with a partly
        // loaded world.
        ASSERT_EQ(kv::readLevelResource(kv::levelFileName(0).c_str(), 0, bytes), kv::LEVEL_OK);
        ASSERT_EQ(kv::readLevel(world, bytes.data(), bytes.size(), nullptr), kv::LEVEL_OK);
        if (towers) {
            ASSERT_EQ(kv::readLevelResource("/world/level/towers.bin", 0, bytes), kv::LEVEL_OK);
            // The flag is raised just for the second file, which is read into the same world on
            // top of the first. It is added and cleared bit by bit so that the caller's flags
            // survive.
            world.setFlags(world.flags() | kv::GameWorld::FLAG_SETTINGS_LOCKED);
            ASSERT_EQ(kv::readLevel(world, bytes.data(), bytes.size(), nullptr), kv::LEVEL_OK);
            world.setFlags(world.flags() & ~kv::GameWorld::FLAG_SETTINGS_LOCKED);
        }
    }
    static b2Body* bodyOf(const kv::GameObject* o)
    {
        // Gives null for a name that was not found as well as for an object without a body, so
        // callers can pass findObject's result straight in.
        return o != nullptr && o->physical != nullptr ? static_cast<kv::CompPhysical*>(o->physical)->getBody()
                                                      : nullptr;
    }
    static bool touching(b2Body* body)
    {
        // Box2D lists a contact as soon as the bounding boxes overlap, so having an edge does not
        // yet mean touching.
        for (b2ContactEdge* e = body->GetContactList(); e != nullptr; e = e->next) {
            if (e->contact->IsTouching()) {
                return true;
            }
        }
        return false;
    }
    // Position, velocity and angle of every body, static ones too, at every tick.
    uint64_t idleDigest(uint32_t flags, int ticks, std::vector<int>* landed = nullptr)
    {
        // A new world for each call, so two runs share no body state. Failures are checked with
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        kv::GameWorld world;
        load(world, true, flags);
        EXPECT_EQ(world.finishLevelLoad(), 0);
        Fnv1a64 h;
        for (int t = 0; t < ticks; ++t) {
            world.advanceIdle();
            EXPECT_EQ(world.interpolationFactor(), 1.0f);
            b2World* w = world.physics().world();
            // Static bodies are kept in a list of their own, so both have to be walked. The order
            // of the bodies enters the digest too.
            for (b2Body* list : {w->GetBodyList(), w->GetStaticBodyList()}) {
                for (b2Body* b = list; b != nullptr; b = b->GetNext()) {
                    // Raw fixed-point words are hashed, not floats, so no rounding can hide a
                    // difference.
                    const int32_t words[6] = {b->GetPosition().x.raw(),       b->GetPosition().y.raw(),
                                              b->GetLinearVelocity().x.raw(), b->GetLinearVelocity().y.raw(),
                                              b->GetAngle().raw(),            b->GetAngularVelocity().raw()};
                    h.addBytes(words, sizeof(words));
                }
            }
            if (landed != nullptr) {
                for (int side = 0; side < 2; ++side) {
                    b2Body* tower = bodyOf(world.findObject("TOWER" + std::to_string(side) + "0"));
                    // Only the first touching tick is kept, which relies on the caller filling
                    // both entries with -1.
                    if ((*landed)[side] < 0 && tower != nullptr && touching(tower)) {
                        (*landed)[side] = t;
                    }
                }
            }
        }
        return h.value();
    }

    packtest::PackDir dir;
    kv::CatalogueResources catalogue;
    battletest::NamedTeamMatch match;
    battletest::RecordingWorldListener listener;
};

TEST_F(IdleWorld, FinishingTheLoadBindsTeamsAndLiftsTowersAndLeaders)
{
    match.teamLevel[0] = 7;
    match.teamLevel[1] = 9;
    kv::GameWorld world;
    load(world, true);
    struct Lift {
        const char* name;
        int32_t up;
    };
    // Side 1 is lifted 3 more than side 0: TOWER00 by 24, TOWER10 by 27. The last two entries,
    // GOAL0 and TONGUE01, must not move at all, although TONGUE01 resembles the names that do.
    const Lift lifts[] = {{"TOWER00", 24}, {"TOWER01", 28}, {"TOWER02", 36}, {"LEADER0", 40}, {"LEADER2", 44},
                          {"BOW0", 36},    {"TONGUE0", 24}, {"TOWER10", 27}, {"TOWER11", 31}, {"TOWER12", 39},
                          {"LEADER1", 43}, {"LEADER3", 47}, {"BOW1", 39},    {"TONGUE1", 27}, {"GOAL0", 0},
                          {"TONGUE01", 0}};
    std::vector<b2Vec2> before;
    std::vector<b2Fixed> angles;
    for (const Lift& l : lifts) {
        b2Body* body = bodyOf(world.findObject(l.name));
        ASSERT_NE(body, nullptr) << l.name;
        // Positions and angles are taken before the load is finished, because finishing is what
        // moves the bodies.
        before.push_back(body->GetPosition());
        angles.push_back(body->GetAngle());
    }
    ASSERT_EQ(world.finishLevelLoad(), 0);
    EXPECT_EQ(match.binds, 1);
    EXPECT_EQ(listener.worldsCreated, 1);
    EXPECT_NE(world.flags() & kv::GameWorld::FLAG_LOADED, 0u);
    for (size_t i = 0; i < std::size(lifts); ++i) {
        const b2Body* body = bodyOf(world.findObject(lifts[i].name));
        EXPECT_EQ(body->GetPosition().x, before[i].x) << lifts[i].name;
        // Only y changes, by whole units: 24 means a raw difference of 24 * 65536.
        EXPECT_EQ(body->GetPosition().y.raw() - before[i].y.raw(), lifts[i].up * 65536) << lifts[i].name;
        EXPECT_EQ(body->GetAngle(), angles[i]) << lifts[i].name;
    }
    // The levels come from the match: 7 for team 0 and 9 for team 1.
    EXPECT_EQ(world.findObject("TOWER01")->level, 7);
    EXPECT_EQ(world.findObject("TOWER12")->level, 9);
    EXPECT_EQ(world.findObject("TONGUE1")->side, -5);
}

TEST_F(IdleWorld, MissingTeamObjectsAreReportedAndTheWorldStillRuns)
{
    kv::GameWorld world;
    load(world, false);
    const int missing = world.finishLevelLoad();
    // The result is a set of bits, one for each kind of object not found. Leaders are not among
    // them, and the load completes and tells the listener all the same.
    EXPECT_EQ(missing, kv::GameWorld::MISSING_TOWER | kv::GameWorld::MISSING_BOW | kv::GameWorld::MISSING_TONGUE);
    EXPECT_EQ(listener.worldsCreated, 1);
    for (int i = 0; i < 10; ++i) {
        world.advanceIdle();
    }

    kv::GameWorld alone;
    alone.init(&catalogue, false);
    // Without a match the missing team is the only thing reported, not the towers as well.
    EXPECT_EQ(alone.finishLevelLoad(), kv::GameWorld::MISSING_TEAM);
    alone.advanceIdle();
    alone.step();
}

// Six idle seconds of the freshly loaded sample level: the towers drop in
// and settle, side 1's later. Headless or not, the same bodies move.
TEST_F(IdleWorld, IdleAdvanceDigest)
{
    std::vector<int> landed = {-1, -1};
    // 360 ticks are six seconds at 60 a second.
    const uint64_t headless = idleDigest(kv::GameWorld::FLAG_NO_GRAPHICS, 360, &landed);
    EXPECT_EQ(headless, idleDigest(0, 360));
    EXPECT_GT(landed[0], 0);
    // Side 1 was lifted 3 higher, so its tower needs longer to reach the ground.
    EXPECT_GT(landed[1], landed[0]);
    // Any change to the level data, the order of the bodies or the arithmetic of the physics gives
    // another value here.
    EXPECT_EQ(headless, 0xec2b1cb665f822daull);
}

} // namespace
