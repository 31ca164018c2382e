#include "battle/components/types/BehaviourMatch.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "support/ComponentRecord.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using behaviourtest::BehaviourMatch;
using behaviourtest::LayeredResources;
using kv::CompUnitEmitter;

class UnitEmitter : public BehaviourMatch {
protected:
    CompUnitEmitter* emitter(int8_t side, uint32_t flags, int32_t mode,
                             std::initializer_list<std::pair<int, float>> words, float x = 0.0f, float up = 6.0f)
    {
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        owner = addUnit(LayeredResources::BOX, x, groundY + up, side, 12, 0);
        auto* e = addBehaviour<CompUnitEmitter>(owner, 14, flags, words);
        e->setSavedWord(CompUnitEmitter::EMIT_MODE, static_cast<uint32_t>(mode));
        finish(owner);
        return e;
    }
    // The emitter's ticks between its emissions, from the first tick on.
    std::vector<int32_t> spawnGaps(int ticks)
    {
        std::vector<int32_t> gaps;
        int last = 0;
        for (int i = 1; i <= ticks; ++i) {
            const size_t before = unitSystem.spawns.size();
            run(1);
            if (unitSystem.spawns.size() != before) {
                gaps.push_back(i - last);
                last = i;
            }
        }
        return gaps;
    }
    kv::GameObject* owner = nullptr;
};

TEST_F(UnitEmitter, PeriodicEmissionsStopAfterMaxEmitsAndRestAtHalfTheCycle)
{
    startBattle();
    CompUnitEmitter* e = emitter(0, 1, 1, {{CompUnitEmitter::EMIT_INTERVAL, 60.0f}, {CompUnitEmitter::MAX_EMITS, 3.0f},
                                           {CompUnitEmitter::UNIT_INDEX, 2.0f}, {CompUnitEmitter::LAUNCH_SPEED, 5.0f}});
    EXPECT_EQ(spawnGaps(400), (std::vector<int32_t>{60, 60, 60}));
    EXPECT_EQ(unitSystem.spawns[0].unitType, 2);
    EXPECT_EQ(e->emitCounter(), 30);
    EXPECT_EQ(e->liveWord(0) & CompUnitEmitter::FLAG_ENABLED, 0u);
    EXPECT_EQ(e->emitted(), 3.0f);
    // Each spawned unit leaves state flag 0x200 clear, gains mask bit 15 and the emitter's age.
    EXPECT_EQ(unitSystem.spawns[0].unit->flags & 0x200u, 0u);
    EXPECT_NE(static_cast<kv::CompPhysical*>(unitSystem.spawns[0].unit->physical)->live().flags & (1u << 15), 0u);

    kv::GameObject bare;
    CompUnitEmitter copy(&bare, false);
    EXPECT_EQ(battletest::roundTripRecord(*e, copy), 76u);
}

TEST_F(UnitEmitter, SprayFiresEveryFourTicksAfterTheIntervalInRandomDirections)
{
    startBattle();
    CompUnitEmitter* e = emitter(0, 1, 2, {{CompUnitEmitter::EMIT_INTERVAL, 30.0f}, {CompUnitEmitter::UNIT_COUNT, 5.0f},
                                           {CompUnitEmitter::LAUNCH_SPEED, 5.0f}});
    EXPECT_EQ(spawnGaps(100), (std::vector<int32_t>{30, 4, 4, 4, 4}));
    EXPECT_EQ(e->liveWord(0) & CompUnitEmitter::FLAG_ENABLED, 0u);
    EXPECT_NE(unitSystem.spawns[0].vx, unitSystem.spawns[1].vx);
}

TEST_F(UnitEmitter, FansSpreadAroundTheAngleAndSideOneMirrors)
{
    for (int8_t side : {0, 1}) {
        startBattle();
        unitSystem.spawns.clear();
        emitter(side, 1, 1, {{CompUnitEmitter::EMIT_INTERVAL, 1.0f}, {CompUnitEmitter::UNIT_COUNT, 3.0f},
                             {CompUnitEmitter::LAUNCH_SPEED, 10.0f}, {CompUnitEmitter::MAX_EMITS, 1.0f}});
        run(3);
        ASSERT_EQ(unitSystem.spawns.size(), 3u);
        const float mirror = side == 1 ? -1.0f : 1.0f;
        const float expected[3][2] = {{0.70710678f, 0.70710678f}, {0.0f, 1.0f}, {-0.70710678f, 0.70710678f}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(unitSystem.spawns[i].vx / 65536.0f, 10.0f * expected[i][0] * mirror, 0.05f);
            EXPECT_NEAR(unitSystem.spawns[i].vy / 65536.0f, 10.0f * expected[i][1], 0.05f);
        }
        match.stop();
    }
}

TEST_F(UnitEmitter, BallisticShotPeaksEightMetresAboveItsLaunchAndLandsOnTheTarget)
{
    startBattle();
    CompUnitEmitter* e = emitter(0, 1 | 2 | 0x10, 1, {{CompUnitEmitter::EMIT_INTERVAL, 1.0f},
                                                      {CompUnitEmitter::MAX_EMITS, 1.0f}}, -6.0f, 12.0f);
    const float launchY = bodyOf(owner)->GetPosition().y.toFloat();
    kv::GameObject* target = addUnit(LayeredResources::BOX, 0.0f, launchY, 1, 5, 0);
    finish(target);
    float peak = -1000.0f;
    float landX = 0.0f;
    for (int i = 0; i < 200 && landX == 0.0f; ++i) {
        run(1);
        if (!unitSystem.spawns.empty()) {
            const b2Body* b = bodyOf(unitSystem.spawns[0].unit);
            peak = std::max(peak, b->GetPosition().y.toFloat());
            if (b->GetLinearVelocity().y.raw() < 0 && b->GetPosition().y.toFloat() <= launchY) {
                landX = b->GetPosition().x.toFloat();
            }
        }
    }
    ASSERT_EQ(e->target(), target);
    // The per-tick gravity the launch assumes (177 raw) is a little below the world's.
    EXPECT_NEAR(peak - launchY, 8.0f, 0.1f);
    EXPECT_NEAR(landX, 0.0f, 0.3f);
}

TEST_F(UnitEmitter, TrackingWithoutATargetNeverFires)
{
    startBattle();
    CompUnitEmitter* e = emitter(0, 1 | 2 | 0x40, 1, {{CompUnitEmitter::EMIT_INTERVAL, 5.0f}});
    run(60);
    EXPECT_TRUE(unitSystem.spawns.empty());
    EXPECT_EQ(e->target(), nullptr);
}

TEST_F(UnitEmitter, TrackingEmittersHearOfTheirTargetLeaving)
{
    kv::AttackQueue queue;
    unitSystem.trackers = &queue;
    startBattle();
    CompUnitEmitter* e = emitter(0, 1 | 2, 1, {{CompUnitEmitter::EMIT_INTERVAL, 1000.0f}}, -6.0f, 3.0f);
    emitter(0, 1, 1, {{CompUnitEmitter::EMIT_INTERVAL, 1000.0f}});  // not tracking: not registered
    ASSERT_EQ(queue.listeners().size(), 1u);
    EXPECT_EQ(queue.listeners()[0], static_cast<kv::UnitTracker*>(e));
    const float launchY = bodyOf(owner)->GetPosition().y.toFloat();
    kv::GameObject* target = addUnit(LayeredResources::BOX, -1.0f, launchY, 1, 5, 0);
    finish(target);
    run(2);
    ASSERT_EQ(e->target(), target);
    queue.onObjectRemoved(match, target);
    EXPECT_EQ(e->target(), nullptr);
    match.stop();
    EXPECT_TRUE(queue.listeners().empty());
    unitSystem.trackers = nullptr;
}

TEST_F(UnitEmitter, RiseSpeedsAndFreshCollisionGroups)
{
    EXPECT_EQ(CompUnitEmitter::riseSpeed(0, -642908), 0);
    EXPECT_EQ(CompUnitEmitter::riseSpeed(8 * 65536, 0), 0);
    EXPECT_NEAR(CompUnitEmitter::riseSpeed(8 * 65536, -642908) / 65536.0f, 12.5f, 0.1f);
    startBattle();
    emitter(0, 0, 0, {});
    kv::GameObject* first = owner;
    emitter(0, 0, 0, {});
    const float a = static_cast<kv::CompPhysical*>(first->physical)->live().groupValue;
    const float b = static_cast<kv::CompPhysical*>(owner->physical)->live().groupValue;
    EXPECT_GT(a, 0.0f);
    EXPECT_EQ(b, a + 1.0f);
    // A reset clears the physical group first, so the emitter draws the next one.
    owner->resetData(match.world);
    EXPECT_EQ(static_cast<kv::CompPhysical*>(owner->physical)->live().groupValue, b + 1.0f);
}

// A tracking, leading ballistic cannon against a walking target, a recoiling
// fan and a spray, 300 ticks: every unit body at every tick.
TEST_F(UnitEmitter, MicroBattleDigest)
{
    auto play = [this]() {
        startBattle(5);
        unitSystem.spawns.clear();
        emitter(0, 1 | 2 | 0x10 | 0x80 | 0x200, 1, {{CompUnitEmitter::EMIT_INTERVAL, 45.0f},
                                                    {CompUnitEmitter::UNIT_INDEX, 3.0f}}, -7.0f, 2.0f);
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        kv::GameObject* walker = addUnit(LayeredResources::BOX, 1.0f, groundY + 3.0f, 1, 5, 1);
        finish(walker);
        bodyOf(walker)->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(-20000), b2Fixed()));
        emitter(1, 1 | 0x400, 1, {{CompUnitEmitter::EMIT_INTERVAL, 70.0f}, {CompUnitEmitter::UNIT_COUNT, 4.0f},
                                  {CompUnitEmitter::LAUNCH_SPEED, 6.0f}, {CompUnitEmitter::RECOIL_IMPULSE, 0.5f}},
                6.0f, 4.0f);
        bodyOf(owner)->SetType(b2_dynamicBody);
        emitter(-1, 1, 2, {{CompUnitEmitter::EMIT_INTERVAL, 20.0f}, {CompUnitEmitter::UNIT_COUNT, 6.0f},
                           {CompUnitEmitter::LAUNCH_SPEED, 4.0f}}, 0.0f, 8.0f);
        Fnv1a<uint64_t> h;
        for (int tick = 0; tick < 300; ++tick) {
            run(1);
            foldUnits(h);
        }
        EXPECT_GE(unitSystem.spawns.size(), 24u);
        h.addInt32(static_cast<int32_t>(unitSystem.spawns.size()));
        const uint64_t digest = h.value();
        match.stop();
        return digest;
    };
    const uint64_t first = play();
    EXPECT_EQ(play(), first);
    EXPECT_EQ(first, 13205808202553387158ull);
}

} // namespace
