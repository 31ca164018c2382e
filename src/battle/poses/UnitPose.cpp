/*
 * Turns a unit's body state into the rotation it is drawn with, one routine per pose kind.
 * computeUnitPose checks the call and picks the routine, which reads the body, the saved parameter
 * words and the facing, advances the UnitPose counters and writes a quaternion; several also shift
 * the draw position. Steps are per call, not scaled by time, so a unit should be posed once per
 * frame. UnitPose fields are shared between kinds and change meaning with them: phaseB is an angle
 * in one, a spring offset in another and a walking blend in a third.
 */
#include "battle/poses/UnitPose.h"

#include "battle/components/types/CompUnitEmitter.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "foundation/util/VisualRandom.h"
#include "physics/dynamics/b2Body.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

constexpr float kPosePi = 3.14159265f;
constexpr float kPoseTwoPi = 6.2831855f;
constexpr float kPoseHalfPi = 1.5707964f;

// A quarter turn about x: sine and cosine of 45 degrees.
const float kQuarterTurnX[4] = {0.70710295f, 0.0f, 0.0f, 0.7071106f};
// A turn of 2 pi about x. It shows the same orientation as no turn, with the quaternion's sign
// reversed.
const float kFlippedTurn[4] = {-8.742278e-8f, -0.0f, 0.0f, -1.0f};

float poseWord(const PoseCall& call, int word)
{
    float f;
    // The saved words are raw 32-bit values. The copy reinterprets the bits as a float, where a
    // cast would convert the integer.
    std::memcpy(&f, &call.saved[word], 4);
    return f;
}

bool poseFlag(const PoseCall& call, int bit)
{
    // Word 0 holds the flag bits, the later words are parameters.
    return (call.saved[0] & (1u << bit)) != 0;
}

float poseTheta(const PoseCall& call)
{
    // The body angle is 16.16 radians, and the drawn angle has the opposite sign: a raw value of
    // 65536 gives -1.
    return -static_cast<float>(call.body->GetAngle().raw()) / 65536.0f;
}

float poseVx(const PoseCall& call)
{
    return static_cast<float>(call.body->GetLinearVelocity().x.raw()) / 65536.0f;
}

float poseVy(const PoseCall& call)
{
    return static_cast<float>(call.body->GetLinearVelocity().y.raw()) / 65536.0f;
}

float poseSpeed(const PoseCall& call)
{
    return call.body->GetLinearVelocity().Length().toFloat();
}

void poseCopy(const float in[4], float out[4])
{
    std::memcpy(out, in, sizeof(float) * 4);
}

void poseBlink(PoseCall& call)
{
    call.hooks->blink();
}

void poseLoopSound(PoseCall& call)
{
    call.hooks->loopSound(call.owner, poseSpeed(call));
}

// Qa x Qb, each factor a normalised one-axis turn.
void poseTwoTurns(int axisA, float a, int axisB, float b, float out[4])
{
    float p[4];
    float q[4];
    poseAxisTurn(axisA, a, p);
    poseAxisTurn(axisB, b, q);
    // poseProduct applies its second factor first, so the turn about axis B comes before the one
    // about axis A.
    poseProduct(p, q, out);
}

// Qz(B) x Qy(A) with the facing: turned by pi about the vertical and the view angle negated.
void poseFacing(const PoseCall& call, float theta, float out[4])
{
    // The vertical turn has two values only: made once, as poseAxisTurn makes them.
    struct Sides {
        float right[4];
        float left[4];
        Sides()
        {
            poseAxisTurn(1, 0.0f, right);
            poseAxisTurn(1, kPosePi, left);
        }
    };
    static const Sides sides;
    float p[4];
    // Facing left, an angle of 0.3 becomes a half turn about y followed by -0.3 about z.
    poseAxisTurn(2, call.facingLeft ? -theta : theta, p);
    poseProduct(p, call.facingLeft ? sides.left : sides.right, out);
    poseNormalise(out);
}

void poseDefault(PoseCall& call, float out[4])
{
    const float theta = poseTheta(call);
    call.pose->displayAngle = theta;
    if (poseFlag(call, 2)) {
        poseBlink(call);
    }
    if (poseFlag(call, 9)) {
        poseLoopSound(call);
    }
    poseFacing(call, theta, out);
}

void poseTurning(PoseCall& call, float out[4])
{
    // Here displayAngle is a running sum, not the body angle. With 0.5 in word 5, the unit turns
    // 0.1 radians about y on each call.
    call.pose->displayAngle += poseWord(call, 5);
    poseTwoTurns(1, 0.2f * call.pose->displayAngle, 2, poseTheta(call), out);
}

// Draws a part along with its root by reading the bounce and angles the root's own pose last
// stored. The root should be posed before its parts, or they follow its previous values.
void poseFollowRoot(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float theta = poseTheta(call);
    p.displayAngle = theta;
    // Without a root animation the part is drawn as under a root at rest.
    const UnitPose rest;
    const UnitPose& root = call.rootPose != nullptr ? *call.rootPose : rest;
    call.position[1] += root.springVelocity * poseWord(call, 9);
    const float a = root.poseAngles[0] * poseWord(call, 3);
    const float b = root.poseAngles[1] * poseWord(call, 4) + (call.facingLeft ? kPosePi : 0.0f);
    float zy[4];
    poseTwoTurns(2, call.facingLeft ? -theta : theta, 1, b, zy);
    float x[4];
    poseAxisTurn(0, a, x);
    // The x turn acts first, then y, then z, the same order poseWalk uses, so a part tilts along
    // with a walking root.
    poseProduct(zy, x, out);
    poseNormalise(out);
}

void poseRolling(PoseCall& call, float out[4])
{
    const float vx = poseVx(call);
    const float vy = poseVy(call);
    // A body at rest has no direction, and atan2 of 0 and -0 would give pi, so a fixed heading is
    // used instead.
    const float h = (vx != 0.0f || vy != 0.0f) ? std::atan2(vx, -vy) : -kPoseHalfPi;
    call.pose->displayAngle = poseTheta(call);
    // The roll advances at a fixed rate whatever the speed, about 63 calls for a full turn.
    call.pose->phaseA += 0.1f;
    poseLoopSound(call);
    float zy[4];
    poseTwoTurns(2, call.pose->phaseA, 1, h, zy);
    poseProduct(zy, kQuarterTurnX, out);
    poseNormalise(out);
}

void poseBlinkOnly(PoseCall& call, float out[4])
{
    const float theta = poseTheta(call);
    call.pose->displayAngle = theta;
    if (poseFlag(call, 2)) {
        poseBlink(call);
    }
    poseAxisTurn(2, theta, out);
}

// Shifts the unit along its tilted axis by poseTriple[0] and lets that offset die away. Nothing in
// this routine raises it, so the push has to be set from outside.
void poseRecoil(PoseCall& call, float out[4])
{
    const float theta = poseTheta(call);
    UnitPose& p = *call.pose;
    p.displayAngle = theta;
    const float k = p.poseTriple[0];
    call.position[0] += std::sin(theta) * k;
    call.position[1] += std::cos(theta) * k;
    // Each call keeps 92 percent: an offset of 1 becomes 0.92, then about 0.846. The position
    // above used the value before the decay.
    p.poseTriple[0] = k + (0.0f - k) * 0.08f;
    poseFacing(call, theta, out);
}

void poseDepthShift(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float theta = poseTheta(call);
    p.sway = 0.0f;
    p.displayAngle = theta;
    p.phaseA = 0.0f;
    const int32_t s = b2Fixed::fromFloat(call.body->GetLinearVelocity().Length().toFloat()).raw();
    // The threshold is a speed of 1.0 in 16.16. Above it the stored depth grows by limbAnchors[3]
    // per call; below it the depth is held.
    if (s > 65536) {
        p.limbAnchors[5] += p.limbAnchors[3];
    }
    // The depth replaces the caller's z, where other kinds add to the position.
    call.position[2] = p.limbAnchors[5];
    poseAxisTurn(2, theta, out);
}

void poseWheel(PoseCall& call, float out[4])
{
    const float theta = poseTheta(call);
    call.pose->displayAngle = theta;
    // Speed is a length and so not negative: the wheel turns the same way in either direction of
    // travel. A speed of 10 adds 0.02 radians per call.
    call.pose->phaseA += poseSpeed(call) * 0.002f;
    poseTwoTurns(0, call.pose->phaseA, 2, call.facingLeft ? -theta : theta, out);
}

void poseFixed(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float theta = poseTheta(call);
    p.displayAngle = theta;
    p.poseTriple[0] = poseWord(call, 3);
    p.poseTriple[1] = poseWord(call, 4);
    p.poseTriple[2] = poseWord(call, 5);
    p.limbValues[5] = poseWord(call, 8);
    // A steady spin of half a radian per call, independent of the parameters copied above.
    p.limbValues[4] += 0.5f;
    poseFacing(call, theta, out);
}

// Two unrelated rhythms keep the motion from looking mechanical: the sideways swing repeats after
// about 126 calls, the bob in poseTriple[1] after about 27.
void poseWaddle(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float theta = poseTheta(call);
    p.displayAngle = theta;
    p.phaseA += 0.05f;
    const float c = 0.25f * std::sin(p.phaseA);
    p.phaseB += 0.23f;
    p.poseTriple[1] = 0.06f * std::sin(p.phaseB);
    // The swing of up to 0.25 is centred 0.5 radians off the side view, mirrored for the left: 0.5
    // or pi - 0.5.
    const float a = call.facingLeft ? c + kPosePi - 0.5f : c + 0.5f;
    if (poseFlag(call, 9)) {
        poseLoopSound(call);
    }
    poseTwoTurns(2, call.facingLeft ? -theta : theta, 1, a, out);
    poseNormalise(out);
}

void poseIdleSway(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float theta = poseTheta(call);
    p.displayAngle = theta;
    p.phaseA += 0.075f;
    const float s = std::sin(p.phaseA);
    p.limbValues[4] += 0.3f;
    const float target = call.facingLeft ? 3.0f * kPoseHalfPi - 0.5f : kPoseHalfPi + 0.5f;
    // The yaw covers 5 percent of the remaining way per call, so a change of facing shows as a
    // turn. From 2.07 to 4.21, the first step is about 0.107.
    p.yaw += (target - p.yaw) * 0.05f;
    poseLoopSound(call);
    const float phi = 0.25f * s + p.yaw;
    poseBlink(call);
    poseTwoTurns(1, phi, 2, theta, out);
}

void poseFlight(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float vx = poseVx(call);
    const float vy = poseVy(call);
    // At zero velocity there is no direction to aim at, so the last angle is held.
    if (vx != 0.0f || vy != 0.0f) {
        // The target is the slope of the flight path, using the absolute vx so that left and right
        // mirror each other. Level flight gives 0; vx = 1 and vy = 1 give -pi/4; vx = -1 and vy =
        // 1 give pi/4.
        p.displayAngle += (kPoseHalfPi - std::atan2(std::fabs(vx), vx < 0.0f ? vy : -vy) - p.displayAngle) * 0.1f;
    }
    // The side comes from the direction of flight, not from facingLeft; a vx of zero counts as
    // right. The values are 3 pi/2 - 0.5 and pi/2 + 0.5.
    const float target = call.body->GetLinearVelocity().x.raw() < 0 ? 4.212389f : 2.0707965f;
    p.yaw += (target - p.yaw) * 0.1f;
    if (poseFlag(call, 9)) {
        poseLoopSound(call);
    }
    poseTwoTurns(1, p.yaw, 2, p.displayAngle, out);
}

// Ties the unit's motion to its emitter's counter: it winds up during the last second before an
// emission, gets a kick just before it, and spins round afterwards. Without an emitter only the
// idle bob, sway and yaw remain.
void poseEmitter(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float theta = poseTheta(call);
    p.displayAngle = theta;
    p.poseSpin += 0.04f;
    if (const auto* emitter = static_cast<const CompUnitEmitter*>(call.owner->getComponent(CompUnitEmitter::TYPE))) {
        const float n = static_cast<float>(emitter->emitCounter());
        const float interval = emitter->liveFloat(CompUnitEmitter::EMIT_INTERVAL);
        // One count before the interval is reached, the spring below gets its upward kick.
        if (interval - 1.0f == n) {
            p.springVelocity = 0.05f;
        }
        // Seconds left at 60 counts per second: an interval of 120 and a counter of 90 leave 0.5.
        const float r = interval / 60.0f - n / 60.0f;
        if (r < 1.0f) {
            if (r < 0.8f) {
                p.poseSquash += (1.2f - p.poseSquash) * 0.03f;
            }
            // The wind-up stops at pi/4. The same min brings an angle left at 2 pi by the last
            // spin straight down to pi/4, and the yaw easing below smooths the change.
            p.chargeAngle() = std::min(p.chargeAngle() + 0.01f, kPosePi / 4.0f);
        } else if (n / 60.0f > 0.3f) {
            p.poseSquash += (0.0f - p.poseSquash) * 0.05f;
            // A full 2 pi points the same way as 0, so the unit ends its spin in its normal
            // direction.
            p.chargeAngle() = std::min(p.chargeAngle() + 0.1f, kPoseTwoPi);
        }
    }
    // pi/30 per call, so the sway repeats after 60 calls and the bob at half the phase after 120.
    p.phaseA += 0.10471976f;
    const float s = std::sin(p.phaseA);
    const float d = p.phaseB;
    // A damped spring with phaseB as offset and springVelocity as speed. From rest, a kick of 0.05
    // gives an offset of 0.05 and leaves a speed of 0.047; the next call pulls back by 0.003 and
    // reaches about 0.094.
    const float e = p.springVelocity + d * -0.6f / 10.0f;
    p.phaseB = d + e;
    p.springVelocity = e * 0.94f;
    call.position[1] += p.phaseB + 0.08f * std::sin(p.phaseA / 2.0f);
    p.sway = s * poseWord(call, 9);
    const float target = call.facingLeft ? 3.0f * kPoseHalfPi - (p.chargeAngle() + 0.5f)
                                         : p.chargeAngle() + 0.5f + kPoseHalfPi;
    float turn = target - p.yaw;
    // Takes the shorter way round: a yaw of -2 and a target of 4.21 differ by 6.21, which becomes
    // about -0.07.
    if (turn > kPosePi) {
        turn -= kPoseTwoPi;
    }
    if (turn < -kPosePi) {
        turn += kPoseTwoPi;
    }
    p.yaw += turn * 0.1f;
    if (p.yaw > kPosePi) {
        p.yaw -= kPoseTwoPi;
    }
    if (p.yaw < -kPosePi) {
        p.yaw += kPoseTwoPi;
    }
    poseLoopSound(call);
    const float phi = p.sway + p.yaw;
    poseBlink(call);
    poseTwoTurns(1, phi, 2, theta, out);
}

void poseSwing(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float theta = poseTheta(call);
    p.displayAngle = theta;
    if (!p.tail) {
        p.tail = std::make_unique<Verlet2D>(Verlet2D::createPendulum(0.7f, call.position[0], call.position[1]));
    }
    float local[3] = {0.0f, 0.0f, 0.0f};
    if (call.hooks->keyframesActive()) {
        call.hooks->evaluateKeyframes(local);
    }
    float y = local[1];
    const int32_t length = call.body->GetLinearVelocity().Length().raw();
    // The swing rate is 0.5 plus about 0.156 times the speed, capped at 1.5: a speed of 3.2 gives
    // about 1.0, and the cap is reached near 6.4.
    const float b = std::min(static_cast<float>(((length >> 8) * 40) + 32768) / 65536.0f, 1.5f);
    const float speed = poseWord(call, 9);
    float w = p.phaseB + speed * b;
    // Between pi/2 and 3 pi/2 the sine falls from 1 to -1. This down stroke gets three extra
    // steps, so it runs four times as fast as the up stroke, and the sound comes when the extra
    // steps carry it past the end.
    if (w >= kPoseHalfPi && w <= 3.0f * kPoseHalfPi) {
        w += 3.0f * speed * b;
        if (w > 3.0f * kPoseHalfPi) {
            call.hooks->motionSound(call.owner, true);
        }
    }
    if (w >= kPoseTwoPi) {
        w -= kPoseTwoPi;
    }
    p.phaseB = w;
    p.swingLean = 0.95f * std::sin(w);
    // Ranges from 0.3 to 2.3, so the tilts, the drop in height and the limb lift keep their sign
    // through the stroke.
    const float c = std::sin(w) + 1.3f;
    poseAxisTurn(2, -c, p.tiltDown);
    poseAxisTurn(2, c, p.tiltUp);
    y += 0.14f * std::sin(w / 2.0f);
    call.position[1] -= c * poseWord(call, 7);
    if (p.shakeStrength != 0.0f) {
        p.shakeLevel = std::clamp(p.shakeLevel + p.shakeStrength * 0.006f, 0.0f, 1.0f);
        // The fourth power keeps the shake faint at first: a level of 0.5 gives 0.0625, a level of
        // 1 gives 1.
        const float k = p.shakeLevel * p.shakeLevel * p.shakeLevel * p.shakeLevel;
        // The cursor is held by reference and shared with other users of the visual random table.
        // Two entries are consumed, one for x and one for y, so the axes shake independently.
        uint32_t& cursor = VisualRandom::cursor();
        call.position[0] += k * VisualRandom::at(cursor + 1);
        cursor += 2;
        call.position[1] += k * VisualRandom::at(cursor);
        y += call.facingLeft ? -20.0f * k : 20.0f * k;
    }
    p.limbValues[1] = p.limbValues[4] = c * 0.1f + poseWord(call, 4);
    p.limbValues[0] = poseWord(call, 5);
    p.limbValues[3] = -poseWord(call, 5);
    const float phi = (call.facingLeft ? 3.0f * kPoseHalfPi : kPoseHalfPi) + (call.facingLeft ? -0.5f : 0.5f) + y;
    poseBlink(call);
    poseTwoTurns(1, phi, 2, theta, out);
}

// The walking kinds' ground memory: 8 calls after the last touch.
int32_t poseGroundTicks(PoseCall& call)
{
    // A touch makes this call return 8; without another, the next seven return 7 down to 1 and the
    // eighth returns 0. The stored count then runs below zero, which the gaits read as being off
    // the ground. Short hops therefore do not interrupt a walk.
    if (isTouchingSolid(call.body)) {
        call.pose->groundTicks = 8;
    }
    const int32_t g = call.pose->groundTicks;
    call.pose->groundTicks = g - 1;
    return g;
}

bool poseFree(const PoseCall& call)
{
    // True when neither FLAG_SLIPPERY (0x800) nor 0x4000 is set.
    return (static_cast<uint32_t>(call.owner->flags) & 0x4800u) == 0;
}

// Moves the walking blend towards 1 by 5 percent of the gap per call, and towards 0 by only 2
// percent, so the gait starts faster than it fades.
void poseEaseBlend(PoseCall& call)
{
    UnitPose& p = *call.pose;
    if (poseFree(call)) {
        p.phaseB += 0.05f * (1.0f - p.phaseB);
    } else {
        p.phaseB += 0.02f * (0.0f - p.phaseB);
    }
}

float poseScale(const PoseCall& call)
{
    return call.owner->initialTransform.scale[0];
}

// Sets both feet in step with the body: limbValues 0 to 2 for one foot, 3 to 5 for the other. The
// stride f moves them in opposite directions, and the sign of b decides which one is lifted.
void placeFeetEven(PoseCall& call, float a, float b, float bounce, float scale)
{
    UnitPose& p = *call.pose;
    const float e0 = poseWord(call, 6), e1 = poseWord(call, 7), e2 = poseWord(call, 8), h = poseWord(call, 9);
    p.shakeLevel = std::max(b, 0.0f);
    float f = (a / 60.0f) * 12.0f * p.phaseB * p.sway;
    if (call.facingLeft) {
        f = -f;
    }
    p.limbValues[0] = e0 + f;
    // The lift is divided by the unit's scale: 0.1 at scale 2 is stored as 0.05. Subtracting the
    // bounce keeps a standing foot down while the body rises.
    p.limbValues[1] = e1 + (p.shakeLevel * h - bounce) / scale;
    p.limbValues[2] = e2;
    p.shakeStrength = b > 0.0f ? 0.0f : -b;
    p.limbValues[3] = e0 - f;
    p.limbValues[4] = e1 + (p.shakeStrength * h - bounce) / scale;
    p.limbValues[5] = -e2;
}

// Like placeFeetEven, but with the stride in the third value of each foot and uneven lifts.
// Returns true when a foot that was raised at the last call is set down now, which the callers use
// for the step sound. A b of exactly 0 clears both lifts without reporting a step.
bool placeFeetStepped(PoseCall& call, float a, float b, float bounce, float scale)
{
    UnitPose& p = *call.pose;
    const float e0 = poseWord(call, 6), e1 = poseWord(call, 7), e2 = poseWord(call, 8), h = poseWord(call, 9);
    bool touched = false;
    const float s = call.facingLeft ? -p.sway : p.sway;
    if (b < 0.0f) {
        touched = p.shakeLevel != 0.0f;
        p.shakeLevel = 0.0f;
    } else if (b > 0.0f) {
        // The exponent shapes the lift: for b = 0.0625, 0.25 gives a high 0.5 and 0.75 a low
        // 0.125. The two feet use the exponents the other way round for the same sway.
        p.shakeLevel = std::pow(b, s >= 0.0f ? 0.25f : 0.75f);
    } else {
        p.shakeLevel = 0.0f;
    }
    float f = (a / 60.0f) * 10.0f * p.phaseB * p.sway;
    if (!call.facingLeft) {
        f = -f;
    }
    p.limbValues[0] = e2;
    p.limbValues[1] = e1 + p.shakeLevel * h / scale - bounce;
    p.limbValues[2] = e0 + f;
    if (b > 0.0f) {
        touched = touched || p.shakeStrength != 0.0f;
        p.shakeStrength = 0.0f;
    } else if (b < 0.0f) {
        p.shakeStrength = std::pow(-b, s >= 0.0f ? 0.75f : 0.25f);
    } else {
        p.shakeStrength = 0.0f;
    }
    p.limbValues[3] = -e2;
    p.limbValues[4] = e1 + p.shakeStrength * h / scale - bounce;
    p.limbValues[5] = e0 - f;
    return touched;
}

// Advances one two-point pendulum hung from the unit and turns its direction into a limb rotation.
// A missing tail leaves the limb values as they are.
void stepTail(PoseCall& call, int index, const float gravity[2], bool withAngle, float swing)
{
    UnitPose& p = *call.pose;
    Verlet2D* tail = index == 0 ? p.tail.get() : p.secondTail.get();
    if (tail == nullptr || tail->points.size() < 2) {
        return;
    }
    Verlet2D::Point& p0 = tail->points[0];
    Verlet2D::Point& p1 = tail->points[1];
    // Pushes the hanging end sideways with the body's swing, but only while it hangs more than 0.2
    // below its anchor. The two tails are pushed in opposite directions.
    if ((call.liveFlags & 0x2u) != 0 && p1.y - p0.y < -0.2f) {
        float target = call.facingLeft ? -swing : swing;
        if (index == 0) {
            target = -target;
        }
        p1.accelerationX += (target - (p1.x - p0.x)) * 2.0f * p1.gravityFactor;
    }
    if (poseFlag(call, 4) && p1.y < -7.5f) {
        // Halves the distance below -7.5 on each call: -9.5 becomes -8.5, then -8.
        p1.y = p1.y - (p1.y + 7.5f) * 0.5f;
    }
    // The previous position is set along with the current one, so moving the anchor does not give
    // it a velocity of its own in the Verlet step.
    p0.x = p0.previousX = call.position[0] + p0.offsetX;
    p0.y = p0.previousY = call.position[1] + p0.offsetY;
    tail->step(gravity[0], gravity[1], 1.0f / 60.0f);
    const Verlet2D::Point& a = tail->points[0];
    const Verlet2D::Point& b = tail->points[1];
    // A tail hanging straight down gives pi + pi = 2 pi, which is the same as no turn.
    float angle = std::atan2(call.facingLeft ? b.x - a.x : a.x - b.x, b.y - a.y) + kPosePi;
    if (withAngle) {
        // Takes the body's tilt out again, so the tail hangs by gravity even when the body it is
        // drawn on leans.
        angle += call.facingLeft ? p.displayAngle : -p.displayAngle;
    }
    const float w3 = poseWord(call, 3), w4 = poseWord(call, 4), w5 = poseWord(call, 5);
    if (index == 1) {
        poseAxisTurn(0, -angle, p.limbTurnB);
    } else {
        poseAxisTurn(0, kPoseTwoPi - angle, p.limbTurnA);
        p.limbAnchors[0] = w5;
        p.limbAnchors[1] = w4;
        p.limbAnchors[2] = w3;
        // The first tail also fills limb B, for units with one tail. A second tail must therefore
        // be stepped after the first, or its turn would be overwritten.
        poseCopy(p.limbTurnA, p.limbTurnB);
    }
    p.limbAnchors[3] = -w5;
    p.limbAnchors[4] = w4;
    p.limbAnchors[5] = w3;
}

void poseYawResult(PoseCall& call, float angleY, float out[4])
{
    UnitPose& p = *call.pose;
    const float target = call.facingLeft ? 4.712389f - 0.5f : kPoseHalfPi + 0.5f;
    p.yaw += (target - p.yaw) * 0.05f;
    poseTwoTurns(1, angleY + p.yaw, 2, p.displayAngle, out);
}

// Walks without tails. The phase follows the square root of the speed, and phaseB fades bounce and
// stride in and out. The angles are kept in poseAngles for parts that follow this root.
void poseWalk(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    const float vx = poseVx(call);
    const float d = std::sqrt(std::fabs(vx));
    // Moving against the facing runs the legs backwards: a vx of -4 adds 0.4 when facing left and
    // takes 0.4 off when facing right.
    p.phaseA += d * 0.2f * (vx < 0.0f ? -1.0f : 1.0f) * (call.facingLeft ? -1.0f : 1.0f);
    const float s = std::sin(p.phaseA);
    const float c = std::cos(p.phaseA);
    const int32_t g = poseGroundTicks(call);
    // Counts as walking below a horizontal speed of 12.25, since d is the square root, and with
    // ground contact in the last few calls.
    const bool walking = d < 3.5f && g > 0;
    if (walking && poseFree(call)) {
        p.phaseB += (1.0f - p.phaseB) * 0.05f;
    } else {
        p.phaseB -= p.phaseB * 0.02f;
    }
    p.displayAngle = poseTheta(call);
    const float scale = poseScale(call);
    p.poseSquash += (std::min(d * 0.1f * (p.phaseB + 1.0f), 0.9f) - p.poseSquash) * 0.1f;
    p.sway = s;
    float angles[3] = {0.0f, s * s * s * p.poseSquash * 0.5f, 0.0f};
    p.springVelocity = std::min(d * 0.08f, 0.13f) * std::fabs(s) * p.phaseB;
    call.position[1] += p.springVelocity;
    const uint32_t even = call.saved[10];
    // The word is accepted as the integer 19 or as the float 19.0, which have different bit
    // patterns.
    if (even == 19u || poseWord(call, 10) == 19.0f) {
        placeFeetEven(call, d * 0.5f, c * p.phaseB, p.springVelocity, scale);
    } else if (placeFeetStepped(call, d * 0.5f, c * p.phaseB, p.springVelocity, scale) && walking) {
        call.hooks->motionSound(call.owner, false);
    }
    if (call.hooks->keyframesActive()) {
        // Active keyframes get the computed angles and may change them; this comes after the feet,
        // which keep the gait's own motion.
        call.hooks->evaluateKeyframes(angles);
    }
    if (poseFlag(call, 2)) {
        poseBlink(call);
    }
    std::memcpy(p.poseAngles, angles, sizeof angles);
    const float y = angles[1] + (call.facingLeft ? 2.6415927f : 0.5f);
    const float z = call.facingLeft ? -p.displayAngle : p.displayAngle;
    float zy[4];
    float x[4];
    poseTwoTurns(2, z, 1, y, zy);
    poseAxisTurn(0, angles[0], x);
    poseProduct(zy, x, out);
    poseNormalise(out);
}

void poseTailedWalk(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    if (poseFlag(call, 2)) {
        poseBlink(call);
    }
    // The tail is made at the first call that needs it and kept in the pose. Flag 8 marks a unit
    // drawn with fixed limbs, which gets none here.
    if (!p.tail && !poseFlag(call, 8)) {
        p.tail = std::make_unique<Verlet2D>(
            Verlet2D::createPendulum(poseFlag(call, 4) ? 2.0f : 0.7f, call.position[0], call.position[1]));
    }
    p.smoothedSpeedX += (poseVx(call) - p.smoothedSpeedX) * 0.15f;
    const float u = p.smoothedSpeedX;
    if (poseFlag(call, 3) && !p.secondTail) {
        p.secondTail = std::make_unique<Verlet2D>(Verlet2D::createPendulum(0.7f, call.position[0], call.position[1]));
    }
    float t = u < 0.0f ? -p.gaitScale : p.gaitScale;
    // Reads the count left by the previous call, because poseGroundTicks runs further down. Off
    // the ground the legs move at half the rate.
    if (p.groundTicks < 0) {
        t *= 0.5f;
    }
    // The floor of 0.3 keeps the gait moving slowly when the unit stands still.
    const float o = std::max(std::sqrt(std::fabs(u)), 0.3f);
    p.phaseA += t * o * 0.1f;
    const float s = std::sin(p.phaseA);
    const float c = std::cos(p.phaseA);
    const int32_t g = poseGroundTicks(call);
    // gaitScale speeds up the phase and its inverse shortens the stride: at 2 the unit takes steps
    // twice as often and half as long.
    const float r = 1.0f / p.gaitScale;
    poseEaseBlend(call);
    p.displayAngle = poseTheta(call);
    const float scale = poseScale(call);
    float angles[3] = {0.0f, 0.0f, 0.0f};
    float cap;
    const int unitType = call.owner->unitType;
    if (unitType == 5 || unitType == 58) {
        p.poseSquash += (std::min(o * 0.2f * (p.phaseB + 1.0f), 1.0f) - p.poseSquash) * 0.1f;
        // Multiplying by the absolute value keeps the sign of the swing; a plain square would turn
        // the body to one side only.
        angles[1] = s * std::fabs(s) * p.poseSquash;
        cap = std::min(1.2f * p.bounceLimit, r * o * 0.2f);
    } else {
        const float signedO = call.facingLeft ? -o : o;
        p.poseSquash += (std::min(signedO * 0.1f * (p.phaseB + 1.0f), 0.9f) - p.poseSquash) * 0.1f;
        angles[1] = s * s * s * p.poseSquash;
        cap = std::min(r * o * 0.2f, p.bounceLimit);
    }
    p.sway = s;
    // The bounce peaks twice per cycle, once per step, and is shifted by 0.3 radians against the
    // feet, mirrored with the facing.
    p.springVelocity = p.phaseB * cap * std::sqrt(std::fabs(std::cos(p.phaseA + (call.facingLeft ? 0.3f : -0.3f))));
    call.position[1] += p.springVelocity;
    const float gravity[2] = {0.0f, poseFlag(call, 5) ? 1.5f : -1.5f};
    if (poseFlag(call, 8)) {
        poseCopy(kFlippedTurn, p.limbTurnA);
        poseCopy(kFlippedTurn, p.limbTurnB);
        const float w3 = poseWord(call, 3), w4 = poseWord(call, 4), w5 = poseWord(call, 5);
        const float anchors[6] = {w5, w4, w3, -w5, w4, w3};
        std::memcpy(p.limbAnchors, anchors, sizeof anchors);
    } else {
        // The first tail goes first because it also writes limb B, which the second one then
        // replaces.
        stepTail(call, 0, gravity, true, angles[1]);
        if (poseFlag(call, 3)) {
            stepTail(call, 1, gravity, true, angles[1]);
        }
    }
    if (placeFeetStepped(call, r * o, c, p.springVelocity, scale) && g > 0) {
        call.hooks->motionSound(call.owner, false);
    }
    if (unitType == 5) {
        const float e = call.facingLeft ? p.bounceLimit * std::sin(2.0f * p.phaseA)
                                        : p.bounceLimit * std::sin(2.0f * p.phaseA + kPosePi - 0.5f);
        // Unit type 5 sways twice per cycle, and both feet get an offset of the same size in their
        // third value.
        call.position[0] += call.facingLeft ? -e : e;
        p.limbValues[2] += e;
        p.limbValues[5] += e;
    }
    const float k = p.springVelocity * 0.9f / scale;
    p.poseTriple[0] = 0.0f;
    p.poseTriple[1] = 0.52f + k;
    p.poseTriple[2] = -0.48f - k;
    if (call.hooks->keyframesActive()) {
        call.hooks->evaluateKeyframes(angles);
        std::memcpy(p.poseAngles, angles, sizeof angles);
    } else {
        const float omega = static_cast<float>(call.body->GetAngularVelocity().raw()) / 65536.0f;
        // Without keyframes, parts that follow this root lean with its spin: the angular velocity,
        // limited to 1 either way, is approached by 5 percent per call.
        p.poseAngles[0] += (std::clamp(omega, -1.0f, 1.0f) - p.poseAngles[0]) * 0.05f;
        p.poseAngles[1] = angles[1];
        p.poseAngles[2] = angles[2];
    }
    poseYawResult(call, angles[1], out);
}

void poseFlapWalk(PoseCall& call, float out[4])
{
    UnitPose& p = *call.pose;
    if (poseFlag(call, 2)) {
        poseBlink(call);
    }
    const float vx = poseVx(call);
    const float o = std::max(std::sqrt(std::fabs(vx)), 0.3f);
    p.phaseA += (vx < 0.0f ? -1.0f : 1.0f) * (p.groundTicks < 0 ? 0.5f : 1.0f) * o * 0.1f;
    const float s = std::sin(p.phaseA);
    poseGroundTicks(call);
    poseEaseBlend(call);
    p.displayAngle = poseTheta(call);
    const float scale = poseScale(call);
    const float signedO = call.facingLeft ? -o : o;
    p.poseSquash += (std::min(signedO * 0.1f * (p.phaseB + 1.0f), 0.9f) - p.poseSquash) * 0.1f;
    p.sway = s;
    float angles[3] = {0.0f, s * s * s * p.poseSquash, 0.0f};
    p.springVelocity = std::min(o * 0.2f, 0.13f) * std::fabs(s) * p.phaseB;
    call.position[1] += p.springVelocity;
    // At rest the two limbs are held at 0.1 radians to opposite sides; the largest bounce of 0.13
    // swings them through to 0.16 on the other side.
    const float f = 2.0f * p.springVelocity - 0.1f;
    poseAxisTurn(0, f, p.limbTurnB);
    poseAxisTurn(0, -f, p.limbTurnA);
    p.poseTriple[0] = 0.02f;
    p.poseTriple[1] = p.springVelocity * 0.8f / scale;
    p.poseTriple[2] = 0.0f;
    if (call.hooks->keyframesActive()) {
        call.hooks->evaluateKeyframes(angles);
    }
    std::memcpy(p.poseAngles, angles, sizeof angles);
    poseYawResult(call, angles[1], out);
}

// Shared by callers that pass no hooks, so the routines can call hooks without a null check. It
// holds no state of its own here.
PoseHooks g_silentPoseHooks;

} // namespace

PoseHooks::~PoseHooks() = default;
void PoseHooks::blink() {}
bool PoseHooks::keyframesActive()
{
    // With this default the routines skip evaluateKeyframes, which may therefore stay empty.
    return false;
}
void PoseHooks::evaluateKeyframes(float*) {}
void PoseHooks::loopSound(GameObject*, float) {}
void PoseHooks::motionSound(GameObject*, bool) {}

// Quaternion for a turn about one axis, 0 for x, 1 for y, 2 for z. It uses half the angle: a
// quarter turn stores the sine and cosine of 45 degrees. The scaling only removes rounding errors.
void poseAxisTurn(int axis, float angle, float out[4])
{
    float s = std::sin(angle * 0.5f);
    float c = std::cos(angle * 0.5f);
    const float square = s * s + c * c;
    if (square != 1.0f && square > 0.0f) {
        const float length = std::sqrt(square);
        s /= length;
        c /= length;
    }
    out[0] = out[1] = out[2] = 0.0f;
    out[axis] = s;
    out[3] = c;
}

void poseProduct(const float p[4], const float q[4], float out[4])
{
    // The results are collected in locals before out is written, so out may be the same array as p
    // or q.
    const float x = p[3] * q[0] + p[0] * q[3] + p[1] * q[2] - p[2] * q[1];
    const float y = p[3] * q[1] - p[0] * q[2] + p[1] * q[3] + p[2] * q[0];
    const float z = p[3] * q[2] + p[0] * q[1] - p[1] * q[0] + p[2] * q[3];
    const float w = p[3] * q[3] - p[0] * q[0] - p[1] * q[1] - p[2] * q[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

void poseNormalise(float q[4])
{
    const float square = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // An all-zero quaternion has no direction and is left alone rather than divided by zero.
    if (square == 1.0f || square <= 0.0f) {
        return;
    }
    const float length = std::sqrt(square);
    for (int i = 0; i < 4; ++i) {
        q[i] /= length;
    }
}

void poseSlerp(const float a[4], const float b[4], float f, float out[4])
{
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1.0f;
    // A quaternion and its negative are the same turn, so b is flipped when the dot product is
    // negative, and the blend takes the shorter way.
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    float wa = 1.0f - f;
    float wb = f;
    // Above 0.95, about 18 degrees between the quaternions, the sine gets small and the division
    // imprecise, so the plain linear weights are kept. That result is slightly shorter than unit
    // length and is not normalised here.
    if (d <= 0.95f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - f) * theta) / s;
        wb = std::sin(f * theta) / s;
    }
    wb *= sign;
    for (int i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + wb * b[i];
    }
}

// Entry point for the pose kinds. Missing hooks are replaced, while any other missing pointer
// gives the identity turn and leaves the pose unchanged. The saved block needs at least 11 words,
// since poseWalk reads word 10.
void computeUnitPose(int kind, PoseCall& call, float out[4])
{
    if (call.hooks == nullptr) {
        call.hooks = &g_silentPoseHooks;
    }
    if (call.body == nullptr || call.pose == nullptr || call.saved == nullptr || call.position == nullptr ||
        call.owner == nullptr) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    switch (kind) {
    case 1: poseTurning(call, out); break;
    case 2: poseFlight(call, out); break;
    case 3: poseFixed(call, out); break;
    case 4: poseTailedWalk(call, out); break;
    case 5: poseSwing(call, out); break;
    case 6: poseIdleSway(call, out); break;
    case 7: poseWaddle(call, out); break;
    case 8: poseWalk(call, out); break;
    case 9: poseFollowRoot(call, out); break;
    case 10: poseRolling(call, out); break;
    case 11: poseBlinkOnly(call, out); break;
    case 12: poseRecoil(call, out); break;
    case 13: poseFlapWalk(call, out); break;
    case 14: poseDepthShift(call, out); break;
    case 15: poseWheel(call, out); break;
    // The bare body angle: no facing, no hooks and no change to the pose state.
    case 16: poseAxisTurn(2, poseTheta(call), out); break;
    case 17: poseEmitter(call, out); break;
    default: poseDefault(call, out); break;
    }
}

} // namespace kv
