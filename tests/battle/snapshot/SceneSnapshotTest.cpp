// Snapshots of small scenes the sample battles do not reach: a hinge
// pressed against its limit, a mover half way through its rise, a heal
// area and a terrain shape rebuilt after the restore. The copy read from
// the snapshot steps on exactly as the original.
#include "battle/components/types/CompAreaSensor.h"
#include "battle/components/types/CompJointRevolute.h"
#include "battle/components/types/CompMover.h"
#include "battle/components/types/CompPhysicalShape.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;

// The objects' state, then every body of the world in list order (terrain
// chains have no owning object): place and each fixture's group.
uint64_t sceneDigest(const MicroBattle& battle)
{
    Fnv1a<uint64_t> h;
    battle.addState(h);
    const b2World* world = battle.match.world->physics().world();
    h.addInt32(world->GetStaticBodyCount());
    h.addInt32(world->GetBodyCount());
    for (const b2Body* list : {world->GetStaticBodyList(), world->GetBodyList()}) {
        for (const b2Body* b = list; b != nullptr; b = b->GetNext()) {
            h.addInt32(b->GetPosition().x.raw());
            h.addInt32(b->GetPosition().y.raw());
            for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
                h.addInt32(f->GetFilterData().groupIndex);
            }
        }
    }
    return h.value();
}

struct SceneCase {
    const char* name;
    std::vector<MicroObject> objects;
    int32_t snapshotTick;
    std::function<bool(MicroBattle&)> reached;
    // Done to the original and the copy right after the restore.
    std::function<void(MicroBattle&)> then = nullptr;
};

TEST(SceneSnapshot, RestoredSceneStepsAsTheOriginal)
{
    const SceneCase cases[] = {
        {"joint at its limit",
         {MicroObject("box", 0, 5.0f, 0), MicroObject("box", 1.0f, 5.0f, 2),
          MicroObject("none", 0, 5.0f, 0)
              .with(kv::CompJointRevolute::TYPE, kv::CompJointRevolute::FLAG_LIMIT,
                    {{kv::CompJointRevolute::LOWER_ANGLE, -0.2f}, {kv::CompJointRevolute::UPPER_ANGLE, 0.2f}})
              .link({0, 1})},
         40,
         [](MicroBattle& b) {
             const b2Joint* j = b.match.world->physics().world()->GetJointList();
             return j != nullptr && static_cast<const b2RevoluteJoint*>(j)->GetLimitState() != e_inactiveLimit;
         }},
        {"mover moving",
         {MicroObject("box", 0, 2.0f, 2).with(kv::CompMover::TYPE, 0,
                                               {{kv::CompMover::MOVE_DURATION, 2.0f}, {kv::CompMover::MOVE_DISTANCE, 3.0f}}),
          MicroObject("slab", 0, -1.0f, 0)},
         50,
         [](MicroBattle& b) {
             const auto* mover = MicroBattle::comp<kv::CompMover>(b.match.world->objects()[0]);
             return mover != nullptr && mover->moveElapsed() > 0 && mover->moveElapsed() < 2 * 65536;
         }},
        {"heal area active",
         {MicroObject("box", 0, -7.0f, 2).with(kv::CompAreaSensor::TYPE, 0, {{kv::CompAreaSensor::RADIUS, 2.0f}},
                                               {{kv::CompAreaSensor::KIND, kv::CompAreaSensor::HEAL}})
              .side(0),
          MicroObject("circle", 1.0f, -7.0f, 2).side(0), MicroObject("slab", 0, -9.0f, 0)},
         60,
         [](MicroBattle& b) { return !b.match.world->areaEffects().list(kv::AreaEffects::HEAL).empty(); }},
        {"terrain shape rebuilt after the restore",
         {MicroObject("none", 0, 0, 0)
              .with(kv::CompPhysicalShape::TYPE, 1, {{kv::CompPhysicalShape::COLLISION_GROUP, 0.0f}})
              .outline({{{-6.0f, 0.0f}}, {{0.0f, -1.0f}}, {{6.0f, 0.0f}}}),
          MicroObject("box", -2.0f, 2.0f, 2)},
         30, [](MicroBattle&) { return true; },
         [](MicroBattle& b) {
             // A new collision group: the chain is built again on the next tick.
             auto* shape = MicroBattle::comp<kv::CompPhysicalShape>(b.match.world->objects()[0]);
             shape->setSavedWord(kv::CompPhysicalShape::COLLISION_GROUP, battletest::floatWord(-3.0f));
             shape->applyValue(0, 0);
         }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        MicroBattle original;
        ASSERT_FALSE(original.load(c.objects).empty()) << original.loadError;
        // The scene lists its sided objects as units too; a battle keeps them in one list.
        original.match.units->units().clear();
        original.step(c.snapshotTick);
        ASSERT_TRUE(c.reached(original));
        std::vector<uint8_t> snapshot;
        ASSERT_EQ(original.match.writeSnapshot(snapshot), kv::SNAPSHOT_OK);

        MicroBattle copy;
        ASSERT_EQ(copy.match.readSnapshot(snapshot.data(), snapshot.size()), kv::SNAPSHOT_OK);
        ASSERT_TRUE(c.reached(copy));
        EXPECT_EQ(sceneDigest(copy), sceneDigest(original));
        if (c.then) {
            c.then(original);
            c.then(copy);
        }
        for (int t = 0; t < 240; ++t) {
            original.step();
            copy.step();
            ASSERT_EQ(sceneDigest(copy), sceneDigest(original)) << "step " << t;
        }
    }
}

} // namespace
