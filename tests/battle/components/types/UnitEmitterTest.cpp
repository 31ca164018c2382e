/*
 * Runs unit emitters inside simulated battles and checks when they emit, where the spawned units
 * fly and what they take over from their emitter. A test starts a battle, places an emitter unit
 * through the fixture, advances the match tick by tick, then reads the emissions from the unit
 * system's spawn list and the emitter's live words. That list, the tracker queue pointer and the
 * outfit hook belong to the fixture and last across battles within a test, so tests that play
 * several rounds clear them between rounds. The two digest tests hash whole battles to pin the
 * simulation down to the raw bits.
 */
#include "battle/components/types/BehaviourMatch.h"
#include "battle/components/types/CompHomingLinear.h"
#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "support/ComponentRecord.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using behaviourtest::BehaviourMatch;
using behaviourtest::LayeredResources;
using kv::CompUnitEmitter;

// Adds emitter setup and emission timing to the shared match fixture. Tests build emitters after
// startBattle(), since the height is worked out from the running match's ground.
class UnitEmitter : public BehaviourMatch {
protected:
    // Places a unit of type 12 at x, `up` metres above the ground, and gives it an emitter with
    // the flags and saved words passed in. finish() comes last, once the emitter and its words are
    // in place. A test that needs further components on the same unit has to build it by hand
    // instead.
    CompUnitEmitter* emitter(int8_t side, uint32_t flags, int32_t mode,
                             std::initializer_list<std::pair<int, float>> words, float x = 0.0f, float up = 6.0f)
    {
        // groundTop is 16.16 fixed point, so dividing by 65536 gives metres.
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        owner = addUnit(LayeredResources::BOX, x, groundY + up, side, 12, 0);
        auto* e = addBehaviour<CompUnitEmitter>(owner, 14, flags, words);
        // The mode is stored as an integer word, so it can't travel in `words`, whose values are
        // floats.
        e->setSavedWord(CompUnitEmitter::EMIT_MODE, static_cast<uint32_t>(mode));
        finish(owner);
        return e;
    }
    // The emitter's ticks between its emissions, from the first tick on.
    std::vector<int32_t> spawnGaps(int ticks)
    {
        std::vector<int32_t> gaps;
        // Starting from 0 makes the first gap the wait from the call to the first emission, not a
        // distance between two emissions.
        int last = 0;
        for (int i = 1; i <= ticks; ++i) {
            const size_t before = unitSystem.spawns.size();
            run(1);
            // Compares list sizes per tick, so a fan of several units in one tick adds one gap,
            // not several.
            if (unitSystem.spawns.size() != before) {
                gaps.push_back(i - last);
                last = i;
            }
        }
        return gaps;
    }
    // Unit built by the latest emitter() call. Each call overwrites it, so a test with several
    // emitters must save the earlier unit first.
    kv::GameObject* owner = nullptr;
};

TEST_F(UnitEmitter, PeriodicEmissionsStopAfterMaxEmitsAndRestAtHalfTheCycle)
{
    startBattle();
    CompUnitEmitter* e = emitter(0, 1, 1, {{CompUnitEmitter::EMIT_INTERVAL, 60.0f}, {CompUnitEmitter::MAX_EMITS, 3.0f},
                                           {CompUnitEmitter::UNIT_INDEX, 2.0f}, {CompUnitEmitter::LAUNCH_SPEED, 5.0f}});
    // Emissions come at ticks 60, 120 and 180. The remaining 220 ticks leave room for three more,
    // so the list also proves that the emitter stopped.
    EXPECT_EQ(spawnGaps(400), (std::vector<int32_t>{60, 60, 60}));
    EXPECT_EQ(unitSystem.spawns[0].unitType, 2);
    // Half of the 60 tick interval: the counter stays at 30 after the last emission instead of
    // running on.
    EXPECT_EQ(e->emitCounter(), 30);
    EXPECT_EQ(e->liveWord(0) & CompUnitEmitter::FLAG_ENABLED, 0u);
    EXPECT_EQ(e->emitted(), 3.0f);
    // Each spawned unit leaves state flag 0x200 clear, gains mask bit 15 and the emitter's age.
    EXPECT_EQ(unitSystem.spawns[0].unit->flags & 0x200u, 0u);
    EXPECT_NE(static_cast<kv::CompPhysical*>(unitSystem.spawns[0].unit->physical)->live().flags & (1u << 15), 0u);

    kv::GameObject bare;
    CompUnitEmitter copy(&bare, false);
    // The record is 76 bytes, which is 19 words of four bytes. Adding or dropping a recorded word
    // changes this number.
    EXPECT_EQ(battletest::roundTripRecord(*e, copy), 76u);
}

TEST_F(UnitEmitter, SprayFiresEveryFourTicksAfterTheIntervalInRandomDirections)
{
    startBattle();
    CompUnitEmitter* e = emitter(0, 1, 2, {{CompUnitEmitter::EMIT_INTERVAL, 30.0f}, {CompUnitEmitter::UNIT_COUNT, 5.0f},
                                           {CompUnitEmitter::LAUNCH_SPEED, 5.0f}});
    // Emissions fall at ticks 30, 34, 38, 42 and 46. In mode 2 UNIT_COUNT is the number of single
    // shots in a row, whereas in mode 1 it is the number of units that leave together.
    EXPECT_EQ(spawnGaps(100), (std::vector<int32_t>{30, 4, 4, 4, 4}));
    EXPECT_EQ(e->liveWord(0) & CompUnitEmitter::FLAG_ENABLED, 0u);
    EXPECT_NE(unitSystem.spawns[0].vx, unitSystem.spawns[1].vx);
}

TEST_F(UnitEmitter, FansSpreadAroundTheAngleAndSideOneMirrors)
{
    for (int8_t side : {0, 1}) {
        startBattle();
        // Emptied so that the count of three and the indexes 0 to 2 below refer to this side's fan
        // alone.
        unitSystem.spawns.clear();
        emitter(side, 1, 1, {{CompUnitEmitter::EMIT_INTERVAL, 1.0f}, {CompUnitEmitter::UNIT_COUNT, 3.0f},
                             {CompUnitEmitter::LAUNCH_SPEED, 10.0f}, {CompUnitEmitter::MAX_EMITS, 1.0f}});
        // With an interval of 1 there is time for three fans, so finding exactly three units also
        // shows that MAX_EMITS held it to one.
        run(3);
        ASSERT_EQ(unitSystem.spawns.size(), 3u);
        const float mirror = side == 1 ? -1.0f : 1.0f;
        // Unit vectors at 45, 90 and 135 degrees: the middle unit goes straight up and its
        // neighbours lie 45 degrees to either side. At speed 10 the first one gets vx = 7.07 for
        // side 0 and -7.07 for side 1, while vy is the same for both.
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
    // The target is put at the height of the launch, so the shot lands when it falls back through
    // launchY.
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
            // The shot must already be falling. Without the velocity check, a shot still at launch
            // height on its first tick would count as landed.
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
    // At an interval of 5, sixty ticks have room for twelve emissions, so an empty list means the
    // missing target held them back.
    run(60);
    EXPECT_TRUE(unitSystem.spawns.empty());
    EXPECT_EQ(e->target(), nullptr);
}

TEST_F(UnitEmitter, TrackingEmittersHearOfTheirTargetLeaving)
{
    // The queue is handed over before the emitters are built so that they can register with it. It
    // is a local object, so the fixture's pointer to it is cleared before the test returns.
    kv::AttackQueue queue;
    unitSystem.trackers = &queue;
    startBattle();
    // The interval of 1000 keeps both emitters from firing during the two ticks played here.
    CompUnitEmitter* e = emitter(0, 1 | 2, 1, {{CompUnitEmitter::EMIT_INTERVAL, 1000.0f}}, -6.0f, 3.0f);
    emitter(0, 1, 1, {{CompUnitEmitter::EMIT_INTERVAL, 1000.0f}});  // not tracking: not registered
    ASSERT_EQ(queue.listeners().size(), 1u);
    // The queue stores UnitTracker pointers, so the emitter is converted to that base before the
    // addresses are compared.
    EXPECT_EQ(queue.listeners()[0], static_cast<kv::UnitTracker*>(e));
    const float launchY = bodyOf(owner)->GetPosition().y.toFloat();
    kv::GameObject* target = addUnit(LayeredResources::BOX, -1.0f, launchY, 1, 5, 0);
    finish(target);
    run(2);
    ASSERT_EQ(e->target(), target);
    // Reports the removal straight to the queue, so the target can only be dropped through the
    // listener call and not because the emitter failed to find it again.
    queue.onObjectRemoved(match, target);
    EXPECT_EQ(e->target(), nullptr);
    match.stop();
    // Stopping the match must take the emitter out of the queue, or the queue would keep a pointer
    // to an emitter of a finished battle.
    EXPECT_TRUE(queue.listeners().empty());
    unitSystem.trackers = nullptr;
}

TEST_F(UnitEmitter, RiseSpeedsAndFreshCollisionGroups)
{
    // Either a zero height or zero gravity gives speed 0, so callers need no check of their own
    // before asking.
    EXPECT_EQ(CompUnitEmitter::riseSpeed(0, -642908), 0);
    EXPECT_EQ(CompUnitEmitter::riseSpeed(8 * 65536, 0), 0);
    // This is sqrt(2 * g * h) in 16.16 fixed point: 642908 / 65536 is 9.81, and sqrt(2 * 9.81 * 8)
    // is about 12.53, inside the tolerance around 12.5.
    EXPECT_NEAR(CompUnitEmitter::riseSpeed(8 * 65536, -642908) / 65536.0f, 12.5f, 0.1f);
    startBattle();
    emitter(0, 0, 0, {});
    // Saved because the next emitter() call replaces owner.
    kv::GameObject* first = owner;
    emitter(0, 0, 0, {});
    const float a = static_cast<kv::CompPhysical*>(first->physical)->live().groupValue;
    const float b = static_cast<kv::CompPhysical*>(owner->physical)->live().groupValue;
    EXPECT_GT(a, 0.0f);
    // Groups are handed out in sequence, so two emitters built one after the other never share one
    // here.
    EXPECT_EQ(b, a + 1.0f);
    // A reset clears the physical group first, so the emitter draws the next one.
    owner->resetData(match.world);
    EXPECT_EQ(static_cast<kv::CompPhysical*>(owner->physical)->live().groupValue, b + 1.0f);
}

// What a spawned unit takes over: the display level of the emitter's unit
// type, the tracked target (only a homing that hears of targets leaving),
// the rest of a slippery spell longer than 5 ticks; the listener plays the
// emission's effect at each unit and one unit sound.
TEST_F(UnitEmitter, SpawnedUnitsTakeTheLevelTheTargetAndTheSlipperyRest)
{
    // The outfit hook captures this by reference, so changing it in the loop decides which homing
    // flags the next spawned unit gets.
    uint32_t homingFlags = 0;
    unitSystem.outfit = [&homingFlags](kv::Match& m, kv::GameObject* o) {
        auto* homing = kv::createComponent(m.world->registry(), o, kv::CompHomingLinear::TYPE, 0, true);
        homing->setSavedWord(0, homingFlags);
        o->addComponent(homing);
    };
    kv::AttackQueue queue;
    unitSystem.trackers = &queue;
    // The first round gives the spawned unit a tracking homing, the second one without the flag.
    // Only the first may receive the emitter's target.
    for (uint32_t flags : {kv::CompHomingLinear::FLAG_TRACKING, 0u}) {
        SCOPED_TRACE(flags);
        homingFlags = flags;
        startBattle();
        unitSystem.spawns.clear();
        listener.effects.clear();
        CompUnitEmitter* e = emitter(0, 1 | 2, 1, {{CompUnitEmitter::EMIT_INTERVAL, 2.0f}, {CompUnitEmitter::MAX_EMITS, 1.0f},
                                                   {CompUnitEmitter::UNIT_INDEX, 2.0f}, {CompUnitEmitter::EMIT_EFFECT, 7.0f}},
                                     -6.0f, 3.0f);
        owner->level = 3;
        const float launchY = bodyOf(owner)->GetPosition().y.toFloat();
        kv::GameObject* target = addUnit(LayeredResources::BOX, -1.0f, launchY, 1, 5, 0);
        finish(target);
        run(4);
        ASSERT_EQ(unitSystem.spawns.size(), 1u);
        kv::GameObject* unit = unitSystem.spawns[0].unit;
        // The level is looked up from the emitter unit's type 12, its level 3 and the spawned type
        // 2, rather than copied from owner->level.
        EXPECT_EQ(unitSystem.spawns[0].level, LogicStaticData::getUnitDisplayLevel(12, 3, 2));
        const auto* homing = static_cast<const kv::CompHomingLinear*>(unit->getComponent(kv::CompHomingLinear::TYPE));
        EXPECT_EQ(homing->target(), flags != 0 ? target : nullptr);
        // Checked in both rounds: in the second the emitter does have a target, so the homing's
        // null comes from its flag and not from a failed search.
        EXPECT_EQ(e->target(), target);
        EXPECT_EQ(listener.effects, (std::vector<std::pair<int, kv::GameObject*>>{{7, unit}}));
        // The last two values are the spawned type 2 and the emitter's unit type 12. Only the
        // newest entry is compared, as this list isn't cleared between the rounds.
        EXPECT_EQ(listener.unitSounds.back(), (std::vector<int>{0, 2, 12}));
        match.stop();
    }
    // The hook refers to the local homingFlags, and the slippery rounds below need units without a
    // homing, so it is removed here.
    unitSystem.outfit = nullptr;
    unitSystem.trackers = nullptr;

    struct Slippery {
        int32_t ticksLeft;
        bool passedOn;
    };
    // 6 is the shortest rest that is passed on and 5 the longest that is dropped, which pins both
    // sides of the limit.
    for (const Slippery& c : {Slippery{100, true}, Slippery{6, true}, Slippery{5, false}}) {
        SCOPED_TRACE(c.ticksLeft);
        startBattle();
        unitSystem.spawns.clear();
        CompUnitEmitter* e = emitter(0, 1, 1, {{CompUnitEmitter::LAUNCH_SPEED, 3.0f}, {CompUnitEmitter::UNIT_INDEX, 4.0f}});
        owner->unitType = -1;  // not a unit: its own level goes on
        owner->level = 2;
        owner->flags |= kv::GameObject::FLAG_SLIPPERY;
        // The flag marks the unit as slippery while the timed effect holds the ticks that remain.
        // The test sets both, and both are checked on the spawned unit.
        match.world->addTimedEffect(owner, false, c.ticksLeft);
        // Fires directly without running a tick, so no time passes and the spawned unit must get
        // exactly the rest given above.
        ASSERT_TRUE(e->fire(match));
        kv::GameObject* unit = unitSystem.spawns.at(0).unit;
        EXPECT_EQ(unitSystem.spawns[0].level, 2);
        EXPECT_EQ((unit->flags & kv::GameObject::FLAG_SLIPPERY) != 0, c.passedOn);
        EXPECT_EQ(match.world->getSlipperyTicksLeft(unit), c.passedOn ? c.ticksLeft : 0);
        match.stop();
    }
}

// A bow (side -6) whose half's leader was just hit fires every other tick
// of its interval, its angle alternating -0.4 and 0.4; the other half's bow
// keeps its pace.
TEST_F(UnitEmitter, ABowWhoseLeaderWasHitFiresTwiceAsFastAlternatingItsAngle)
{
    startBattle();
    run(120);  // a leader takes a hit at most every 120 ticks
    kv::GameObject* leader = match.teams[0].leaders.leader;
    ASSERT_NE(leader, nullptr);
    auto* state = static_cast<kv::CompLeader*>(leader->getComponent(kv::CompLeader::TYPE));
    ASSERT_NE(state, nullptr);
    // Both bows get the same words, so any difference in pace can only come from the leader's
    // state.
    const std::initializer_list<std::pair<int, float>> words = {{CompUnitEmitter::EMIT_INTERVAL, 20.0f},
                                                                {CompUnitEmitter::LAUNCH_SPEED, 5.0f},
                                                                {CompUnitEmitter::SPREAD_ANGLE, 0.0f}};
    emitter(-6, 1, 1, words, -3.0f);
    emitter(-6, 1, 1, words, 3.0f);
    state->setState(&match, kv::CompLeader::HIT);
    // Eighty ticks hold 80 / 10 = 8 shots of the quickened bow and 80 / 20 = 4 of the other.
    run(80);
    std::vector<int32_t> left;
    std::vector<int32_t> right;
    std::vector<int> leftDirection;
    for (const auto& spawn : unitSystem.spawns) {
        // The bows stand at x = -3 and x = 3, so the sign of the spawn position tells whose shot
        // it is.
        if (spawn.x < 0) {
            left.push_back(spawn.tick);
            leftDirection.push_back(spawn.vx < 0 ? -1 : 1);
            // Measures the angle from straight down, which is why vy is negated. The absolute
            // value of vx makes both directions give 0.4, and the sign is checked separately
            // through leftDirection.
            EXPECT_NEAR(std::atan2(std::fabs(static_cast<double>(spawn.vx)), -static_cast<double>(spawn.vy)), 0.4, 0.01);
            // The shots carry side 0 although the bow itself was placed with side -6.
            EXPECT_EQ(spawn.side, 0);
        } else {
            right.push_back(spawn.tick);
        }
    }
    ASSERT_EQ(left.size(), 8u);
    ASSERT_EQ(right.size(), 4u);
    for (size_t i = 1; i < left.size(); ++i) {
        EXPECT_EQ(left[i] - left[i - 1], 10);
    }
    EXPECT_EQ(right[1] - right[0], 20);
    EXPECT_EQ(leftDirection, (std::vector<int>{-1, 1, -1, 1, -1, 1, -1, 1}));
}

// With flag bit 8 the recoil goes to the unit animation (drawn as kind 12
// kicks), not to the body.
TEST_F(UnitEmitter, RecoilGoesToTheAnimationWithFlagEight)
{
    for (uint32_t toAnimation : {0u, CompUnitEmitter::FLAG_RECOIL_TO_ANIMATION}) {
        SCOPED_TRACE(toAnimation);
        startBattle();
        unitSystem.spawns.clear();
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        // Built by hand because the unit also needs an animation component before finish() is
        // called, and emitter() finishes the unit itself.
        owner = addUnit(LayeredResources::BOX, 0.0f, groundY + 6.0f, 0, 12, 2);
        // Without gravity, the recoil is what can give the body a vertical speed. Otherwise
        // falling would make `kicked` true in both rounds.
        static_cast<kv::CompPhysical*>(owner->physical)->saved().gravityScale = 0.0f;
        auto* e = addBehaviour<CompUnitEmitter>(owner, 14, 1 | toAnimation,
                                                {{CompUnitEmitter::EMIT_INTERVAL, 1.0f}, {CompUnitEmitter::MAX_EMITS, 1.0f},
                                                 {CompUnitEmitter::LAUNCH_SPEED, 5.0f},
                                                 {CompUnitEmitter::RECOIL_IMPULSE, 1.5f}});
        e->setSavedWord(CompUnitEmitter::EMIT_MODE, 1);
        auto* animation = addBehaviour<kv::CompUnitAnimation>(owner, 27, 0);
        animation->setSavedWord(1, 12);
        finish(owner);
        run(3);
        ASSERT_EQ(unitSystem.spawns.size(), 1u);
        const bool kicked = bodyOf(owner)->GetLinearVelocity().y.raw() != 0;
        EXPECT_EQ(kicked, toAnimation == 0);
        // The animation receives the RECOIL_IMPULSE value itself, 1.5, and stays at 0 when the
        // body takes the recoil.
        EXPECT_EQ(animation->pose().poseTriple[0], toAnimation != 0 ? 1.5f : 0.0f);
        match.stop();
    }
}

// A tracking, leading ballistic cannon against a walking target, a recoiling
// fan and a spray, 300 ticks: every unit body at every tick.
TEST_F(UnitEmitter, MicroBattleDigest)
{
    // Plays the whole battle and returns its hash. It clears the spawn list and stops the match
    // itself, so a second call starts from the same state as the first.
    auto play = [this]() {
        startBattle(5);
        unitSystem.spawns.clear();
        emitter(0, 1 | 2 | 0x10 | 0x80 | 0x200, 1, {{CompUnitEmitter::EMIT_INTERVAL, 45.0f},
                                                    {CompUnitEmitter::UNIT_INDEX, 3.0f}}, -7.0f, 2.0f);
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        kv::GameObject* walker = addUnit(LayeredResources::BOX, 1.0f, groundY + 3.0f, 1, 5, 1);
        finish(walker);
        // -20000 / 65536 is about -0.31 m/s, so the target walks left towards the cannon at x =
        // -7.
        bodyOf(walker)->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(-20000), b2Fixed()));
        emitter(1, 1 | 0x400, 1, {{CompUnitEmitter::EMIT_INTERVAL, 70.0f}, {CompUnitEmitter::UNIT_COUNT, 4.0f},
                                  {CompUnitEmitter::LAUNCH_SPEED, 6.0f}, {CompUnitEmitter::RECOIL_IMPULSE, 0.5f}},
                6.0f, 4.0f);
        // Box2D applies impulses to dynamic bodies only, so the recoil would leave no trace in the
        // hash without this change.
        bodyOf(owner)->SetType(b2_dynamicBody);
        emitter(-1, 1, 2, {{CompUnitEmitter::EMIT_INTERVAL, 20.0f}, {CompUnitEmitter::UNIT_COUNT, 6.0f},
                           {CompUnitEmitter::LAUNCH_SPEED, 4.0f}}, 0.0f, 8.0f);
        Fnv1a<uint64_t> h;
        for (int tick = 0; tick < 300; ++tick) {
            run(1);
            foldUnits(h);
        }
        // The fan fires at ticks 70, 140, 210 and 280, giving 4 * 4 = 16 units, and the spray adds
        // 6. That makes 22, so reaching 24 takes at least two shots from the cannon, which means
        // it found its target.
        EXPECT_GE(unitSystem.spawns.size(), 24u);
        h.addInt32(static_cast<int32_t>(unitSystem.spawns.size()));
        const uint64_t digest = h.value();
        match.stop();
        return digest;
    };
    const uint64_t first = play();
    // Two plays in one process must agree, which catches state leaking from one battle into the
    // next. The fixed number below also catches changes between builds, and any intended change to
    // the simulation has to update it.
    EXPECT_EQ(play(), first);
    EXPECT_EQ(first, 17846025893067541503ull);
}

// What spawned units take over, in play: a straight tracking gun whose
// shots home on its walking target, a bow (side -6) quickened by its hit
// leader, and a slippery spawner whose units fall with its spell; 240
// ticks, every unit body at every tick.
TEST_F(UnitEmitter, HandOverMicroBattleDigest)
{
    kv::AttackQueue queue;
    auto play = [this, &queue]() {
        // Set inside the lambda because each play clears the hook and the queue pointer at its
        // end.
        unitSystem.trackers = &queue;
        unitSystem.outfit = [](kv::Match& m, kv::GameObject* o) {
            auto* homing = kv::createComponent(m.world->registry(), o, kv::CompHomingLinear::TYPE, 0, true);
            homing->setSavedWord(0, kv::CompHomingLinear::FLAG_ENABLED | kv::CompHomingLinear::FLAG_TRACKING);
            o->addComponent(homing);
        };
        startBattle(9);
        // Gives the leader the 120 ticks it needs before it can take a hit. The spawn list is
        // cleared afterwards, so the count covers only the battle that follows.
        run(120);
        unitSystem.spawns.clear();
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        emitter(0, 1 | 2, 1, {{CompUnitEmitter::EMIT_INTERVAL, 30.0f}, {CompUnitEmitter::LAUNCH_SPEED, 3.0f},
                              {CompUnitEmitter::UNIT_INDEX, 2.0f}},
                -7.0f, 2.0f);
        kv::GameObject* walker = addUnit(LayeredResources::BOX, 1.0f, groundY + 4.0f, 1, 5, 1);
        finish(walker);
        bodyOf(walker)->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(-30000), b2Fixed()));
        emitter(-6, 1, 1, {{CompUnitEmitter::EMIT_INTERVAL, 24.0f}, {CompUnitEmitter::LAUNCH_SPEED, 6.0f},
                           {CompUnitEmitter::SPREAD_ANGLE, 0.0f}}, -3.0f, 9.0f);
        // Mode 0 without an interval: this emitter is fired by hand in the loop.
        CompUnitEmitter* spawner = emitter(0, 1, 0, {{CompUnitEmitter::LAUNCH_SPEED, 4.0f}}, 3.0f, 5.0f);
        kv::GameObject* spawnerOwner = owner;
        static_cast<kv::CompLeader*>(match.teams[0].leaders.leader->getComponent(kv::CompLeader::TYPE))
            ->setState(&match, kv::CompLeader::HIT);
        Fnv1a<uint64_t> h;
        for (int tick = 0; tick < 240; ++tick) {
            // The spell starts at tick 40 and lasts 90 ticks. The manual shots at ticks 45 and 95
            // fall inside it, those at 145 and 195 after it, so the hash covers units with and
            // without the handed over rest.
            if (tick == 40) {
                spawnerOwner->flags |= kv::GameObject::FLAG_SLIPPERY;
                match.world->addTimedEffect(spawnerOwner, false, 90);
            }
            if (tick % 50 == 45) {
                spawner->fire(match);
            }
            run(1);
            foldUnits(h);
        }
        // The gun has room for 240 / 30 = 8 shots and the spawner is fired four times, so at least
        // eight more have to come from the bow.
        EXPECT_GE(unitSystem.spawns.size(), 20u);
        h.addInt32(static_cast<int32_t>(unitSystem.spawns.size()));
        const uint64_t digest = h.value();
        match.stop();
        unitSystem.outfit = nullptr;
        unitSystem.trackers = nullptr;
        return digest;
    };
    const uint64_t first = play();
    EXPECT_EQ(play(), first);
    EXPECT_EQ(first, 12157999459675567976ull);
}

} // namespace
