/*
 * Pins five short scripted battles by digest, so that a change in how units move, collide, strike
 * or are removed shows up as a different number. For each battle the loop sets the global rules,
 * builds a fresh battle, lets setUp place the units and then runs 240 steps, adding the battle's
 * state to the digest after each one. Spawn order matters, because it decides the order of the
 * unit list.
 */
#include "battle/match/MatchUnitList.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/Fnv1a.h"
#include "support/MeleeScene.h"
#include "support/UnitBattleFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using battletest::UnitBattle;

kv::LevelSource microPrototypes()
{
    kv::LevelSource source;
    source.objects.push_back(battletest::unitPrototype(1, "UNIT0"));
    source.objects.push_back(battletest::unitPrototype(2, "UNIT3", "crate"));
    // The multi-body unit adds two objects, a head and its part, so the next id used is 5.
    battletest::addMultiBodyUnit(source, 3, 0x100);
    source.objects.push_back(battletest::pickupPrototype(5, "ITEM1", "box", 7));
    source.objects.push_back(battletest::unitPrototype(6, "UNIT1"));
    source.objects.push_back(battletest::unitPrototype(7, "UNIT2"));
    return source;
}

// A few units on flat ground, stepped as the world step runs them, with
// every unit's state in the digest after every step.
TEST(MicroBattleDigest, ScriptedBattlesArePinned)
{
    struct Battle {
        bool melee;  // the fighters' rules (units 1 and 2 strike), else the built-in ones
        const char* name;
        std::function<void(UnitBattle&)> setUp;
        uint64_t digest;
    };
    const Battle battles[] = {
        {false, "two opposing units meet on flat ground",
         [](UnitBattle& b) {
             b.spawn(0, 0, -3.0f, 0.5f, 4.0f, 0.0f);
             b.spawn(1, 0, 3.0f, 0.5f, -4.0f, 0.0f);
         },
         15616357251323194543ull},
        {false, "a unit jumps on another",
         [](UnitBattle& b) {
             b.spawn(1, 3, 0.0f, 1.0f);
             b.spawn(0, 0, -4.0f, 1.0f, 3.0f, 7.0f);
         },
         2491632042684649003ull},
        {false, "a tethered pickup is collected",
         [](UnitBattle& b) {
             b.match.unitSystem().startItem(b.match, 1, 0, -1, 0x30000);
             b.spawn(0, 0, 10.0f, 0.5f, -3.0f, 0.0f);
         },
         5022451269506718134ull},
        // The hinge holds the part, so removing the head removes it too.
        {false, "a multi-body unit lands and loses its head",
         [](UnitBattle& b) {
             // The head has to be spawned first, because the removal at tick 150 looks for type 30
             // at index 0.
             b.spawn(1, 30, 2.0f, 4.0f, -2.0f, 3.0f);
             b.spawn(0, 3, -2.0f, 1.0f);
         },
         4720461239932781414ull},
        {true, "two fighters trade blows (the first ones critical)",
         [](UnitBattle& b) {
             b.spawn(0, 1, -2.0f, 0.5f, 4.0f, 0.0f);
             b.spawn(1, 2, 2.0f, 0.5f, -4.0f, 0.0f);
         },
         887341908985089207ull},
    };
    for (const Battle& battle : battles) {
        SCOPED_TRACE(battle.name);
        // BattleConfig is shared, so without this the melee rules could carry over into a later
        // battle. The rules are set before the UnitBattle is built and its units are spawned.
        kv::BattleConfig::resetDefaults();
        if (battle.melee) {
            const std::string rules = meleetest::meleeConfig();
            ASSERT_TRUE(kv::BattleConfig::load(rules.data(), static_cast<int32_t>(rules.size())));
        }
        UnitBattle b(microPrototypes());
        ASSERT_TRUE(b.ready);
        battle.setUp(b);
        Fnv1a<uint64_t> digest;
        for (int tick = 0; tick < 240; ++tick) {
            // Applies only to the multi-body battle, the one whose first unit has type 30. The
            // removal is scheduled before the step with delay 0, and the emptiness check guards
            // the access to index 0.
            if (tick == 150 && !b.units().empty() && b.units()[0]->unitType == 30) {
                b.match.units->scheduleRemoval(b.units()[0], 0);
            }
            b.step();
            b.addToDigest(digest);
        }
        // A mismatch does not stop the loop, so the remaining battles still run, and the trace
        // names the one that failed.
        EXPECT_EQ(digest.value(), battle.digest);
    }
    kv::BattleConfig::resetDefaults();
}

} // namespace
