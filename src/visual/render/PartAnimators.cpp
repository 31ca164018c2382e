/*
 * Works out where the moving parts of a unit body go in a frame and sends each to be drawn. A
 * drawer reads the unit's pose by number and its parameters, builds a matrix for a part, and then
 * either pushes a BodyDrawItem onto a UnitBodyQueues queue or draws at once, as the flags ask.
 * State kept between frames lives in the pose's drawn record: the smoothed heading, the claw phase
 * and an optional anchor. updateBodyHeading steps that heading from inside drawLimbPair and
 * drawArmChain, while drawTurnedPart only reads it, so it sees whatever the last step left.
 */
#include "visual/render/PartAnimators.h"

#include <cmath>

#include "battle/components/CompPhysical.h"
#include "battle/components/JointCommon.h"
#include "battle/components/types/CompSnatcher.h"
#include "battle/components/types/CompSticky.h"
#include "battle/objects/GameObject.h"
#include "foundation/models/ResourceObject.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/PoseValues.h"
#include "visual/render/RenderMath.h"
#include "visual/resources/WorldMaterials.h"

namespace kv {

namespace {

constexpr float kAnimPi = 3.14159265f;
const float kAnimWhite0[4] = {1, 1, 1, 0};
const float kAnimWhite[4] = {1, 1, 1, 1};
const float kAnimZero[4] = {0, 0, 0, 0};

// Without a pose every number reads 0, including the height scale 44. What a number means depends
// on the drawer: 27 is an offset in drawLimbPair but an angle in drawTiltedPart and drawArmChain.
float animPose(const BodyUnit& u, int index) { return u.pose ? pose::value(*u.pose, index) : 0.0f; }

void animVector(const BodyUnit& u, int first, float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = animPose(u, first + i);
}

// The rest value is the identity quaternion, so a unit without a pose gets unturned parts. With a
// pose the result points into the pose itself and is not a copy.
const float* animRotation(const BodyUnit& u, int which) {
    static const float kRest[4] = {0, 0, 0, 1};
    return u.pose ? pose::rotation(*u.pose, which) : kRest;
}

// The lower bound matters too, because callers form part numbers by adding offsets such as i +
// step.
bool animHasPart(const BodyUnit& u, int32_t part) { return part >= 0 && part < bodyPartCount(u.side, u.unitType); }

// The colours and the matrix are copied into the item, so callers may pass local arrays and
// temporary matrices. The unit type and part are narrowed to one byte, so both must stay within 0
// to 255. The part is not checked here; callers test animHasPart first where it may be absent.
BodyDrawItem animItem(const BodyUnit& u, int32_t part, const f::Matrix4& world, f::Texture* texture, uint8_t material,
                      const float a[4], const float b[4]) {
    BodyDrawItem item;
    item.object = u.object;
    item.texture = texture;
    item.material = material;
    item.unitType = static_cast<uint8_t>(u.unitType);
    item.part = static_cast<uint8_t>(part);
    item.matrix = world;
    for (int k = 0; k < 4; ++k) {
        item.colourA[k] = a[k];
        item.colourB[k] = b[k];
    }
    return item;
}

void animOverlay(const BodyUnit& u, int32_t part, const f::Matrix4& world, int queue = 5) {
    UnitBodyQueues::push(queue, animItem(u, part, world, materialTexture(10), 10, kAnimZero, kAnimZero));
}

// The family's output rule.
void animOutput(const BodyUnit& u, int32_t part, const f::Matrix4& world, f::Texture* texture, uint32_t flags,
                const float colour[4], const float b[4] = nullptr) {
    // The flags are tested in a fixed order, so overlay wins over queued and queued wins over
    // emissive when several are set. The queued case takes the unit's own colours and ignores the
    // colour arguments; the emissive case uses both, with zero for a missing second one; the
    // immediate case uses only the first.
    if (!animHasPart(u, part)) return;
    if (flags & kBodyOverlay) {
        animOverlay(u, part, world);
    } else if (flags & kBodyQueued) {
        UnitBodyQueues::push(2, animItem(u, part, world, texture, 255, u.own->color, u.own->ambient));
    } else if (flags & kBodyEmissive) {
        UnitBodyQueues::push(4, animItem(u, part, world, texture, 255, colour, b ? b : kAnimZero));
    } else {
        drawBodyPartAt(u, u.unitType, part, texture, world, colour);
    }
}

// Position only, without the turn and scale of the unit's matrix. Drawers that start from this
// must add both themselves, which is why they multiply by u.scale[0].
f::Matrix4 animPositionMatrix(const BodyUnit& u) { return rm::translate(u.position[0], u.position[1], u.position[2]); }

}  // namespace

// Cubing keeps the sign of b, while the 31st power holds the limb almost still until b nears 1.
// With shape off, b = -0.5 gives -0.125, but b = 0.5 gives about 0.0000000005.
float limbSwing(float b, bool shape) {
    if (shape) return b * b * b;
    if (b < 0.0f) return b * b * b;
    // b^31 = b^3 * b^28.
    const float b2 = b * b;
    const float b4 = b2 * b2;
    const float b8 = b4 * b4;
    const float b16 = b8 * b8;
    return b * b2 * (b16 * b8 * b4);
}

// Gives 1 for a mirrored body and 0 otherwise, including for a unit with no object or no physical
// component.
int32_t bodyFacing(const BodyUnit& u) {
    if (!u.object || !u.object->physical) return 0;
    return static_cast<const CompPhysical*>(u.object->physical)->mirrored() != 0 ? 1 : 0;
}

float stepBodyHeading(float target, float& heading, float deadZone, float rate) {
    const float z = deadZone;
    // Wraps the target into the range from -pi up to pi: a target of 4 becomes about -2.28.
    float g = target - 2.0f * kAnimPi * std::floor((target + kAnimPi) * 0.15915494f);
    // The dead zone is taken off the target, so the result starts from 0 at the zone's edge and
    // does not jump. With target 0.5, heading 0, zone 0.1 and rate 0.2, the goal is 0.4; the first
    // call returns 0.2 and the second reaches 0.4.
    if (g > z) {
        g -= z;
        // A heading on the other side of the zone is moved by a full turn, so it travels to the
        // goal through the half turn and not through zero. For a goal of 3, a heading of -3
        // becomes about 3.28 and steps down.
        if (heading < -z) heading += 2.0f * kAnimPi;
    } else if (g >= -z) {
        g = 0.0f;
    } else {
        g += z;
        if (heading > z) heading -= 2.0f * kAnimPi;
    }
    const float h = heading;
    // Moves by at most rate in either direction and stops exactly on the goal, so it cannot
    // overshoot and swing back and forth.
    heading = g > h + rate ? h + rate : std::max(g, h - rate);
    return heading;
}

// Each call moves the stored heading one more step, so calling it twice for a unit in one frame
// doubles its turning speed. Without a pose there is nowhere to store a heading and the result is
// 0.
float updateBodyHeading(const BodyUnit& u, int32_t facing) {
    if (!u.pose) return 0.0f;
    float& heading = u.pose->drawn.heading;
    const float z = u.parameter(14);
    const float target = pose::value(*u.pose, 20);
    // A zero dead zone turns smoothing off: the heading jumps to the target, and the facing is not
    // applied.
    if (z == 0.0f) {
        heading = target;
        return heading;
    }
    const float r = u.parameter(15);
    float omega = 0.0f;
    if (u.object && u.object->physical)
        if (const b2Body* body = static_cast<const CompPhysical*>(u.object->physical)->getBody())
            omega = static_cast<float>(body->GetAngularVelocity().raw()) * 3.0517579e-6f;
    // The factor above is 0.2 / 65536, which turns the raw 16.16 spin into a fifth of its value.
    // Parameter 15 is therefore the lowest rate, and spin raises it only beyond 5: a spin of 10
    // gives twice the rate.
    const float d = std::max(std::fabs(omega) * r, r);
    return stepBodyHeading(facing == 1 ? -target : target, heading, z, d);
}

// Draws part i + 1 and then part i, swinging opposite ways on the same phase. The check comes
// before the heading update, so a unit without the second limb does not step its heading here.
void drawLimbPair(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags, const float colour[4]) {
    if (!animHasPart(u, i + 1)) return;
    const int32_t facing = bodyFacing(u);
    const float heading = updateBodyHeading(u, facing);
    float b = animPose(u, 19);
    // A mirrored body runs the swing backwards, matching the negated heading target in
    // updateBodyHeading.
    if (facing == 1) b = -b;
    const float a = u.parameter(16);
    const float s = u.scale[0];
    const f::Matrix4 outer = animPositionMatrix(u);
    const f::Matrix4 turns = rm::turnX(-heading) * rm::turnY(-animPose(u, 21)) * rm::turnY(facing == 0 ? 0.5f : -0.5f);
    // The limb is scaled first, then turned, then moved, so its offset is not multiplied by the
    // unit's scale.
    auto limb = [&](int32_t part, float d, float sign, int offsetFirst) {
        f::Matrix4 local = rm::scale(s);
        float lift = 0.0f;
        if (a != 0.0f) {
            const float theta = sign * d * a;
            local = rm::scale(s) * rm::turnX(theta);
            // A swinging limb is also shifted along its z axis in proportion to its angle. The
            // test keeps a zero scale from dividing by zero.
            lift = s != 0.0f ? theta / s : 0.0f;
        }
        float offset[3];
        animVector(u, offsetFirst, offset);
        local = rm::translate(offset[0], offset[1], offset[2] + lift) * local;
        animOutput(u, part, outer * turns * local, texture, flags, colour);
    };
    limb(i + 1, limbSwing(b, animPose(u, 42) > 0.0f), 1.0f, 23);
    float d2;
    // With the switches at rest this limb uses the cube for positive b and the 31st power for
    // negative b, the reverse of limbSwing above, so the two limbs take turns: at b = 0.5 this one
    // swings 0.125 while the other hardly moves.
    if (animPose(u, 41) > 0.0f) d2 = b;
    else d2 = b > 0.0f ? b * b * b : limbSwing(b < 0.0f ? -b : b, false) * (b < 0.0f ? -1.0f : 1.0f);
    limb(i, d2, -1.0f, 26);
}

// The heading is read as stored and not stepped. The overlay item keeps the unit's matrix without
// the heading turn.
void drawTurnedPart(const BodyUnit& u, int32_t i, const float colour[4], uint32_t flags) {
    if (!animHasPart(u, i)) return;
    if (flags & kBodyOverlay) {
        animOverlay(u, i, u.matrix);
        return;
    }
    drawBodyPartAt(u, u.unitType, i, bodyPartTexture(u.side, u.unitType, i),
                   u.matrix * rm::turnY(u.pose ? u.pose->drawn.heading : 0.0f), colour);
}

// Parts i and i + 1 turn in opposite directions by the same angle, while part 1 acts as a hub
// turned by twice the swing phase.
void drawRotorPair(const BodyUnit& u, int32_t i, const float colour[4], uint32_t flags) {
    const float a = animPose(u, 43);
    const f::Matrix4 m0 = u.matrix * rm::turnZ(-a);
    const f::Matrix4 m1 = u.matrix * rm::turnZ(a);
    const f::Matrix4 hub = u.matrix * rm::turnX(2.0f * animPose(u, 19));
    if (flags & kBodyOverlay) {
        for (auto [part, m] : {std::pair{i, m0}, std::pair{i + 1, m1}, std::pair{1, hub}})
            if (animHasPart(u, part)) animOverlay(u, part, m);
        return;
    }
    f::Texture* texture = bodyPartTexture(u.side, u.unitType, i);
    // Outside the overlay pass the hub still goes through a queue, with the texture of part i,
    // while the two rotors are drawn at once.
    if (animHasPart(u, 1)) UnitBodyQueues::push(6, animItem(u, 1, hub, texture, 12, kAnimZero, kAnimZero));
    if (animHasPart(u, i)) drawBodyPartAt(u, u.unitType, i, texture, m0, colour);
    if (animHasPart(u, i + 1)) drawBodyPartAt(u, u.unitType, i + 1, texture, m1, colour);
}

void drawSmallBody(const BodyUnit& u, int32_t i, const float colour[4]) {
    if (!animHasPart(u, i)) return;
    // These two types queue part 0, although the presence test and the texture use part i.
    if (u.unitType == 52 || u.unitType == 53) {
        BodyDrawItem item = animItem(u, 0, u.matrix, bodyPartTexture(u.side, u.unitType, i), 255, kAnimZero,
                                     u.own->ambient);
        UnitBodyQueues::push(0, item);
    } else if (u.unitType == 54) {
        // Type 54 borrows the body of type 31: the item gets that type's part 0, side 0's texture
        // and the colours of world material 10. The unit type must be overwritten after animItem,
        // which fills in the unit's own.
        const WorldMaterial& m = WorldMaterials::get(10);
        BodyDrawItem item = animItem(u, 0, u.matrix, bodyPartTexture(0, 31, 0), 255, m.color, m.ambient);
        item.unitType = 31;
        UnitBodyQueues::push(2, item);
    } else {
        f::Matrix4 small = u.matrix;
        rm::scaleMatrix3(small, 0.33f);
        drawBodyPartAt(u, u.unitType, i, bodyPartTexture(u.side, u.unitType, i), small, colour);
    }
}

// Shows two arms folded while the snatcher is inactive, and adds three spinning claws while it is
// active. Without the overlay flag everything is queued, whatever the other flags say, so nothing
// is drawn at once.
void drawSnatcherClaws(const BodyUnit& u, f::Texture* texture, uint32_t flags) {
    if (!u.object || !u.pose) return;
    const Component* snatcher = u.object->getComponent(CompSnatcher::TYPE);
    const bool active = snatcher && (snatcher->liveWord(0) & 1u) != 0;
    float& c = u.pose->drawn.clawPhase;
    const uint32_t out = flags & kBodyOverlay ? kBodyOverlay : kBodyQueued;
    float arm[3] = {u.savedParameter(6), u.savedParameter(7), u.savedParameter(8)};
    if (!active) {
        // Resetting the phase makes the next activation play its opening from the start.
        c = 0.0f;
        for (float z : {arm[2], -arm[2]})
            animOutput(u, 1, u.matrix * rm::translate(arm[0], arm[1], z) * rm::turnX(-kAnimPi / 2), texture, out,
                       kAnimWhite);
        return;
    }
    // The phase counts calls, not time, so this must run once per drawn frame. d falls from 1 to 0
    // as the phase reaches 10, which takes about 25 calls; a phase of 5 gives 0.5. The phase keeps
    // growing after that and goes on spinning the claws.
    c += 0.4f;
    const float d = c >= 10.0f ? 0.0f : (10.0f - c) * 0.1f;
    // Three copies of part 3 stand a third of a turn apart, 2.0943952 being 2 pi / 3. Their tilt
    // of -1.5 d eases to zero as they open.
    for (int k = 0; k < 3; ++k)
        animOutput(u, 3,
                   u.matrix * rm::translate(0, 0.5f, 0) * rm::turnY(static_cast<float>(k) * 2.0943952f + c) *
                       rm::turnZ(-1.5f * d),
                   texture, out, kAnimWhite);
    // Stays 0 when there is no sticky component, no latch, or no joint on the first latch, so the
    // arms then keep to the body's own direction. Later latches are not looked at.
    float p = 0.0f;
    if (const auto* sticky = static_cast<const CompSticky*>(u.object->getComponent(CompSticky::TYPE))) {
        const auto& latches = sticky->latches();
        if (!latches.empty() && latches.front().joint) {
            const b2Joint* joint = latches.front().joint;
            const b2Vec2 a = joint->GetAnchorA();
            const b2Vec2 b = joint->GetAnchorB();
            const float angle = std::atan2(static_cast<float>((b.y - a.y).raw()) / 65536.0f,
                                           static_cast<float>((b.x - a.x).raw()) / 65536.0f) + kAnimPi / 2;
            float bodyAngle = 0.0f;
            if (u.object->physical)
                if (const b2Body* body = static_cast<const CompPhysical*>(u.object->physical)->getBody())
                    bodyAngle = static_cast<float>(body->GetAngle().raw());
            // The joint's direction is in world space, so the body's angle is taken off to make it
            // relative to the body. Both are compared as raw 16.16 values, and the division turns
            // the difference back into radians.
            p = (static_cast<float>(b2Fixed::fromFloat(angle).raw()) - bodyAngle) / 65536.0f;
            if (u.side == 1) p = -p;
        }
    }
    // As d goes from 1 to 0 the arms swing from -pi / 2, their folded angle, to 2 - pi / 2, about
    // 0.43, so opening starts close to the folded pose.
    for (float z : {arm[2], -arm[2]})
        animOutput(u, 1,
                   u.matrix * rm::translate(arm[0], arm[1], z) * rm::turnZ(p) * rm::turnX(2.0f * (1.0f - d) - kAnimPi / 2),
                   texture, out, kAnimWhite);
}

void drawTiltedPart(const BodyUnit& u, int32_t i, f::Texture* texture, const float a[4], const float b[4],
                    uint32_t flags) {
    if (!animHasPart(u, i)) return;
    float o[3];
    animVector(u, 35, o);
    // The overlay uses the tilt alone, while the other two outputs also turn the part about its
    // own y axis. The colours a and b reach only the queued item.
    const f::Matrix4 tilt = u.matrix * rm::translate(o[0], o[1], o[2]) * rm::turnZ(animPose(u, 28));
    const f::Matrix4 world = tilt * rm::turnY(animPose(u, 27));
    if (flags & kBodyOverlay) animOverlay(u, i, tilt);
    else if (flags & kBodyQueued) UnitBodyQueues::push(2, animItem(u, i, world, texture, 255, a, b));
    else drawBodyPartAt(u, u.unitType, i, texture, world, kAnimWhite0);
}

void drawWobblePart(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags) {
    // Without the overlay or queued flag nothing is drawn, so a call from an immediate pass has no
    // effect.
    if (!(flags & (kBodyOverlay | kBodyQueued))) return;
    animOutput(u, i, u.matrix * rm::turnY(1.7f * animPose(u, 17)) * rm::turnX(-0.637f), texture, flags, kAnimWhite0);
}

void drawSwingPart(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags) {
    float o[3];
    animVector(u, 35, o);
    const f::Matrix4 base = u.matrix * rm::translate(o[0], o[1], o[2]);
    // The swing is applied only to overlay and queued output; the immediate draw shows the part at
    // its offset without a turn.
    if (flags & (kBodyOverlay | kBodyQueued)) animOutput(u, i, base * rm::turnY(0.8f * animPose(u, 19)), texture, flags, kAnimWhite0);
    else animOutput(u, i, base, texture, 0, kAnimWhite0);
}

void drawTripleLimb(const BodyUnit& u, int32_t i, f::Texture* texture) {
    if (!animHasPart(u, i + 1)) return;
    // Turns by the pose's raw display angle, not the smoothed heading, so this body follows its
    // target without delay.
    const f::Matrix4 base = animPositionMatrix(u) * rm::turnZ(-animPose(u, 20));
    auto draw = [&](int32_t part, const float o[3]) {
        animOutput(u, part, base * rm::translate(o[0], o[1], o[2]) * rm::scale(u.scale[0]), texture, 0, kAnimWhite0);
    };
    float o[3];
    animVector(u, 23, o);
    draw(i + 1, o);
    // The third limb shares the x and y of part i, moved back along x by twice parameter 6, but
    // takes its z from a parameter and not from the pose.
    const float o3[3] = {animPose(u, 26) - 2.0f * u.parameter(6), animPose(u, 27), u.parameter(8)};
    if (animHasPart(u, i + 3)) draw(i + 3, o3);
    animVector(u, 26, o);
    draw(i, o);
}

void drawArmChain(const BodyUnit& u, int32_t i, f::Texture* texture, const float colour[4], uint32_t flags) {
    if (!animHasPart(u, i + 1)) return;
    // Facing is passed as 0, so a mirrored body does not flip the heading target here.
    const float heading = updateBodyHeading(u, 0);
    float anchor[3] = {u.savedParameter(3), u.savedParameter(4), u.savedParameter(5)};
    // An anchor stored in the drawn record replaces the saved parameters as a whole.
    if (u.pose && u.pose->drawn.anchorSet)
        for (int k = 0; k < 3; ++k) anchor[k] = u.pose->drawn.anchor[k];
    const f::Matrix4 base = animPositionMatrix(u) * rm::turnZ(-heading);
    struct Arm {
        int32_t part;
        float ox, oz;
        bool half;
        float b, a;
    };
    const float p24 = animPose(u, 24), p25 = animPose(u, 25), p27 = animPose(u, 27), p28 = animPose(u, 28);
    // Two parts are each drawn twice, at the four sign combinations of the anchor's x and z.
    // Diagonal arms share pose values: the first and last use 24 and 25, the middle two 27 and 28.
    // The arms marked half are turned by half a turn to face the other way.
    const Arm arms[4] = {{i + 1, anchor[0], anchor[2], false, p24, 0.3f - 2 * p25},
                         {i + 1, anchor[0], -anchor[2], true, p27, 2 * p28 - 0.3f},
                         {i + 3, -anchor[0], anchor[2], false, p27, -0.3f - 2 * p28},
                         {i + 3, -anchor[0], -anchor[2], true, p24, 0.3f + 2 * p25}};
    for (const Arm& arm : arms) {
        if (!animHasPart(u, arm.part)) continue;
        f::Matrix4 w = base * rm::translate(arm.ox, anchor[1], arm.oz);
        if (arm.half) w = w * rm::turnY(kAnimPi);
        w = w * rm::turnX(-arm.b) * rm::turnY(arm.a) * rm::scale(u.scale[0]);
        if (flags & kBodyOverlay) animOverlay(u, arm.part, w);
        else drawBodyPartAt(u, u.unitType, arm.part, texture, w, colour);
    }
}

void drawQuatPair(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags, const float a[4],
                  const float b[4]) {
    // The pairing is crossed: part i takes the second anchor and rotation B, and part i + 1 the
    // first anchor and rotation A.
    float pb[3], pa[3];
    animVector(u, 32, pb);
    animVector(u, 29, pa);
    animOutput(u, i, u.matrix * rm::translate(pb[0], pb[1], pb[2]) * rm::quaternion(animRotation(u, 1)), texture,
               flags, a, b);
    animOutput(u, i + 1, u.matrix * rm::translate(pa[0], pa[1], pa[2]) * rm::quaternion(animRotation(u, 0)), texture,
               flags, a, b);
}

void drawQuatPairTilted(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags, const float colour[4]) {
    if (!animHasPart(u, i + 1)) return;
    const int32_t facing = bodyFacing(u);
    const float theta = -0.1f * animPose(u, 19) - animPose(u, 21);
    // Only one of the two parts is drawn, chosen by facing: i for a mirrored body, i + 1
    // otherwise. The anchor and rotation below must be chosen by the same test.
    const int32_t part = facing != 0 ? i : i + 1;
    float o[3];
    animVector(u, facing != 0 ? 32 : 29, o);
    // The scale stands before the translation here, so the anchor offset grows with the unit,
    // unlike in drawLimbPair.
    const f::Matrix4 w = animPositionMatrix(u) * rm::turnY(theta + (facing != 0 ? -0.5f : 0.5f)) *
                         rm::scale(u.scale[0]) * rm::translate(o[0], o[1], o[2]) *
                         rm::quaternion(animRotation(u, facing != 0 ? 1 : 0));
    if (flags & kBodyOverlay)
        UnitBodyQueues::push(part == i ? 0 : 5, animItem(u, part, w, materialTexture(10), 10, colour, u.own->ambient));
    else if (flags & kBodyQueued)
        UnitBodyQueues::push(1, animItem(u, part, w, texture, 2, colour, u.own->ambient));
    else drawBodyPartAt(u, u.unitType, part, texture, w, colour);
}

void drawQuadLimbs(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags) {
    float o[3];
    animVector(u, 26, o);
    const f::Matrix4 m0 = u.matrix * rm::translate(o[0], o[1], o[2]) * rm::quaternion(animRotation(u, 3));
    animVector(u, 23, o);
    const f::Matrix4 m1 = u.matrix * rm::translate(o[0], o[1], o[2]) * rm::quaternion(animRotation(u, 2));
    const ResourceObject* first = bodyPart(u.side, u.unitType, i);
    // The first part decides for both: if it has a skin, both go to separate queues with its own
    // texture, and the texture argument is not used.
    if (first && first->m_skin) {
        f::Texture* own = static_cast<f::Texture*>(first->m_texture);
        const float ones[4] = {1, 1, 1, 1};
        for (auto [part, m] : {std::pair{i, m0}, std::pair{i + 1, m1}}) {
            if (!animHasPart(u, part)) continue;
            if (flags & kBodyOverlay) UnitBodyQueues::push(12, animItem(u, part, m, own, 10, kAnimZero, kAnimZero));
            else UnitBodyQueues::push(7, animItem(u, part, m, own, 255, kAnimZero, ones));
        }
        return;
    }
    for (auto [part, m] : {std::pair{i, m0}, std::pair{i + 1, m1}}) {
        if (!animHasPart(u, part)) continue;
        if (flags & kBodyOverlay)
            UnitBodyQueues::push(0, animItem(u, part, m, materialTexture(10), 10, kAnimZero, kAnimZero));
        else drawBodyPartAt(u, u.unitType, part, texture, m, kAnimZero);
    }
}

// The turn comes before the offset, so the part swings around the body's origin and not around
// itself. Only the height takes the pose's squash: scale 0.5 with squash 0.8 gives 0.5, 0.4, 0.5.
void drawScaledPart(const BodyUnit& u, int32_t i, f::Texture* texture, float angle, float scale) {
    f::Matrix4 w = u.matrix;
    if (angle != 0.0f) w = w * rm::turnZ(angle);
    w = w * rm::translate(u.parameter(11), u.parameter(12), u.parameter(13)) *
        rm::scale(scale, scale * animPose(u, 44), scale);
    animOutput(u, i, w, texture, 0, kAnimWhite0);
}

void drawReachPart(const BodyUnit& u, int32_t i, f::Texture* texture, const float vector[3], float angle,
                   float scale) {
    f::Matrix4 w = u.matrix * rm::translate(vector[0], vector[1], vector[2]);
    if (angle != 0.0f) w = w * rm::turnX(angle);
    // This is the offset of drawScaledPart turned a quarter about the y axis: parameters 1, 2, 3
    // become 3, 2, -1.
    w = w * rm::translate(u.parameter(13), u.parameter(12), -u.parameter(11)) *
        rm::scale(scale, scale * animPose(u, 44), scale);
    animOutput(u, i, w, texture, 0, kAnimWhite0);
}

// Draws a pair mirrored across z, with part i + step on the positive side. The pose's height value
// scales all three axes here, not just the height.
void drawScaledPart2(const BodyUnit& u, int32_t i, f::Texture* texture, int32_t step, float angle) {
    f::Matrix4 base = u.matrix;
    if (angle != 0.0f) base = base * rm::turnX(angle);
    const float h = animPose(u, 44);
    animOutput(u, i + step, base * rm::translate(u.parameter(11), u.parameter(12), u.parameter(13)) * rm::scale(h),
               texture, 0, kAnimWhite);
    animOutput(u, i, base * rm::translate(u.parameter(11), u.parameter(12), -u.parameter(13)) * rm::scale(h), texture,
               0, kAnimWhite);
}

void drawScaledPartPair(const BodyUnit& u, int32_t i, f::Texture* texture, int32_t step, const float offset[3],
                        float angle) {
    f::Matrix4 base = u.matrix * rm::translate(offset[0], offset[1], offset[2]);
    // Bit 0x400 of the unit's animation flags picks the axis of the turn. A zero angle skips the
    // turn, so the bit then makes no difference.
    if (angle != 0.0f) base = base * ((u.animFlags & 0x400u) ? rm::turnZ(angle) : rm::turnX(angle));
    const float h = animPose(u, 44);
    // The pair is mirrored across x, using the quarter-turned offset of drawReachPart.
    animOutput(u, i, base * rm::translate(-u.parameter(13), u.parameter(12), -u.parameter(11)) * rm::scale(h), texture,
               0, kAnimWhite0);
    animOutput(u, i + step, base * rm::translate(u.parameter(13), u.parameter(12), -u.parameter(11)) * rm::scale(h),
               texture, 0, kAnimWhite0);
}

}  // namespace kv
