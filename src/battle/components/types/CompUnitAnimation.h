#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/poses/UnitPose.h"

#include <cstdint>

class b2Body;

namespace kv {

class BattleSounds;

// A unit's animation parameters: the routine, its action set and the routine's values.
class CompUnitAnimation : public ComponentBlocks<Component, 27, 1, 17> {
public:
    enum Word {
        FLAGS = 0,
        ANIMATION_KIND = 1,
        ACTION_SET = 2,
    };
    static constexpr uint32_t FLAG_BOUNCE_LOW = 1u << 4;
    static constexpr uint32_t FLAG_NEUTRAL_WHILE_HOLDING = 1u << 6;
    static constexpr uint32_t FLAG_FACING_VARIANT = 1u << 7;
    static constexpr uint32_t FLAG_BOUNCE_HIGH = 1u << 11;

    CompUnitAnimation(GameObject* owner, bool withDefaults);
    void createPhysics(GameWorld* world) override;
    void writeState(b2StateStream& stream) const override;
    // Restores the saved block and restarts from rest, whatever played.
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;

    // Starts an action of the set unless one plays: variant >= 0 picks
    // min(variant, last); a negative one the facing (flag 0x80) or a
    // random action.
    void playAction(int variant);
    // Holds the pose reached so far and lets it ease back to rest.
    void stopAction();
    // Per drawn frame.
    void updateBlink();
    // The drawn orientation (x, y, z, w) from the pose routine of the kind
    // in saved word 1, with the body, the drawn position (x, y, z; some
    // kinds move it) and the facing flag (the unit faces -x); its loop and
    // motion sounds go to the sounds (null: silent). Drawing only: it changes
    // the pose and the position handed in, never the simulation.
    void computePose(b2Body* body, float position[3], bool facingLeft, BattleSounds* sounds, float out[4]);
    // One pose the keyframes blend: the position pair, then each limb's
    // turn, pair and scalar.
    struct SampledPose {
        float position[2] = {0.0f, 0.0f};
        float turnA[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float valuesA[3] = {0.0f, 0.0f, 0.0f};
        float turnB[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float valuesB[3] = {0.0f, 0.0f, 0.0f};
    };
    enum SamplePhase { SAMPLE_IDLE = -1, SAMPLE_INTO_FIRST = 0, SAMPLE_BETWEEN = 1, SAMPLE_RETURN = 2 };
    // Per drawn frame while an action plays or holds: advances the action
    // clock by a frame and blends the action's keyframes over the rest pose
    // the routine computed this frame (the position pair handed in and the
    // pose's two limbs), writing the result there. Idle: nothing.
    int samplePose(float position[2]);
    // An action plays or eases back from a hold.
    bool keyframesActive() const { return m_runtime.playing != 0 || m_runtime.holding != 0; }
    // samplePose over a zero position pair, added into the x and y of the
    // pose angles.
    void evaluateKeyframes(float angles[3]);
    // This component becomes a copy of the source (blocks, runtime, pose and
    // its own copies of the tails); the owner stays.
    void clone(const CompUnitAnimation& source);

    UnitPose& pose() { return m_pose; }
    const UnitPose& pose() const { return m_pose; }
    struct Runtime {
        float actionClock = 0.0f;
        int32_t playing = 0;
        int32_t holding = 0;
        int32_t keyframe = -1;
        int32_t action = 0;
        float holdStart = 0.0f;
        float mood = 0.0f;
        float blink = 1.0f;
        float blinkTimer = 0.0f;
        float blinkInterval = 5.0f;
        SampledPose lastPose;
    };
    Runtime& runtime() { return m_runtime; }
    const Runtime& runtime() const { return m_runtime; }
    // A menu scene's tumbling token: how far it drifts towards or away from
    // the camera, per frame, and its two turns (radians). Drawing only:
    // never written, read or compared with the battle's state.
    struct Tumble {
        float depth = 0.0f;
        float depthVelocity = 0.0f;
        float spin[2] = {0.0f, 0.0f};
    };
    Tumble& tumble() { return m_tumble; }
    const Tumble& tumble() const { return m_tumble; }

private:
    Runtime m_runtime;
    Tumble m_tumble;
    UnitPose m_pose;
};

} // namespace kv
