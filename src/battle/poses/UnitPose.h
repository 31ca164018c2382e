#pragma once

#include "battle/poses/Verlet2D.h"

#include <cstdint>
#include <memory>
#include <utility>

class b2Body;

namespace kv {

class GameObject;

// A pose's dangling system: owned, and copied whole when the pose is (a
// cloned unit swings its own tail).
class OwnedVerlet2D : public std::unique_ptr<Verlet2D> {
public:
    OwnedVerlet2D() = default;
    OwnedVerlet2D(const OwnedVerlet2D& other) : std::unique_ptr<Verlet2D>(copyOf(other)) {}
    OwnedVerlet2D(OwnedVerlet2D&&) noexcept = default;
    OwnedVerlet2D& operator=(const OwnedVerlet2D& other)
    {
        if (this != &other) {
            reset(copyOf(other).release());
        }
        return *this;
    }
    OwnedVerlet2D& operator=(OwnedVerlet2D&&) noexcept = default;
    OwnedVerlet2D& operator=(std::unique_ptr<Verlet2D>&& system) noexcept
    {
        std::unique_ptr<Verlet2D>::operator=(std::move(system));
        return *this;
    }

private:
    static std::unique_ptr<Verlet2D> copyOf(const OwnedVerlet2D& other)
    {
        return other ? std::make_unique<Verlet2D>(*other) : nullptr;
    }
};

// The drawn pose of an animated unit: the values the pose routines advance
// once per drawn frame. Float and drawn only: nothing here reaches the
// simulation, a snapshot or a checksum.
struct UnitPose {
    float limbTurnA[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float limbTurnB[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float tiltDown[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float tiltUp[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float poseAngles[3] = {0.0f, 0.0f, 0.0f};  // the second is the charge angle
    float sway = 0.0f;
    float displayAngle = 0.0f;
    float yaw = 1.5707964f;
    float poseSpin = 0.0f;
    float limbValues[6] = {};
    float limbAnchors[6] = {};
    float poseTriple[3] = {};  // the first is the recoil an emitter kicks in
    float phaseA = 0.0f;
    float springVelocity = 0.0f;
    float phaseB = 0.0f;
    float shakeStrength = 0.0f;
    float shakeLevel = 0.0f;
    float poseSquash = 1.0f;
    float swingLean = 0.0f;
    float smoothedSpeedX = 0.0f;
    int32_t groundTicks = 0;
    float gaitScale = 1.0f;
    float bounceLimit = 0.13f;
    OwnedVerlet2D tail;
    OwnedVerlet2D secondTail;
    // Written by the body drawing only (never by a pose routine): the
    // smoothed heading, the snatcher's claw phase, the hit-point flicker,
    // the skinned bone angle, and a body's grown scale and arm anchor.
    struct Drawn {
        float heading = 0.0f;
        float clawPhase = 0.0f;
        float flicker = 0.0f;
        float boneAngle = 0.0f;
        float scale[3] = {1.0f, 1.0f, 1.0f};
        bool scaleSet = false;
        float anchor[3] = {0.0f, 0.0f, 0.0f};
        float reach = 0.0f;
        bool anchorSet = false;
    } drawn;

    float& chargeAngle() { return poseAngles[1]; }
};

// What the pose routines ask of the unit-animation component and the sound
// side; the base blinks nothing, plays no clip and no sound.
class PoseHooks {
public:
    virtual ~PoseHooks();
    virtual void blink();
    // A keyframe clip plays or is pending.
    virtual bool keyframesActive();
    // Adds the clip's pose (x, y, angle) into the values.
    virtual void evaluateKeyframes(float angles[3]);
    virtual void loopSound(GameObject* owner, float intensity);
    // The unit type's motion sound; full: at full parameter and volume.
    virtual void motionSound(GameObject* owner, bool full);
};

// One call of a pose routine: the component's saved words (17) and live
// flag word, its pose, the owner and its body, the drawn position (moved by
// some kinds) and the facing flag (the unit faces -x).
struct PoseCall {
    const uint32_t* saved = nullptr;
    uint32_t liveFlags = 0;
    UnitPose* pose = nullptr;
    GameObject* owner = nullptr;
    b2Body* body = nullptr;
    float* position = nullptr;  // x, y, z
    bool facingLeft = false;
    PoseHooks* hooks = nullptr;
    // Kind 9: the pose of the root object's unit animation (null: none).
    const UnitPose* rootPose = nullptr;
};

// The drawn orientation (x, y, z, w) of the routine of the kind (saved word
// 1); kinds outside 0..17 take the default routine.
void computeUnitPose(int kind, PoseCall& call, float out[4]);

// Quaternions as the routines build them: a rotation about one axis, divided
// by its length unless its square is exactly 1, and the Hamilton product
// (q applied first).
void poseAxisTurn(int axis, float angle, float out[4]);
void poseProduct(const float p[4], const float q[4], float out[4]);
void poseNormalise(float q[4]);
// The spherical blend of two turns at f (0: a, 1: b) along the shorter arc;
// nearly equal turns (|dot| above 0.95) blend linearly.
void poseSlerp(const float a[4], const float b[4], float f, float out[4]);

} // namespace kv
