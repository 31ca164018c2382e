#include "battle/components/types/CompAngularVelocity.h"
#include "battle/components/types/CompHomingLinear.h"
#include "battle/components/types/CompMinion.h"
#include "battle/components/types/CompScaler.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/common/FixedConvert.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;
using kv::CompHomingLinear;
using kv::CompScaler;

TEST(Scaler, GrowEaseOvershootsAndEndsAtOne)
{
    EXPECT_EQ(CompScaler::growEase(0), 0);
    EXPECT_EQ(CompScaler::growEase(26210), 67434);
    EXPECT_EQ(CompScaler::growEase(39315), 72047);
    EXPECT_EQ(CompScaler::growEase(65525), 65536);
    // The shrink runs from the target (1.0) back to the start (0).
    EXPECT_EQ(CompScaler::shrinkEase(65536, 65536, 3 * 65536), 3 * 65536);
    EXPECT_EQ(CompScaler::shrinkEase(0x8000, 65536, 3 * 65536), 2 * 65536);
    EXPECT_EQ(CompScaler::shrinkEase(0, 65536, 3 * 65536), 65536);
}

// A touch starts the cycle: 26 growing ticks at the default rate end at
// the target size, then it holds, shrinks back and damages itself; a touch
// while growing only refreshes the countdown.
TEST(Scaler, TouchCycleGrowsHoldsShrinks)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("circle", 0, 5.0f, 2)
                                    .with(CompScaler::TYPE, CompScaler::FLAG_ENABLED | CompScaler::FLAG_ANY_TOUCH)
                                    .unit(3),
                                MicroObject("box", 1.2f, 5.0f, 2).side(1)});
    objects[0]->health = 1000;
    auto* scaler = MicroBattle::comp<CompScaler>(objects[0]);
    const kv::ContactEvent touch = MicroBattle::contact(kv::ContactEvent::BEGIN, objects[0], nullptr);
    scaler->onContact(&battle.match, nullptr, touch);
    EXPECT_EQ(scaler->state().state, CompScaler::GROWING);
    EXPECT_EQ(battle.sounds.of(battletest::RecordingBattleSounds::ATTACH), std::vector<int>({3}));
    b2Body* near = MicroBattle::bodyOf(objects[1]);
    int growing = 0;
    while (scaler->state().state == CompScaler::GROWING && growing < 100) {
        scaler->tick(&battle.match);
        ++growing;
        if (growing == 5) {
            scaler->onContact(&battle.match, nullptr, touch);
            EXPECT_EQ(battle.sounds.of(battletest::RecordingBattleSounds::ATTACH).size(), 1u);
        }
    }
    EXPECT_EQ(growing, 26);
    EXPECT_EQ(scaler->state().state, CompScaler::HOLDING);
    EXPECT_EQ(objects[0]->fixedScale.raw(), 65536 + kv::fixed(2.3f));
    EXPECT_GT(near->GetLinearVelocity().x.raw(), 0);  // shoved away
    int holding = 0;
    while (scaler->state().state == CompScaler::HOLDING && holding < 100) {
        scaler->tick(&battle.match);
        ++holding;
    }
    EXPECT_EQ(holding, 51);  // 0.02 is 1310 a tick
    EXPECT_EQ(battle.sounds.of(battletest::RecordingBattleSounds::CONTACT), std::vector<int>({3}));
    while (scaler->state().state == CompScaler::SHRINKING) {
        scaler->tick(&battle.match);
    }
    EXPECT_EQ(scaler->state().state, CompScaler::IDLE);
    EXPECT_EQ(objects[0]->fixedScale.raw(), 65536);
}

// Inactive, it only sets the unit animation's mood; stepped, a unit at 24 %
// health or less shows mood 1.0 and grows every 121 ticks after the 61st.
TEST(Scaler, InactiveMoodAndSteppedGrowth)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("circle", 0, 5.0f, 2)
                                    .with(kv::CompUnitAnimation::TYPE, 1)
                                    .with(kv::CompAngularVelocity::TYPE, 0)
                                    .with(CompHomingLinear::TYPE, 0)
                                    .with(CompScaler::TYPE, 1, {}, {{CompScaler::SCALE_MODE, 1}})
                                    .unit(4)});
    auto* scaler = MicroBattle::comp<CompScaler>(objects[0]);
    auto* anim = MicroBattle::comp<kv::CompUnitAnimation>(objects[0]);
    objects[0]->flags |= 0x800;
    scaler->tick(&battle.match);
    EXPECT_EQ(anim->runtime().mood, -3.0f);
    EXPECT_EQ(scaler->state().tickCount, 60);
    objects[0]->flags &= ~0x800u;
    const int32_t stat = kv::BattleConfig::getUnitLevelStats(4, 0).m_health;
    objects[0]->health = stat / 5;
    scaler->tick(&battle.match);
    EXPECT_EQ(anim->runtime().mood, 1.0f);
    int steps = 0;
    int firstStep = -1;
    for (int t = 2; t <= 61 + 121 * 4; ++t) {
        const int32_t level = scaler->state().growLevel;
        scaler->tick(&battle.match);
        if (scaler->state().growLevel != level) {
            ++steps;
            if (firstStep < 0) {
                firstStep = t;
            }
        }
    }
    EXPECT_EQ(firstStep, 61);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(scaler->state().growLevel, 65536);
    EXPECT_NE(MicroBattle::comp<CompHomingLinear>(objects[0])->liveWord(0) & 1u, 0u);
    EXPECT_EQ(MicroBattle::bodyOf(objects[0])->GetGravityScale().raw(), 0);
}

// The wander point is drawn at ages 0, 360, 720 and at every impact, from
// the match's generator: x in [-7, 7), y in (-7.5, -3.5].
TEST(Homing, WanderPointChangesOnSchedule)
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("box", 0, 5.0f, 2).with(CompHomingLinear::TYPE, CompHomingLinear::FLAG_ENABLED | CompHomingLinear::FLAG_WANDER)});
    auto* homing = MicroBattle::comp<CompHomingLinear>(objects[0]);
    std::vector<int> changes;
    int32_t last[2] = {0, 0};
    for (int age = 0; age <= 800; ++age) {
        objects[0]->age = age;
        if (age == 500) {
            homing->onContact(&battle.match, nullptr, MicroBattle::contact(kv::ContactEvent::BEGIN, objects[0], nullptr));
        }
        homing->tick(&battle.match);
        if (homing->wanderX() != last[0] || homing->wanderY() != last[1]) {
            changes.push_back(age);
            last[0] = homing->wanderX();
            last[1] = homing->wanderY();
            EXPECT_GE(last[0], -0x70000);
            EXPECT_LT(last[0], 0x70000);
            EXPECT_GT(last[1], -0x78000);
            EXPECT_LE(last[1], -0x38000);
        }
    }
    EXPECT_EQ(changes, std::vector<int>({0, 360, 500, 720}));
}

// Tracking keeps the speed: three quarters of the full-speed direction to
// the target plus a quarter of the old velocity; a target without a body
// is dropped.
TEST(Homing, TrackingBendsVelocity)
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("box", 0, 5.0f, 2).with(CompHomingLinear::TYPE, CompHomingLinear::FLAG_ENABLED | CompHomingLinear::FLAG_TRACKING),
         MicroObject("box", 0, 9.0f, 0).side(1), MicroObject("none", 3.0f, 9.0f, 0).side(1)});
    auto* homing = MicroBattle::comp<CompHomingLinear>(objects[0]);
    b2Body* body = MicroBattle::bodyOf(objects[0]);
    body->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(4), b2Fixed()));
    homing->setTarget(objects[1]);
    homing->tick(&battle.match);
    EXPECT_EQ(body->GetLinearVelocity().x.raw(), 0x10000);
    EXPECT_EQ(body->GetLinearVelocity().y.raw(), 0x30000);
    // A tracker of the attack queue: another unit's removal keeps the
    // target, the target's removal drops it.
    battle.match.world->removeObject(battle.match.units->units(), objects[2]);
    EXPECT_EQ(homing->target(), objects[1]);
    battle.match.world->removeObject(battle.match.units->units(), objects[1]);
    EXPECT_EQ(homing->target(), nullptr);
    ASSERT_EQ(battle.ticker.queue.attacks().size(), 0u);
    // Detached, it is no tracker any more.
    homing->setTarget(objects[0]);
    objects[0]->detachFromMatch(&battle.match);
    EXPECT_EQ(homing->target(), nullptr);
}

// Without enemies and without flag 0x8 a homing unit aims at the lane
// nearest its height on the attack line; a unit hit within its HitInterval
// (flag 0x100) homes there at 4.0 even with an enemy near.
TEST(Homing, LaneAimAndBoostAfterHit)
{
    for (bool hit : {false, true}) {
        MicroBattle battle;
        battle.match.lanes[0].height = b2Fixed::fromInt(2).raw();
        battle.match.lanes[1].height = b2Fixed::fromInt(5).raw();
        battle.match.lanes[2].height = b2Fixed::fromInt(8).raw();
        battle.match.towerExtentX = b2Fixed::fromInt(10).raw();
        std::vector<MicroObject> level = {
            MicroObject("box", 0, 4.0f, 2).with(CompHomingLinear::TYPE, CompHomingLinear::FLAG_ENABLED | CompHomingLinear::FLAG_BOOST).side(0).unit(1)};
        if (hit) {
            level.push_back(MicroObject("box", -3.0f, 4.0f, 0).side(1).unit(2));
        }
        auto objects = battle.load(level);
        objects[0]->ticksSinceHit = hit ? 10 : 1000;
        b2Body* body = MicroBattle::bodyOf(objects[0]);
        body->m_force = b2Vec2();
        MicroBattle::comp<CompHomingLinear>(objects[0])->tick(&battle.match);
        // Towards (10, 5) from (0, 4): mostly +x, a little +y.
        EXPECT_GT(body->m_force.x.raw(), 0);
        EXPECT_GT(body->m_force.y.raw(), 0);
        EXPECT_LT(body->m_force.y.raw(), body->m_force.x.raw());
        const float speed = MicroBattle::comp<CompHomingLinear>(objects[0])->liveFloat(CompHomingLinear::HOMING_SPEED);
        EXPECT_EQ(speed, 4.0f);
    }
}

// A minion of side 0 walking at exactly 4.0 gets no push; at 3.99998 it
// gets 2.0 (side 1 mirrored).
TEST(Minion, WalkPushBelowSpeed)
{
    struct Case {
        int8_t side;
        int32_t vx;
        int32_t force;
    };
    for (const Case& c : {Case{0, 0x40000, 0}, Case{0, 0x3FFFF, 0x20000}, Case{1, -0x40000, 0},
                          Case{1, -0x3FFFF, -0x20000}}) {
        MicroBattle battle;
        auto objects = battle.load({MicroObject("box", 0, 5.0f, 2).with(kv::CompMinion::TYPE, 1).side(c.side)});
        b2Body* body = MicroBattle::bodyOf(objects[0]);
        body->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(c.vx), b2Fixed()));
        body->m_force = b2Vec2();
        MicroBattle::comp<kv::CompMinion>(objects[0])->tick(&battle.match);
        EXPECT_EQ(body->m_force.x.raw(), c.force) << int(c.side) << " " << c.vx;
    }
}

} // namespace
