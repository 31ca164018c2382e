/*
 * Steps trail, simple and unit animation components one tick at a time in a small battle and
 * compares their state with worked-out numbers. Tests tick a component directly and set clocks or
 * positions by hand, so nothing else advances between two checks. The components meet through
 * shared state: a swinging trail reads the action clock and hold flag of the unit animation on the
 * same object, and the simple animation's matrix goes into the owner's render matrix.
 */
#include "battle/components/UnitAnimTable.h"
#include "battle/components/types/CompAnimSimple.h"
#include "battle/components/types/CompTrail.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;
using kv::CompTrail;

// Points live 40 ticks at the default fade; a move of 0.33 or less adds
// none; a 17th point pushes out the oldest.
TEST(Trail, PointLifetimeSpacingAndLimit)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 0).with(CompTrail::TYPE, CompTrail::FLAG_ENABLED)});
    auto* trail = MicroBattle::comp<CompTrail>(objects[0]);
    kv::GameObject* o = objects[0];
    trail->tick(&battle.match);
    ASSERT_EQ(trail->points().size(), 1u);
    EXPECT_EQ(trail->points()[0].alpha, 1.0f);
    o->transform.position[0] += 0.33f;
    trail->tick(&battle.match);
    ASSERT_EQ(trail->points().size(), 1u);
    // Starts at 1 because the tick above already faded the point once; the limit of 100 ends the
    // loop if the point never goes.
    int fades = 1;
    while (!trail->points().empty() && fades < 100) {
        trail->tick(&battle.match);
        ++fades;
    }
    EXPECT_EQ(fades, 40);  // gone on the 40th fade

    // Steps of 1 are over 0.33, so each tick adds a point. The run lasts 17 ticks, short of the
    // 40-tick life, so x = 1 goes because of the limit and not of age.
    for (int i = 1; i <= 17; ++i) {
        o->transform.position[0] = static_cast<float>(i);
        trail->tick(&battle.match);
        ASSERT_LE(trail->points().size(), CompTrail::MAX_POINTS);
    }
    EXPECT_EQ(trail->points().size(), 16u);
    EXPECT_EQ(trail->points().front().position[0], 17.0f);
    EXPECT_EQ(trail->points().back().position[0], 2.0f);
    // New points go in at the front, and the direction runs from the newest back to the one before
    // it: 16 - 17 = -1.
    EXPECT_NEAR(trail->points().front().direction[0], -1.0f, 1e-6f);
    EXPECT_NEAR(trail->points().front().length, 0.15f, 1e-6f);
}

// Swing mode follows the unit animation's clock and needs it.
TEST(Trail, SwingNeedsUnitAnimation)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 0).with(CompTrail::TYPE, CompTrail::FLAG_ENABLED | CompTrail::FLAG_SWING),
                                MicroObject("box", 0, 5.0f, 0)
                                    .with(kv::CompUnitAnimation::TYPE, 1)
                                    .with(CompTrail::TYPE, CompTrail::FLAG_ENABLED | CompTrail::FLAG_SWING)});
    MicroBattle::comp<CompTrail>(objects[0])->tick(&battle.match);
    ASSERT_EQ(battle.listener.missing.size(), 1u);
    EXPECT_EQ(battle.listener.missing[0].companion, kv::CompUnitAnimation::TYPE);
    auto* anim = MicroBattle::comp<kv::CompUnitAnimation>(objects[1]);
    auto* trail = MicroBattle::comp<CompTrail>(objects[1]);
    anim->runtime().actionClock = 0.55f;  // g = 0: straight up 2.3
    trail->tick(&battle.match);
    ASSERT_EQ(trail->points().size(), 1u);
    // The object stands at y = 5, and 5 + 2.3 = 7.3.
    EXPECT_NEAR(trail->points()[0].position[1], 7.3f, 1e-5f);
    anim->runtime().holding = 1;  // g = -1.55: the oldest goes
    trail->tick(&battle.match);
    EXPECT_TRUE(trail->points().empty());
}

// Spin about z turns the matrix by t × RateC; pulse scales y by
// (cos(t × RateC) + 1) / 2; both mark the owner's matrix dirty, and the
// object multiplies the matrix into its render matrix.
TEST(AnimSimple, SpinPulseAndRenderMatrix)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 0)
                                    .with(kv::CompAnimSimple::TYPE, kv::CompAnimSimple::FLAG_SPIN_Z,
                                          {{kv::CompAnimSimple::ANIM_SPEED, 60.0f}, {kv::CompAnimSimple::RATE_C, 0.5f}}),
                                MicroObject("box", 0, 5.0f, 0)
                                    .with(kv::CompAnimSimple::TYPE, kv::CompAnimSimple::FLAG_PULSE,
                                          {{kv::CompAnimSimple::ANIM_SPEED, 60.0f}, {kv::CompAnimSimple::RATE_C, 2.0f}})});
    auto* spin = MicroBattle::comp<kv::CompAnimSimple>(objects[0]);
    // Cleared so that the dirty bit checked below can come from nothing but the tick.
    objects[0]->flags = 0;
    spin->tick(&battle.match);  // t = 1.0: 0.5 rad
    EXPECT_NE(objects[0]->flags & kv::GameObject::FLAG_MATRIX_DIRTY, 0u);
    EXPECT_NEAR(spin->matrix()[0], std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(spin->matrix()[1], std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(spin->matrix()[4], -std::sin(0.5f), 1e-6f);
    const float p[3] = {1.0f, 2.0f, 0.0f};
    const float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float sc[3] = {2.0f, 2.0f, 2.0f};
    // The previous scale equals the one passed in, so a blend of the two would be 2 as well.
    objects[0]->previousTransform.scale[0] = objects[0]->previousTransform.scale[1] = 2.0f;
    objects[0]->previousTransform.scale[2] = 2.0f;
    objects[0]->computeRenderMatrix(p, q, sc, 1.0f);
    EXPECT_NEAR(objects[0]->renderMatrix[0], 2.0f * std::cos(0.5f), 1e-5f);
    // The spin acts about the object's own origin, so the translation 1, 2 comes through neither
    // turned nor scaled.
    EXPECT_NEAR(objects[0]->renderMatrix[12], 1.0f, 1e-6f);
    EXPECT_NEAR(objects[0]->renderMatrix[13], 2.0f, 1e-6f);

    auto* pulse = MicroBattle::comp<kv::CompAnimSimple>(objects[1]);
    pulse->tick(&battle.match);  // t × RateC = 2.0
    // (cos 2 + 1) / 2 is about 0.292; the formula stays between 0 and 1, so a pulse shrinks the y
    // axis and never flips it.
    EXPECT_NEAR(pulse->matrix()[5], (std::cos(2.0f) + 1.0f) / 2.0f, 1e-6f);
    EXPECT_EQ(pulse->matrix()[0], 1.0f);
}

// Variant 100 on a set of 5 actions plays the last; nothing starts while
// an action plays; stopping mid-action holds; a restored animation starts
// idle at rest.
TEST(UnitAnimation, ActionsAndRestore)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 0).with(kv::CompUnitAnimation::TYPE, 1, {}, {{2, 3}})});
    // The indices below depend on this size: 100 is cut down to the last index, 5 - 1 = 4.
    ASSERT_EQ(kv::UnitAnimTable::current().entry(3).actions.size(), 5u);
    auto* anim = MicroBattle::comp<kv::CompUnitAnimation>(objects[0]);
    anim->playAction(100);
    EXPECT_EQ(anim->runtime().action, 4);
    EXPECT_EQ(anim->runtime().playing, 1);
    anim->playAction(1);
    EXPECT_EQ(anim->runtime().action, 4);
    anim->runtime().actionClock = 0.2f;
    anim->stopAction();
    EXPECT_EQ(anim->runtime().holding, 1);
    EXPECT_EQ(anim->runtime().holdStart, 0.2f);
    // A held action does not block a new one; starting it also ends the hold.
    anim->playAction(2);
    EXPECT_EQ(anim->runtime().action, 2);
    EXPECT_EQ(anim->runtime().holding, 0);

    auto* copy = static_cast<kv::CompUnitAnimation*>(
        kv::createComponent(battle.match.world->registry(), objects[0], kv::CompUnitAnimation::TYPE, 0, false));
    std::vector<uint8_t> bytes(68);
    b2StateStream out(bytes.data(), 68);
    // Action 2 has just been started when the state is written, so playing 0 and keyframe -1 in
    // the copy show that a restore resets the run but keeps the saved words.
    anim->writeState(out);
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    copy->readState(in);
    EXPECT_EQ(copy->runtime().playing, 0);
    EXPECT_EQ(copy->runtime().keyframe, -1);
    EXPECT_EQ(copy->savedWord(2), 3u);
    // Made by the test and not by the battle's loading, so the test destroys it while the world
    // still exists.
    kv::destroyComponent(battle.match.world->registry(), battle.match.world, copy);
}

} // namespace
