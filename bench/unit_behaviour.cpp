// Unit behaviour per tick and per drawn frame: pose evaluation for 40
// animated units, and 40 hover and hop units with their ray casts ticking
// inside the sample level.
#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/types/CompHover.h"
#include "battle/components/types/CompLinearVelocity.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/common/FixedConvert.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"
#include "physics/dynamics/b2Body.h"
#include "PackBenchSupport.h"
#include "support/BattleWorldFixture.h"
#include "support/LayeredResources.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Times unit components in two settings, with the same number of units in each. The pose benchmark
// builds a plain scene and computes every unit's visual transform, as drawing a frame would. The
// hover and hop benchmark prepares a match on the sample level and calls the unit system directly,
// so match.update() is not part of the loop. In both, components are configured through saved
// words before createPhysics() and resetData() run.
constexpr int kBehaviourUnits = 40;

// 40 animated units on a floor, kinds 0 to 17 in turn, each drawn once per
// frame through its physical component (position, pose and rotation); with
// argument 1 every unit keeps a keyframed action playing (restarted when
// one ends), which the walking kinds blend into their pose.
void BM_PoseFrame40Units(benchmark::State& state)
{
    const bool acting = state.range(0) != 0;
    std::vector<kv::CompUnitAnimation*> animations(kBehaviourUnits);
    battletest::BattleWorld scene;
    scene.addBody(battletest::BattleWorld::BOX, 0, -1.0f, 0);
    std::vector<kv::CompPhysical*> units(kBehaviourUnits);
    for (int i = 0; i < kBehaviourUnits; ++i) {
        // The units stand one apart from x = -20 to 19 and alternate between the two sides; odd
        // ones are also mirrored below.
        kv::GameObject* unit = scene.addBody(battletest::BattleWorld::CIRCLE, static_cast<float>(i) - 20.0f, 0.0f, 2,
                                             static_cast<int8_t>(i & 1));
        // Type 27 must be the unit animation component, because the result is cast to
        // CompUnitAnimation without a check.
        kv::Component* animation = kv::createComponent(scene.world.registry(), unit, 27, 0, true);
        animation->setSavedWord(0, 0x3E);
        // Kinds repeat after 18 units, so unit 20 gets kind 2. With 40 units, kinds 0 to 3 appear
        // three times and the others twice.
        animation->setSavedWord(1, static_cast<uint32_t>(i % 18));
        animation->setSavedWord(kv::CompUnitAnimation::ACTION_SET, 3);
        animations[i] = static_cast<kv::CompUnitAnimation*>(animation);
        unit->addComponent(animation);
        animation->createPhysics(&scene.world);
        animation->resetData(&scene.world);
        units[i] = static_cast<kv::CompPhysical*>(unit->physical);
        units[i]->setMirrored(i & 1);
    }
    // One physics step is made before timing; the loop itself never steps the world, so the bodies
    // stay where they are.
    scene.world.physics().step();
    for (auto _ : state) {
        for (int i = 0; i < kBehaviourUnits; ++i) {
            // An action is restarted only once its keyframes have ended, so most of the cost stays
            // in evaluating the pose and not in starting actions.
            if (acting && !animations[i]->keyframesActive()) {
                animations[i]->playAction(-1);
            }
            kv::CompPhysical* physical = units[i];
            physical->computeVisualTransform(&scene.world.sounds());
            benchmark::DoNotOptimize(physical->getOwner()->transform.rotation);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourUnits);
}
BENCHMARK(BM_PoseFrame40Units)->Arg(0)->Arg(1);


// Replaces the normal unit update with a bare tick of each unit, in list order. The loop walks the
// match's own list, so a tick must not add or remove entries in it.
class BehaviourTicks : public kv::MatchUnitSystem {
public:
    void updateUnits(kv::Match& match) override
    {
        for (kv::GameObject* unit : match.units->units()) {
            unit->tick(&match);
        }
    }
};

// 20 hover units and 20 steering hoppers with the obstacle ray on the sample level.
void BM_HoverAndHopTick40Units(benchmark::State& state)
{
    if (!packbench::openSampleDataPack()) {
        state.SkipWithError("sample packs missing");
        return;
    }
    // Battle settings are shared between benchmarks, so they are reset to give this one a known
    // start.
    kv::BattleConfig::resetDefaults();
    battletest::LayeredResources resources;
    // The match is given pointers to ticks and resources, so both are declared before it and
    // destroyed after it.
    BehaviourTicks ticks;
    kv::Match match;
    match.setUnitSystem(&ticks);
    match.setResources(&resources);
    match.start(false, true);
    match.setOptions(2, 9, 0, -1, 0, -1);
    const kv::Match::PlayerLevelRecord levels[2] = {{3, nullptr}, {3, nullptr}};
    match.setPlayerLevels(levels, 2);
    // Two decks of 8 cards, all zero; the units are placed by hand below and not played from
    // cards.
    int32_t decks[16] = {};
    match.setDecks(decks, 2);
    if (match.prepareLevel(1) != 0) {
        state.SkipWithError("sample level missing");
        return;
    }
    // groundTop is a 16.16 fixed-point number: a value of 131072 becomes 2.0.
    const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
    const int32_t shape = battletest::LayeredResources::CIRCLE;
    for (int i = 0; i < kBehaviourUnits; ++i) {
        kv::ObjectTransform t;
        // Units are half a unit apart from x = -10 to 9.5, at 1, 2 or 3 above the ground. Unit 7,
        // for example, is at x = -6.5 and 2 above it.
        t.position[0] = -10.0f + 0.5f * static_cast<float>(i);
        t.position[1] = groundY + 1.0f + static_cast<float>(i % 3);
        kv::GameObject* o = match.world->createObject(match.units->units(), shape, t, false, 0);
        o->side = static_cast<int8_t>(i & 1);
        o->unitType = 5;
        o->health = 100 * 4096;
        auto* p = static_cast<kv::CompPhysical*>(kv::createComponent(match.world->registry(), o, 0, 0, true));
        p->saved().bodyType = 2;
        o->addComponent(p);
        kv::Component* c = nullptr;
        // Units 0 to 19 get component 17 and hover, while units 20 to 39 get component 20 and hop.
        // Both follow the physical component in the unit's list.
        if (i < kBehaviourUnits / 2) {
            c = kv::createComponent(match.world->registry(), o, 17, 0, true);
            c->setSavedWord(0, 0x1 | 0x4 | 0x800);
        } else {
            c = kv::createComponent(match.world->registry(), o, 20, 0, true);
            c->setSavedWord(0, 0x1 | 0x4 | 0x8);
            // Saved words are 32-bit integers, so a float is stored as its bit pattern: 1.0f
            // becomes 0x3F800000. A plain conversion would store 1, which reads back as a tiny
            // number.
            c->setSavedWord(kv::CompLinearVelocity::STRENGTH, kv::floatBits(1.0f));
            c->setSavedWord(kv::CompLinearVelocity::INTERVAL, kv::floatBits(20.0f));
            c->setSavedWord(kv::CompLinearVelocity::HOP_X, kv::floatBits(2.0f));
            c->setSavedWord(kv::CompLinearVelocity::HOP_Y, kv::floatBits(4.0f));
        }
        o->addComponent(c);
        // The physics is created only when all components are attached and configured. Resetting
        // and starting follow, so they can rely on the body being there.
        o->createPhysics(match.world);
        o->resetData(match.world);
        o->start();
    }
    for (auto _ : state) {
        ticks.updateUnits(match);
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourUnits);
    // The match is stopped while its unit system and resources still exist.
    match.stop();
}
BENCHMARK(BM_HoverAndHopTick40Units);

} // namespace
