#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/UnitAnimTable.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/poses/UnitPose.h"
#include "foundation/util/VisualRandom.h"
#include "physics/dynamics/b2Body.h"
#include "support/BattleWorldFixture.h"
#include "support/QuaternionExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using battletest::BattleWorld;
using battletest::expectQuat;
using kv::CompUnitAnimation;

constexpr float kQuarterTurn = 1.5707964f;

// One set (return time 0.1 s) with one action of two keyframes, installed
// for the test's lifetime.
struct KeyframeTable {
    KeyframeTable()
    {
        kv::UnitAnimTable::Entry entry;
        entry.returnTime = 0.1f;
        std::vector<kv::UnitAnimTable::Key> keys(2);
        keys[0].time = 0.1f;
        keys[0].position[0] = 1.0f;
        keys[0].position[1] = 2.0f;
        kv::poseAxisTurn(2, kQuarterTurn, keys[0].rotation);
        keys[0].scalar = 4.0f;
        keys[1].time = 0.2f;
        keys[1].position[0] = 3.0f;
        keys[1].position[1] = -2.0f;
        keys[1].pair2[1] = 8.0f;
        entry.actions.push_back(keys);
        table.entries.push_back(entry);
        kv::UnitAnimTable::install(&table);
    }
    ~KeyframeTable() { kv::UnitAnimTable::install(nullptr); }
    kv::UnitAnimTable table;
};

struct KeyframedUnit {
    explicit KeyframedUnit(BattleWorld& scene, int kind = 0, uint32_t flags = 0)
    {
        unit = scene.addBody(BattleWorld::BOX, 0.0f, 5.0f, 2, 0);
        animation = static_cast<CompUnitAnimation*>(kv::createComponent(scene.world.registry(), unit, 27, 0, true));
        animation->setSavedWord(0, flags);
        animation->setSavedWord(1, static_cast<uint32_t>(kind));
        unit->addComponent(animation);
        animation->createPhysics(&scene.world);
        animation->resetData(&scene.world);
    }
    // `frames` drawn frames over a rest pose at zero (as a routine would
    // compute it each frame); the last phase.
    int sample(int frames, float position[2])
    {
        int phase = CompUnitAnimation::SAMPLE_IDLE;
        for (int i = 0; i < frames; ++i) {
            position[0] = position[1] = 0.0f;
            kv::UnitPose& pose = animation->pose();
            const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            std::copy(identity, identity + 4, pose.limbTurnA);
            std::copy(identity, identity + 4, pose.limbTurnB);
            std::fill(pose.limbValues, pose.limbValues + 6, 0.0f);
            phase = animation->samplePose(position);
        }
        return phase;
    }
    kv::GameObject* unit;
    CompUnitAnimation* animation;
};

// Eased into the first keyframe, linear between keyframes, eased back to
// rest over the set's return time, then idle with the clock and keyframe
// reset; rotations blend along the arc.
TEST(UnitAnimationKeyframes, AnActionBlendsInBetweenAndBackToRest)
{
    KeyframeTable table;
    BattleWorld scene;
    KeyframedUnit u(scene);
    float position[2];
    EXPECT_EQ(u.sample(1, position), CompUnitAnimation::SAMPLE_IDLE);
    u.animation->playAction(0);

    struct Step {
        int frames;  // frames since the previous step
        int phase;
        float x, y;
        float turn;    // limb A's angle about z
        float scalar;  // limb A's scalar
    };
    const float into = 1.0f - 0.25f;  // ease-out at half of keyframe 0's time
    const Step steps[] = {
        {3, CompUnitAnimation::SAMPLE_INTO_FIRST, into * 1.0f, into * 2.0f, into * kQuarterTurn, into * 4.0f},
        {6, CompUnitAnimation::SAMPLE_BETWEEN, 2.0f, 0.0f, 0.5f * kQuarterTurn, 2.0f},  // clock 0.15
        {6, CompUnitAnimation::SAMPLE_RETURN, 0.25f * 3.0f, 0.25f * -2.0f, 0.0f, 0.0f},  // half the return
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.phase);
        EXPECT_EQ(u.sample(s.frames, position), s.phase);
        EXPECT_NEAR(position[0], s.x, 2e-5f);
        EXPECT_NEAR(position[1], s.y, 2e-5f);
        const kv::UnitPose& pose = u.animation->pose();
        expectQuat(pose.limbTurnA, 0.0f, 0.0f, std::sin(s.turn / 2.0f), std::cos(s.turn / 2.0f));
        EXPECT_NEAR(pose.limbValues[2], s.scalar, 2e-5f);
    }
    EXPECT_NEAR(u.animation->pose().limbValues[4], 0.25f * 8.0f, 2e-5f);
    EXPECT_EQ(u.animation->runtime().keyframe, 1);

    // The return ends 0.1 s after the last keyframe, at frame 18 (or 19 by float drift).
    int frames = 15;
    while (u.animation->keyframesActive() && frames < 30) {
        u.sample(1, position);
        ++frames;
    }
    EXPECT_GE(frames, 18);
    EXPECT_LE(frames, 19);
    const CompUnitAnimation::Runtime& r = u.animation->runtime();
    EXPECT_EQ(r.actionClock, 0.0f);
    EXPECT_EQ(r.keyframe, -1);
    EXPECT_EQ(r.playing, 0);
    position[0] = 5.0f;
    EXPECT_EQ(u.animation->samplePose(position), CompUnitAnimation::SAMPLE_IDLE);
    EXPECT_EQ(position[0], 5.0f);
    EXPECT_EQ(r.actionClock, 0.0f);
}

// A stopped action eases from the pose it reached toward the rest pose the
// routine computes, or toward neutral turns with flag 0x40; an action the
// table does not hold ends at once.
TEST(UnitAnimationKeyframes, HoldingEasesBackAndAMissingActionEnds)
{
    KeyframeTable table;
    for (uint32_t flags : {0u, CompUnitAnimation::FLAG_NEUTRAL_WHILE_HOLDING}) {
        SCOPED_TRACE(flags);
        BattleWorld scene;
        KeyframedUnit u(scene, 0, flags);
        u.animation->playAction(0);
        float position[2];
        u.sample(9, position);  // clock 0.15: (2, 0), limb A a 1/8 turn
        u.animation->stopAction();
        EXPECT_TRUE(u.animation->keyframesActive());
        float restTurn[4];
        kv::poseAxisTurn(0, 1.0f, restTurn);
        std::copy(restTurn, restTurn + 4, u.animation->pose().limbTurnA);
        position[0] = position[1] = 0.0f;
        EXPECT_EQ(u.animation->samplePose(position), CompUnitAnimation::SAMPLE_RETURN);
        const float e = 1.0f - (1.0f - 1.0f / 6.0f) * (1.0f - 1.0f / 6.0f);  // one frame of a 0.1 s return
        EXPECT_NEAR(position[0], 2.0f * (1.0f - e), 2e-5f);
        float from[4];
        kv::poseAxisTurn(2, 0.5f * kQuarterTurn, from);
        float expected[4];
        const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        kv::poseSlerp(from, flags != 0 ? identity : restTurn, e, expected);
        expectQuat(u.animation->pose().limbTurnA, expected[0], expected[1], expected[2], expected[3]);
        u.sample(6, position);
        EXPECT_FALSE(u.animation->keyframesActive());
        EXPECT_EQ(u.animation->runtime().holding, 0);
    }
    BattleWorld scene;
    KeyframedUnit u(scene);
    u.animation->setSavedWord(CompUnitAnimation::ACTION_SET, 7);
    u.animation->resetData(&scene.world);
    u.animation->playAction(0);
    float position[2] = {0.5f, 0.5f};
    EXPECT_EQ(u.animation->samplePose(position), CompUnitAnimation::SAMPLE_RETURN);
    EXPECT_FALSE(u.animation->keyframesActive());
    EXPECT_EQ(position[0], 0.5f);
}

TEST(UnitAnimationKeyframes, SphericalBlendTakesTheShortArc)
{
    float quarter[4];
    kv::poseAxisTurn(2, kQuarterTurn, quarter);
    const float negated[4] = {-quarter[0], -quarter[1], -quarter[2], -quarter[3]};
    float small[4];
    kv::poseAxisTurn(2, 0.1f, small);
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float eighth = kQuarterTurn / 2.0f;
    struct Case {
        const float* a;
        const float* b;
        float f;
        float q[4];
    };
    const Case cases[] = {
        {identity, quarter, 0.5f, {0.0f, 0.0f, std::sin(eighth / 2.0f), std::cos(eighth / 2.0f)}},
        {identity, negated, 0.5f, {0.0f, 0.0f, std::sin(eighth / 2.0f), std::cos(eighth / 2.0f)}},
        {identity, quarter, 0.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
        {identity, quarter, 1.0f, {quarter[0], quarter[1], quarter[2], quarter[3]}},
        // Nearly equal turns blend linearly and are not renormalised.
        {identity, small, 0.5f, {0.0f, 0.0f, 0.5f * small[2], 0.5f + 0.5f * small[3]}},
    };
    for (const Case& c : cases) {
        float out[4];
        kv::poseSlerp(c.a, c.b, c.f, out);
        expectQuat(out, c.q[0], c.q[1], c.q[2], c.q[3]);
    }
}

// A pose routine that takes keyframes (kind 13) adds the clip's pair into
// its pose angles once per drawn frame.
TEST(UnitAnimationKeyframes, PoseRoutinesAddTheClipIntoTheirAngles)
{
    KeyframeTable table;
    BattleWorld scene;
    KeyframedUnit idle(scene, 13);
    KeyframedUnit acting(scene, 13);
    acting.animation->playAction(0);
    for (KeyframedUnit* u : {&idle, &acting}) {
        static_cast<kv::CompPhysical*>(u->unit->physical)->computeVisualTransform(nullptr);
    }
    EXPECT_NEAR(acting.animation->runtime().actionClock, 1.0f / 60.0f, 1e-7f);
    const float e = 1.0f - (1.0f - 1.0f / 6.0f) * (1.0f - 1.0f / 6.0f);
    const float* a = acting.animation->pose().poseAngles;
    const float* b = idle.animation->pose().poseAngles;
    EXPECT_NEAR(a[0] - b[0], e * 1.0f, 1e-6f);
    EXPECT_NEAR(a[1] - b[1], e * 2.0f, 1e-6f);
    EXPECT_EQ(a[2], b[2]);
    EXPECT_EQ(idle.animation->runtime().actionClock, 0.0f);
}

// A clone holds the source's blocks, runtime and pose, and a tail of its
// own that swings apart from the source's.
TEST(UnitAnimationKeyframes, CloneCopiesStateAndOwnsItsTails)
{
    KeyframeTable table;
    BattleWorld scene;
    KeyframedUnit source(scene, 5);
    source.animation->playAction(0);
    auto* physical = static_cast<kv::CompPhysical*>(source.unit->physical);
    physical->computeVisualTransform(nullptr);
    physical->computeVisualTransform(nullptr);
    ASSERT_TRUE(source.animation->pose().tail);

    KeyframedUnit copy(scene, 0);
    copy.animation->clone(*source.animation);
    EXPECT_EQ(copy.animation->getOwner(), copy.unit);
    for (int i = 0; i < CompUnitAnimation::SAVED_WORDS; ++i) {
        EXPECT_EQ(copy.animation->savedWord(i), source.animation->savedWord(i));
    }
    EXPECT_EQ(copy.animation->runtime().actionClock, source.animation->runtime().actionClock);
    EXPECT_EQ(copy.animation->runtime().playing, 1);
    EXPECT_EQ(copy.animation->pose().phaseB, source.animation->pose().phaseB);
    const kv::Verlet2D* tail = copy.animation->pose().tail.get();
    ASSERT_NE(tail, nullptr);
    EXPECT_NE(tail, source.animation->pose().tail.get());
    EXPECT_EQ(tail->points[1].y, source.animation->pose().tail->points[1].y);
    copy.animation->pose().tail->step(0.0f, -10.0f, 1.0f / 60.0f);
    EXPECT_NE(tail->points[1].y, source.animation->pose().tail->points[1].y);
}

// A random action comes from the seedable visual table, never from the C
// library generator that other code may seed.
TEST(UnitAnimationKeyframes, RandomActionsDrawFromTheVisualTable)
{
    BattleWorld scene;
    KeyframedUnit u(scene);
    u.animation->setSavedWord(CompUnitAnimation::ACTION_SET, 3);  // five actions
    u.animation->resetData(&scene.world);
    const auto choices = [&u](uint32_t seed) {
        kv::VisualRandom::fill(seed);
        std::srand(7);
        std::vector<int> picked;
        for (int i = 0; i < 24; ++i) {
            u.animation->playAction(-1);
            picked.push_back(u.animation->runtime().action);
            u.animation->stopAction();
        }
        return picked;
    };
    std::srand(7);
    const int expected = std::rand();
    const std::vector<int> first = choices(11);
    EXPECT_EQ(std::rand(), expected);
    EXPECT_EQ(choices(11), first);
    for (int a : first) {
        EXPECT_GE(a, 0);
        EXPECT_LE(a, 3);  // the last action is kept for critical hits
    }
    EXPECT_NE(choices(12), first);
}

} // namespace
