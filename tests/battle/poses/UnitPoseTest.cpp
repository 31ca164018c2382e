/*
 * Checks computeUnitPose kind by kind, either against turns built by hand from poseAxisTurn and
 * poseProduct or against the state the pose leaves behind. A Poser joins a body in a BattleWorld
 * to an animation component, a lasting UnitPose and hooks that count calls. Its pose() stands for
 * one drawn frame: it reads the body, fills a PoseCall and gets a quaternion back, while phases,
 * springs and tails carry over in the state. The scene has to outlive its Posers, and a tail's
 * points can be read only after a pose has created it.
 */
#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/poses/UnitPose.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "support/BattleWorldFixture.h"
#include "support/QuaternionExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using battletest::BattleWorld;
using battletest::expectQuat;

// Counts the calls a pose makes, so a test can check how often a blink or sound was asked for;
// full and ordinary motion sounds are counted apart.
class RecordingPoseHooks : public kv::PoseHooks {
public:
    void blink() override { ++blinks; }
    void loopSound(kv::GameObject*, float) override { ++loops; }
    void motionSound(kv::GameObject*, bool full) override { full ? ++fullSounds : ++sounds; }
    int blinks = 0;
    int loops = 0;
    int sounds = 0;
    int fullSounds = 0;
};

// A unit with the animation component's saved words (constructor defaults) and a pose.
class Poser {
public:
    // The body types are Box2D's: 0 static, 1 kinematic, 2 dynamic. Tests that give the body a
    // velocity pass 1, since Box2D ignores SetLinearVelocity on a static body.
    explicit Poser(BattleWorld& scene, float x = 0.0f, float y = 5.0f, int bodyType = 2)
    {
        unit = scene.addBody(BattleWorld::BOX, x, y, bodyType, 0);
        animation = std::make_unique<kv::CompUnitAnimation>(unit, true);
    }
    void setWord(int word, float value) { animation->setSavedWord(word, kv::floatBits(value)); }
    // Replaces the whole of word 0, so a flag set by the constructor is lost unless it is passed
    // again.
    void setFlags(uint32_t flags) { animation->setSavedWord(0, flags); }
    b2Body* body() const { return static_cast<kv::CompPhysical*>(unit->physical)->getBody(); }

    // One drawn frame: the position starts at the body's.
    void pose(int kind, float out[4], bool left = false)
    {
        // Reading the body again each frame keeps offsets from adding up: a lift that one pose
        // writes into position is gone before the next.
        position[0] = body()->GetPosition().x.toFloat();
        position[1] = body()->GetPosition().y.toFloat();
        position[2] = 0.0f;
        kv::PoseCall call;
        call.saved = static_cast<const uint32_t*>(animation->getSavedData());
        call.liveFlags = animation->liveWord(0);
        call.pose = &state;
        call.owner = unit;
        call.body = body();
        call.position = position;
        call.facingLeft = left;
        call.hooks = &hooks;
        call.rootPose = rootPose;
        kv::computeUnitPose(kind, call, out);
    }

    kv::GameObject* unit;
    std::unique_ptr<kv::CompUnitAnimation> animation;
    // Kept between calls, because phases, springs and tails advance from their last values.
    kv::UnitPose state;
    RecordingPoseHooks hooks;
    const kv::UnitPose* rootPose = nullptr;
    float position[3] = {};
};

TEST(UnitPose, BodyAngleAndDefaultPosesFaceBySide)
{
    BattleWorld scene;
    Poser p(scene);
    // Raw 65536 is 1.0 in 16.16 fixed point, so the body stands at 1 radian. The view angle is the
    // negative, -1, and the quaternion holds the sine and cosine of half of it, -0.5.
    p.body()->SetTransform(p.body()->GetPosition(), b2Fixed::fromRaw(65536));
    float q[4];
    p.pose(16, q);
    expectQuat(q, 0, 0, std::sin(-0.5f), std::cos(-0.5f));
    // Kinds 0, 18 and -1 take the default pose: facing -x turns by pi about y and negates the view angle.
    for (int kind : {0, 18, -1}) {
        p.pose(kind, q, true);
        float z[4];
        float y[4];
        float expected[4];
        kv::poseAxisTurn(2, 1.0f, z);
        kv::poseAxisTurn(1, 3.14159265f, y);
        kv::poseProduct(z, y, expected);
        expectQuat(q, expected[0], expected[1], expected[2], expected[3]);
        // The stored angle keeps its sign when the unit faces left; the negation shows in the
        // quaternion alone.
        EXPECT_FLOAT_EQ(p.state.displayAngle, -1.0f);
    }
}

TEST(UnitPose, RecoilDiesAwayByEightPercentACall)
{
    BattleWorld scene;
    Poser p(scene, 0, 5.0f, 0);
    p.state.poseTriple[0] = 1.0f;
    float q[4];
    // Each call scales the recoil by 0.92: 1, then 0.92, then 0.92 x 0.92 = 0.8464. The first call
    // still shows the full lift, so the decay follows the use.
    for (float lift : {1.0f, 0.92f, 0.8464f}) {
        p.pose(12, q);
        EXPECT_NEAR(p.position[1] - 5.0f, lift, 1e-5f);
        EXPECT_NEAR(p.position[0], 0.0f, 1e-6f);
    }
}

TEST(UnitPose, RollingAtRestAndDepthShiftAboveOneMetrePerSecond)
{
    BattleWorld scene;
    Poser p(scene, 0, 5.0f, 1);
    float q[4];
    p.pose(10, q);
    p.pose(10, q);
    // At rest the roll advances by 0.1 radians a call, which makes 0.2 after two.
    EXPECT_FLOAT_EQ(p.state.phaseA, 0.2f);
    float zy[4];
    float expected[4];
    // About a quarter turn around x, stored as x, y, z, w: the sine and cosine of 45 degrees.
    const float f[4] = {0.70710295f, 0.0f, 0.0f, 0.7071106f};
    float z[4];
    float y[4];
    kv::poseAxisTurn(2, 0.2f, z);
    kv::poseAxisTurn(1, -1.5707964f, y);
    kv::poseProduct(z, y, zy);
    kv::poseProduct(zy, f, expected);
    kv::poseNormalise(expected);
    expectQuat(q, expected[0], expected[1], expected[2], expected[3]);
    EXPECT_EQ(p.hooks.loops, 2);

    p.state.limbAnchors[3] = 0.25f;
    p.body()->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(1), b2Fixed()));
    p.pose(14, q);
    // The speed limit is strict: at exactly 1 m/s the depth stays 0, while 1.01 m/s shifts it by
    // the 0.25 put into limbAnchors[3].
    EXPECT_EQ(p.position[2], 0.0f);
    p.body()->SetLinearVelocity(b2Vec2(b2Fixed::fromFloat(1.01f), b2Fixed()));
    p.pose(14, q);
    EXPECT_EQ(p.position[2], 0.25f);
}

TEST(UnitPose, FollowRootWithARootAtRest)
{
    BattleWorld scene;
    Poser p(scene);
    kv::UnitPose root;
    p.rootPose = &root;
    // Raw -32768 is -0.5 radians, so the view angle is 0.5 and its half angle 0.25.
    p.body()->SetTransform(p.body()->GetPosition(), b2Fixed::fromRaw(-32768));
    float q[4];
    p.pose(9, q);
    expectQuat(q, 0, 0, std::sin(0.25f), std::cos(0.25f));
    p.pose(9, q, true);
    float z[4];
    float y[4];
    float expected[4];
    kv::poseAxisTurn(2, -0.5f, z);
    kv::poseAxisTurn(1, 3.14159265f, y);
    kv::poseProduct(z, y, expected);
    expectQuat(q, expected[0], expected[1], expected[2], expected[3]);
    // Without a root animation the part poses as under a root at rest.
    p.rootPose = nullptr;
    float alone[4];
    p.pose(9, alone, true);
    expectQuat(alone, q[0], q[1], q[2], q[3]);
}

TEST(UnitPose, SwingAtRestRunsFourTimesFasterOnTheBackHalfWithOneSoundACycle)
{
    BattleWorld scene;
    Poser p(scene, 0, 5.0f, 0);
    float q[4];
    std::vector<float> steps;
    float last = 0.0f;
    for (int i = 0; i < 40; ++i) {
        p.pose(5, q);
        float step = p.state.phaseB - last;
        // A negative difference means the phase wrapped at 2 pi, so one full turn is added to
        // recover the real step.
        if (step < 0.0f) {
            step += 6.2831855f;
        }
        steps.push_back(step);
        last = p.state.phaseB;
    }
    EXPECT_NEAR(steps[0], 0.1f, 1e-5f);
    // Twenty steps of 0.1 bring the phase to 2.0, so the fast stretch must have begun by then,
    // well before pi.
    EXPECT_NEAR(steps[20], 0.4f, 1e-5f);
    ASSERT_NE(p.state.tail, nullptr);
    EXPECT_NEAR(p.state.tail->points[1].y, 5.0f - 0.7f, 1e-5f);
    EXPECT_EQ(p.hooks.blinks, 40);

    // At 3.2 m/s (b = 1.0) the sound plays when a back-half step carries the swing past 3 pi/2:
    // at most once a cycle (a cycle whose steps end just below it passes silently).
    Poser moving(scene, 0, 5.0f, 1);
    moving.body()->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(209715), b2Fixed()));
    int wraps = 0;
    last = 0.0f;
    for (int i = 0; i < 60; ++i) {
        moving.pose(5, q);
        // The phase grows until it wraps, so a value below the last one marks one finished cycle.
        wraps += moving.state.phaseB < last ? 1 : 0;
        last = moving.state.phaseB;
    }
    EXPECT_GE(wraps, 3);
    EXPECT_GE(moving.hooks.fullSounds, 1);
    EXPECT_LE(moving.hooks.fullSounds, wraps);
}

TEST(UnitPose, EmitterPoseKicksTheSpringOnTheTickBeforeItFires)
{
    BattleWorld scene;
    Poser p(scene, 0, 5.0f, 0);
    float q[4];
    p.pose(17, q);  // no emitter: spring, sway and yaw only
    EXPECT_EQ(p.state.springVelocity, 0.0f);
    EXPECT_FLOAT_EQ(p.state.poseSpin, 0.04f);
    auto* emitter = static_cast<kv::CompUnitEmitter*>(
        kv::createComponent(scene.world.registry(), p.unit, 14, 0, true));
    p.unit->addComponent(emitter);
    emitter->setSavedWord(kv::CompUnitEmitter::EMIT_INTERVAL, kv::floatBits(1.0f));
    emitter->resetData(nullptr);
    p.pose(17, q);  // counter 0 == interval - 1: a kick of 0.05, then the spring step
    const float d = p.state.phaseB;
    // The displacement receives the whole kick of 0.05, but the velocity ends at 0.05 x 0.94 =
    // 0.047: the spring moves first and is damped afterwards.
    EXPECT_NEAR(p.state.springVelocity, (0.05f + 0.0f) * 0.94f, 1e-6f);
    EXPECT_NEAR(d, 0.05f, 1e-6f);
}

TEST(UnitPose, WalkAtRestBlendsInAndTendsToTheStandingTurn)
{
    BattleWorld scene;
    scene.addBody(BattleWorld::BOX, 0, 0, 0);
    Poser p(scene, 0, 0.99f, 2);
    // Contacts come from physics steps, so the world has to run before the walk can find the unit
    // standing on the box.
    for (int i = 0; i < 5; ++i) {
        scene.world.physics().step();
    }
    float q[4];
    for (int i = 0; i < 200; ++i) {
        p.pose(8, q);
    }
    EXPECT_EQ(p.state.phaseA, 0.0f);
    EXPECT_GT(p.state.phaseB, 0.99f);
    EXPECT_EQ(p.state.groundTicks, 7);
    float z[4];
    float y[4];
    float expected[4];
    kv::poseAxisTurn(2, p.state.displayAngle, z);
    kv::poseAxisTurn(1, 0.5f, y);
    kv::poseProduct(z, y, expected);
    expectQuat(q, expected[0], expected[1], expected[2], expected[3]);
    EXPECT_EQ(p.hooks.sounds, 0);

    // Lifted off the ground it keeps walking for eight more calls.
    p.body()->SetTransform(b2Vec2(b2Fixed(), b2Fixed::fromInt(20)), b2Fixed());
    // Without this step the world would still hold the contact from before the move.
    scene.world.physics().step();
    for (int i = 0; i < 8; ++i) {
        p.pose(8, q);
    }
    // One is lost per call in the air: 7 - 8 = -1.
    EXPECT_EQ(p.state.groundTicks, -1);
}

TEST(UnitPose, TailsHangAndFlagEightKeepsTheFixedTurn)
{
    BattleWorld scene;
    Poser p(scene, 0, 5.0f, 0);
    float q[4];
    p.pose(4, q);
    ASSERT_NE(p.state.tail, nullptr);
    EXPECT_EQ(p.state.secondTail, nullptr);
    expectQuat(p.state.limbTurnA, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(p.state.limbAnchors[0], 0.5f);
    EXPECT_FLOAT_EQ(p.state.limbAnchors[3], -0.5f);

    Poser fixed(scene, 2.0f, 5.0f, 0);
    fixed.setFlags((1u << 8) | (1u << 3));
    fixed.pose(4, q);
    EXPECT_EQ(fixed.state.tail, nullptr);
    EXPECT_NE(fixed.state.secondTail, nullptr);
    // A full turn about x: half of 2 pi gives a cosine of -1 and, in float, a sine of about
    // -8.7e-8. It is the same rotation as the identity with the opposite sign.
    expectQuat(fixed.state.limbTurnA, -8.742278e-8f, 0.0f, 0.0f, -1.0f);
    expectQuat(fixed.state.limbTurnB, -8.742278e-8f, 0.0f, 0.0f, -1.0f);

    // A long tail's weight is pulled back towards the floor at -7.5.
    Poser low(scene, 4.0f, -6.0f, 0);
    low.setFlags(1u << 4);
    low.pose(4, q);
    low.state.tail->points[1].y = -10.0f;
    // Moving the previous position too leaves the weight without speed, so the rise checked below
    // comes from the pull and not from a leftover step.
    low.state.tail->points[1].previousY = -10.0f;
    low.pose(4, q);
    EXPECT_GT(low.state.tail->points[1].y, -9.0f);
}

} // namespace
