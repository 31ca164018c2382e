#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "physics/dynamics/b2Body.h"
#include "support/BattleWorldFixture.h"
#include "support/QuaternionExpect.h"
#include "support/RecordingBattleSounds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using battletest::BattleWorld;
using battletest::expectQuat;
using battletest::RecordingBattleSounds;

// A weightless animated unit of type 7 in the scene, posed by the kind.
struct AnimatedUnit {
    AnimatedUnit(BattleWorld& scene, int kind, uint32_t flags = 0, float x = 0.0f)
    {
        unit = scene.addBody(BattleWorld::BOX, x, 5.0f, 2, 0);
        unit->unitType = 7;
        body()->SetGravityScale(b2Fixed());
        animation =
            static_cast<kv::CompUnitAnimation*>(kv::createComponent(scene.world.registry(), unit, 27, 0, true));
        animation->setSavedWord(0, flags);
        animation->setSavedWord(1, static_cast<uint32_t>(kind));
        unit->addComponent(animation);
        animation->createPhysics(&scene.world);
        animation->resetData(&scene.world);
    }
    b2Body* body() const { return physical()->getBody(); }
    kv::CompPhysical* physical() const { return static_cast<kv::CompPhysical*>(unit->physical); }
    // One drawn frame, as the active world asks for it (sounds null: silent).
    const kv::ObjectTransform& frame(kv::BattleSounds* sounds = nullptr)
    {
        physical()->computeVisualTransform(sounds);
        return unit->transform;
    }

    kv::GameObject* unit;
    kv::CompUnitAnimation* animation;
};

// The drawn rotation comes from the routine of saved word 1 with the
// physical component's facing flag; kinds outside the table take the
// default; an object without the component keeps the body-angle rotation.
TEST(UnitAnimationPose, TheDrawnRotationComesFromThePoseKindAndTheFacing)
{
    const float s = std::sin(0.5f);
    const float c = std::cos(0.5f);
    struct Case {
        int kind;
        int32_t facing;
        float q[4];
    };
    // Body angle 1.0 rad: theta = -1.0.
    const Case cases[] = {
        {16, 0, {0.0f, 0.0f, -s, c}},  // the body angle, negated
        {16, 1, {0.0f, 0.0f, -s, c}},  // whatever the facing
        {0, 0, {0.0f, 0.0f, -s, c}},
        {0, 1, {-s, c, 0.0f, 0.0f}},   // turned by pi about the vertical, view angle negated
        {18, 1, {-s, c, 0.0f, 0.0f}},
        {-1, 1, {-s, c, 0.0f, 0.0f}},
        {11, 1, {0.0f, 0.0f, -s, c}},  // the blink-only kind ignores the facing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        BattleWorld scene;
        AnimatedUnit u(scene, k.kind);
        u.physical()->setMirrored(k.facing);
        u.body()->SetTransform(b2Vec2(b2Fixed::fromInt(2), b2Fixed::fromInt(3)), b2Fixed::fromRaw(65536));
        const kv::ObjectTransform& t = u.frame();
        expectQuat(t.rotation, k.q[0], k.q[1], k.q[2], k.q[3]);
        EXPECT_EQ(t.position[0], 2.0f);
        EXPECT_EQ(t.position[1], 3.0f);
    }
}

// Kind 12 draws the recoil the emitter kicks in, dying away by 8 % a frame;
// kind 9 rises with its root's spring.
TEST(UnitAnimationPose, RecoilAndRootSpringMoveTheDrawnPosition)
{
    BattleWorld scene;
    AnimatedUnit gun(scene, 12);
    gun.animation->pose().poseTriple[0] = 1.0f;
    const float y = gun.body()->GetPosition().y.toFloat();
    for (float expected : {1.0f, 0.92f, 0.8464f}) {
        EXPECT_NEAR(gun.frame().position[1] - y, expected, 1e-5f);
    }

    AnimatedUnit part(scene, 9, 0, 3.0f);
    part.unit->root = gun.unit;
    gun.animation->pose().springVelocity = 0.5f;
    EXPECT_NEAR(part.frame().position[1] - part.body()->GetPosition().y.toFloat(), 0.5f * 0.2f, 1e-6f);
    // A root without an animation: drawn as under a root at rest.
    AnimatedUnit orphan(scene, 9, 0, 6.0f);
    kv::GameObject* bare = scene.addBody(BattleWorld::BOX, 9.0f, 5.0f, 0);
    orphan.unit->root = bare;
    EXPECT_EQ(orphan.frame().position[1], orphan.body()->GetPosition().y.toFloat());
}

// Loop and motion sounds reach the sounds of the frame with the unit type;
// a unit beyond its own line plays none.
TEST(UnitAnimationPose, PosesPlayTheUnitSoundsThroughTheWorld)
{
    struct Case {
        int kind;
        uint32_t flags;
        uint32_t objectFlags;
        int loops;
        std::vector<int32_t> full;
    };
    const Case cases[] = {
        {5, 0, 0, 0, {7, 7}},            // the swing: once a cycle, about 40 frames
        {5, 0, 0x200000, 0, {}},         // beyond its line
        {6, 0, 0, 81, {}},               // idle sway: always the loop
        {0, 0x200, 0, 81, {}},           // the default kind only with flag bit 9
        {0, 0, 0, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        BattleWorld scene;
        RecordingBattleSounds sounds;
        AnimatedUnit u(scene, k.kind, k.flags);
        u.unit->flags |= k.objectFlags;
        // The swing starts near its front, on steps that cross 3 pi/2 in its fast half.
        u.animation->pose().phaseB = 0.05f;
        for (int i = 0; i < 81; ++i) {
            u.frame(&sounds);
        }
        EXPECT_EQ(sounds.loops, k.loops);
        EXPECT_EQ(sounds.of(RecordingBattleSounds::MOTION_FULL), k.full);
    }
}

} // namespace
