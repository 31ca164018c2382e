/*
 * Turns a game object into draws of its model parts. drawUnitBody gathers a BodyUnit, picks a
 * recipe by body type, and the recipe either draws parts at once with the given shader or pushes
 * items onto numbered queues that wait for a flush. Some recipes also write the unit's drawn pose
 * state (scale, flicker, bone angle), which lasts beyond the call. The preview path poses a
 * private copy of the prototype's animation, lends it to the same recipes through an override,
 * flushes the queues itself and then removes the override.
 */
#include "visual/render/BodyDispatcher.h"

#include <algorithm>
#include <cmath>

#include "battle/components/types/CompAreaSensor.h"
#include "battle/components/types/CompCriticalDamage.h"
#include "battle/components/types/CompJointRevolute.h"
#include "battle/components/types/CompLaser.h"
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/CompSoftBody.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/WorldMatch.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/world/BattleViewState.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/PartAnimators.h"
#include "visual/render/PoseValues.h"
#include "visual/render/RenderHooks.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "visual/render/RenderMath.h"
#include "visual/resources/WorldMaterials.h"

namespace kv {

namespace {

const float kDispatchWhite0[4] = {1, 1, 1, 0};
const float kDispatchWhite[4] = {1, 1, 1, 1};
const float kDispatchZero[4] = {0, 0, 0, 0};
// Kept between draws and shared by the area sensor bodies: case 28 takes 0.02 off for each
// spinning sensor it draws, so the turn follows the number of draws, not elapsed time.
float g_sensorSpinPhase = 0.0f;

// Bundles what a recipe needs for one drawUnitBody call. It borrows the unit, shader and colour,
// so it must not outlive that call.
struct Recipe {
    const BodyUnit& u;
    f::ShaderI* shader;
    const float* c;
    f::Texture* tex0;
    uint32_t ov;  // kBodyOverlay when the unit's overlay bit is set

    // Qn(part, material, A, B) with tex0 unless another texture, at the
    // render matrix unless another; marked (ov) rows become overlay items.
    void queue(int n, int32_t part, uint8_t material, const float a[4], const float b[4], bool overlayable,
               f::Texture* texture = nullptr, const f::Matrix4* matrix = nullptr, int32_t unitType = -1) const {
        // A part index past the model's count is dropped, so a recipe may name a part that some of
        // its unit types lack. Passing an explicit unitType skips this check.
        if (part >= bodyPartCount(u.side, unitType >= 0 ? unitType : u.unitType) && unitType < 0) return;
        BodyDrawItem item;
        item.object = u.object;
        item.unitType = static_cast<uint8_t>(unitType >= 0 ? unitType : u.unitType);
        item.part = static_cast<uint8_t>(part);
        item.matrix = matrix ? *matrix : u.matrix;
        // The overlay replaces the caller's choice: n, material, texture and both colours are
        // ignored. For example, queue(2, 0, 255, ...) on an overlaid unit ends up in queue 5 with
        // material 10, and the item's colours stay as BodyDrawItem made them.
        if (overlayable && ov) {
            item.texture = materialTexture(10);
            item.material = 10;
            UnitBodyQueues::push(5, item);
            return;
        }
        item.texture = texture ? texture : tex0;
        item.material = material;
        for (int k = 0; k < 4; ++k) {
            item.colourA[k] = a[k];
            item.colourB[k] = b[k];
        }
        UnitBodyQueues::push(n, item);
    }
    // Draws now instead of queueing, so the result lands before queued parts of the same unit,
    // whatever their order in the recipe. The overlay is used here only if the caller passes it in
    // flags.
    void draw(int32_t part, const float colour[4], uint32_t flags = 0) const {
        drawBodyPart(u, u.unitType, part, colour, flags);
    }
    // A uniform keeps its value from one draw to the next, so the tint of an earlier part could
    // carry into a helper that is given no colour. This puts it back to opaque white.
    void whiteU4() const {
        if (shader && shader->hasUniform(f::kUniformColor)) shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
    }
    // The e pair reads the unit's own material and the s pair its side's material; recipes pick
    // one pair or the other to decide whether a part shows side colours.
    const float* ea() const { return u.own->color; }
    const float* eb() const { return u.own->ambient; }
    const float* sa() const { return u.sideEntry->color; }
    const float* sb() const { return u.sideEntry->ambient; }
};

// Queues part 0 at the soft body's own transform when the component exists, and at the unit's
// matrix otherwise. The runtime's scale is copied to the drawn pose as well, with scaleSet marking
// it as filled in.
void recipeSoftBody(const Recipe& r) {
    const BodyUnit& u = r.u;
    f::Matrix4 matrix = u.matrix;
    if (const auto* soft = static_cast<const CompSoftBody*>(u.object->getComponent(CompSoftBody::TYPE))) {
        // The runner advances the soft body each frame; the drawing only reads it.
        matrix = rm::fromArray(soft->runtime().softTransform);
        if (u.pose) {
            for (int k = 0; k < 3; ++k) u.pose->drawn.scale[k] = soft->runtime().softScale[k];
            u.pose->drawn.scaleSet = true;
        }
    }
    float flickered[4];
    // The first call may itself make the flicker nonzero, so the test below must come after it.
    // Each call below the health threshold also moves the stored flicker on, so adding or removing
    // a call changes its speed.
    flickerColour(u, u.sideEntry->ambient, flickered);
    // While the flicker runs it blends from the unit's own ambient colour.
    if (u.pose && u.pose->drawn.flicker != 0.0f) flickerColour(u, u.own->ambient, flickered);
    r.queue(2, 0, 255, r.sa(), flickered, true, nullptr, &matrix);
}

}  // namespace

// Gives half the joint's angle: the raw value is 16.16, and dividing by 131072 instead of 65536
// halves it, so raw 65536 (1.0) returns 0.5. Side 1 gets the opposite sign. A missing unit,
// component or joint gives 0. The stored joint must be a revolute one, since the cast is
// unchecked.
float getJointBodyAngle(const GameObject* unit) {
    if (!unit) return 0.0f;
    const auto* joint = static_cast<const CompJointRevolute*>(unit->getComponent(CompJointRevolute::TYPE));
    if (!joint || !joint->joint()) return 0.0f;
    const float angle = static_cast<float>(static_cast<const b2RevoluteJoint*>(joint->joint())->GetJointAngle().raw()) * (1.0f / 131072.0f);
    return unit->side == 1 ? -angle : angle;
}

// Copies base to out, then blends it towards 2.0 while health is low. The phase lives in the
// unit's drawn pose, so this is not a pure colour function: every call that passes the checks
// advances it. Without an object or pose, out is simply base.
void flickerColour(const BodyUnit& u, const float base[4], float out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = base[k];
    if (!u.object || !u.pose) return;
    const int32_t h = u.object->health;
    // The threshold is the health the unit loses in 180 ticks. A unit that loses nothing per tick
    // has t = 0 and leaves at the next check, which also keeps the division by t below from seeing
    // zero.
    const float t = 180.0f * static_cast<float>(BattleConfig::getUnitLevelStats(u.unitType, u.object->level).m_healthLossPerTick);
    if (h < 1 || static_cast<float>(h) >= t) return;
    // The step is negative and grows as health falls: with t = 1800, health 900 gives 0.1 * (900 /
    // 2700 - 1), about -0.067, so a cycle takes some 15 calls. Near zero health the step
    // approaches -0.1, near t it is about -0.033.
    float f = u.pose->drawn.flicker + 0.1f * (static_cast<float>(h) / (1.5f * t) - 1.0f);
    // Dropping below zero restarts the cycle at full brightness. A flicker still at 0 therefore
    // jumps to 1 on its first call.
    if (f < 0.0f) f = 1.0f;
    u.pose->drawn.flicker = f;
    // At f = 1 the channel is 2.0, at f = 0 it is base again; base 0.2 with f = 0.5 gives 1.1.
    // Alpha keeps the base value.
    for (int k = 0; k < 3; ++k) out[k] = base[k] * (1.0f - f) + 2.0f * f;
}

// Draws one unit with the recipe for its body type. A null shader skips the uniform writes made
// here, and c is the colour that some recipes hand to their immediate parts.
void drawUnitBody(GameObject* object, f::ShaderI* shader, const float c[4]) {
    if (!object) return;
    const BodyUnit u = makeBodyUnit(object);
    if (shader && shader->hasUniform(f::kUniformColor2)) {
        const float* b = u.own->ambient;
        shader->setVec4(f::kUniformColor2, b[0], b[1], b[2], b[3]);
    }
    // Recipes exist for body types 0 to 39. Anything else leaves before the unit counter is
    // raised, though the second colour uniform has been written by then.
    if (u.bodyType < 0 || static_cast<uint32_t>(u.bodyType) > 39u) return;
    ++renderCounters().units;
    const Recipe r{u, shader, c, bodyPartTexture(u.side, u.unitType, 0), u.overlay ? kBodyOverlay : 0u};
    const uint32_t ov = r.ov;
    const float zero3[3] = {0, 0, 0};
    // Without a pose, reads give 0 and bone angle writes are dropped, so recipes can run on a unit
    // that has no animation.
    auto pose = [&](int index) { return u.pose ? pose::value(*u.pose, index) : 0.0f; };
    auto setBoneAngle = [&](float angle) {
        if (u.pose) u.pose->drawn.boneAngle = angle;
    };
    int32_t type = u.bodyType;
    // Body type 34 has two looks: unit types up to 49 take the soft body recipe, and higher ones
    // reach case 34 below.
    if (type == 34 && u.unitType <= 49) type = 37;
    switch (type) {
        case 0: {
            // The pulse; the emitter bit the original clears is left to the particle's own tick.
            const bool pulse = (object->flags & 0x80000u) != 0 || object->age == 0;
            // While pulsing, v swings between 0 and 0.8 around 0.4, one cycle in about 15.7 ticks:
            // tick 0 gives 0.4 and tick 4 almost 0.8. It goes into the first channel of the second
            // colour only.
            const float v = pulse ? 0.4f + 0.4f * std::sin(0.4f * static_cast<float>(bodyPassState().matchTick)) : 0.0f;
            // Stored before the scaled pair is drawn, because the angle is read back from the pose
            // there.
            setBoneAngle(pose(16));
            const float b[4] = {v, 0, 0, 0};
            drawQuatPair(u, 1, r.tex0, kBodyEmissive + ov, c, b);
            drawLimbPair(u, 3, r.tex0, ov, c);
            if (u.animFlags & 4u) {
                r.whiteU4();
                drawScaledPartPair(u, 5, r.tex0, 1, zero3, u.pose ? u.pose->drawn.boneAngle : 0.0f);
            }
            if (ov) r.queue(12, 0, 10, r.ea(), r.eb(), false, materialTexture(10));
            else r.queue(7, 0, 255, kDispatchZero, r.eb(), false);
            break;
        }
        case 1: {
            f::Matrix4 body = u.matrix;
            // Turns the matrix's second and third columns into each other by about 36.5 degrees.
            // The two factors' squares add up to 1, so equally long columns keep their length.
            // Only the copy used for part 0 is tilted; the limbs below still get u.matrix.
            for (int k = 0; k < 4; ++k) {
                const float c1 = u.matrix.m[4 + k], c2 = u.matrix.m[8 + k];
                body.m[4 + k] = 0.80388373f * c1 - 0.59478647f * c2;
                body.m[8 + k] = 0.59478647f * c1 + 0.80388373f * c2;
            }
            r.queue(2, 0, 255, r.ea(), r.eb(), true, nullptr, &body);
            drawWobblePart(u, 7, r.tex0, kBodyQueued + ov);
            drawQuatPair(u, 1, r.tex0, kBodyQueued + ov, kDispatchWhite, kDispatchZero);
            drawLimbPair(u, 3, r.tex0, kBodyQueued + ov, kDispatchWhite);
            drawSwingPart(u, 5, r.tex0, kBodyQueued + ov);
            r.queue(2, 6, 255, r.sa(), r.sb(), true, bodyPartTexture(0, 31, 0));
            r.whiteU4();
            break;
        }
        case 2: r.queue(0, 0, 0, kDispatchZero, kDispatchZero, false, materialTexture(0)); break;
        case 3: {
            r.draw(0, kDispatchWhite0);
            if (u.pose) {
                const auto* sticky = static_cast<const CompSticky*>(object->getComponent(CompSticky::TYPE));
                float* s = u.pose->drawn.scale;
                // No latches sets the scale to 1. Otherwise, and also when the component is
                // missing, it becomes 0.1 more than the unit's present scale, up to 2: 1.0 gives
                // 1.1 and 1.95 gives 2.0. This is written after part 0 is drawn, so that draw is
                // not affected.
                if (sticky && sticky->latches().empty()) {
                    s[0] = s[1] = s[2] = 1.0f;
                } else {
                    const float grown = std::min(u.scale[0] + 0.1f, 2.0f);
                    s[0] = s[1] = s[2] = grown;
                }
                u.pose->drawn.scaleSet = true;
            }
            break;
        }
        case 4:
            r.draw(0, kDispatchWhite0);
            drawQuatPair(u, 1, r.tex0, 0, kDispatchWhite0, kDispatchZero);
            drawLimbPair(u, 3, r.tex0, 0, kDispatchWhite0);
            // Set after the other parts, as it is meant for the pair at part 5, which gets no
            // colour argument. The next drawUnitBody call writes the second colour uniform again
            // at its start, but not this one.
            if (shader && shader->hasUniform(f::kUniformColor)) shader->setVec4(f::kUniformColor, 1, 1, 1, 0.3f);
            if (shader && shader->hasUniform(f::kUniformColor2)) shader->setVec4(f::kUniformColor2, 1, 1, 1, 1);
            drawScaledPartPair(u, 5, r.tex0, 1, zero3, 0.0f);
            break;
        case 5:
        case 21: r.queue(2, 0, 255, r.ea(), r.eb(), true); break;
        case 6:
        case 13:
            // Both rows pass false for overlayable, so these bodies keep their queues and
            // materials even when the overlay bit is set.
            r.queue(2, 0, 255, r.ea(), r.eb(), false);
            r.queue(0, 1, 0, r.ea(), r.eb(), false, materialTexture(0));
            break;
        case 7:
            r.draw(0, c, ov);
            r.queue(1, 1, 1, r.ea(), r.eb(), false);
            break;
        case 8:
            r.draw(0, kDispatchWhite0);
            r.queue(1, 1, 1, kDispatchZero, r.eb(), false);
            break;
        case 9:
            if (u.unitType == 7) r.draw(1, kDispatchWhite0);
            r.queue(1, 0, 1, r.ea(), r.eb(), false);
            break;
        case 10:
            // Under the overlay, parts 0 and 2 move from queue 6 to queue 5; the zero colours
            // given here are then unused. The rotor and the turned part get flags 0 in both cases.
            if (ov) {
                r.queue(5, 0, 10, kDispatchZero, kDispatchZero, true);
                r.queue(5, 2, 10, kDispatchZero, kDispatchZero, true);
            } else {
                r.queue(6, 0, 12, kDispatchZero, r.eb(), false);
                r.queue(6, 2, 12, kDispatchZero, r.eb(), false);
            }
            drawRotorPair(u, 4, kDispatchZero, 0);
            {
                const float black[4] = {0, 0, 0, 1};
                drawTurnedPart(u, 3, black, 0);
            }
            break;
        case 11:
            drawQuadLimbs(u, 1, r.tex0, ov);
            r.queue(1, 0, 2, kDispatchZero, r.eb(), true);
            // Part 4 takes its texture from unit type 15 of the same side, not from tex0, and is
            // tinted with the side's material.
            if (u.unitType == 38) r.queue(2, 4, 255, r.sa(), r.sb(), true, bodyPartTexture(u.side, 15, 0));
            if (u.animFlags & 4u) r.draw(3, kDispatchWhite);
            break;
        case 12:
            r.queue(2, 0, 255, r.ea(), r.eb(), true);
            drawTiltedPart(u, 1, r.tex0, r.ea(), r.eb(), kBodyQueued + ov);
            r.draw(2, kDispatchWhite);
            r.queue(2, 3, 255, r.sa(), r.sb(), true, bodyPartTexture(u.side, 15, 0));
            break;
        case 14:
            // With the overlay the parts go into one queue, with part 0 last. Without it, parts 1
            // and 2 wait in queue 2 while part 0 is drawn at once, so part 0 comes first despite
            // standing last in the code.
            if (ov) {
                for (int32_t part : {1, 2, 0}) r.queue(5, part, 10, kDispatchZero, kDispatchZero, true);
            } else {
                r.queue(2, 1, 255, r.ea(), r.eb(), false);
                r.queue(2, 2, 255, r.ea(), r.eb(), false);
                r.draw(0, kDispatchZero);
            }
            break;
        case 15: {
            // Material 9 is used whatever the unit's side; the preview gives the same entry to the
            // side that is not the local player's.
            const WorldMaterial& m = WorldMaterials::get(9);
            r.queue(2, 0, 255, m.color, m.ambient, true);
            break;
        }
        case 16:
            r.draw(0, kDispatchWhite0);
            drawTripleLimb(u, 1, r.tex0);
            break;
        case 17:
            if (u.unitType == 63) r.queue(9, 0, 255, r.ea(), r.eb(), false, bodyPartTexture(u.side, 63, 0));
            else r.draw(0, c);
            break;
        case 18: {
            // The model holds two sets of parts, chosen by scale: 1.9 draws part 0 with the arm
            // chain from part 1, while 2.0 draws part 6 with the chain from part 7. Part 5 serves
            // both. The anchor and reach must be changed along with the set.
            const bool large = u.scale[0] >= 2.0f;
            if (u.pose) {
                const float small[3] = {-0.27f, -0.47f, -0.08f};
                const float big[3] = {-0.81f, -0.27f, 0.24f};
                for (int k = 0; k < 3; ++k) u.pose->drawn.anchor[k] = large ? big[k] : small[k];
                u.pose->drawn.reach = large ? 0.5f : 0.6f;
                u.pose->drawn.anchorSet = true;
            }
            r.draw(large ? 6 : 0, c, ov);
            drawArmChain(u, large ? 7 : 1, r.tex0, r.ea(), ov);
            r.whiteU4();
            drawScaledPart(u, 5, r.tex0, 0.0f, large ? 0.5f : 1.0f);
            break;
        }
        case 19:
            r.queue(2, 0, 255, r.ea(), r.eb(), true);
            r.queue(0, 4, 0, r.ea(), r.eb(), false, materialTexture(0));
            // An invisible object loses its limb pair here, but parts 0 and 4 are still queued.
            if (!object->isInvisible()) drawLimbPair(u, 2, r.tex0, kBodyQueued + ov, kDispatchWhite0);
            break;
        case 20: {
            r.queue(2, 0, 255, r.ea(), r.eb(), true);
            const auto* critical = static_cast<const CompCriticalDamage*>(object->getComponent(CompCriticalDamage::TYPE));
            // Part 1 shows only while the component reports a strength above zero; a unit without
            // the component has just the other parts.
            if (critical && critical->getEffectStrength() > 0.0f) r.queue(2, 1, 255, r.ea(), r.eb(), true);
            drawScaledPart2(u, 2, r.tex0, 0, 0.0f);
            break;
        }
        case 22: r.queue(2, 0, 255, r.ea(), r.eb(), false); break;
        case 23:
            r.draw(0, c, ov);
            // The other unit types with this body stop after part 0. These three add limbs and a
            // scaled pair placed by pose vector 29, turned by minus twice pose value 0: 0.25 gives
            // -0.5.
            if (u.unitType == 60 || u.unitType == 49 || u.unitType == 17) {
                drawQuatPair(u, 1, r.tex0, ov, c, kDispatchZero);
                r.whiteU4();
                float offset[3];
                if (u.pose) pose::vector(*u.pose, 29, offset);
                else offset[0] = offset[1] = offset[2] = 0.0f;
                drawScaledPartPair(u, 3, r.tex0, 1, offset, -2.0f * pose(0));
            }
            break;
        case 24: {
            for (int32_t part = 0; part < 5; ++part) r.queue(2, part, 255, r.ea(), r.eb(), true);
            const auto* laser = static_cast<const CompLaser*>(object->getComponent(CompLaser::TYPE));
            drawScaledPart2(u, 5, r.tex0, 0, laser ? laser->getAngle() : 0.0f);
            break;
        }
        case 25:
            r.queue(2, 0, 255, r.ea(), r.eb(), true);
            drawArmChain(u, 1, r.tex0, r.ea(), ov);
            r.draw(5, kDispatchWhite);
            r.queue(2, 6, 255, r.sa(), r.sb(), true, bodyPartTexture(0, 31, 0));
            break;
        case 26: {
            float flickered[4];
            // With this flag set, the side's ambient colour is used as it is. flickerColour is not
            // called, so the stored phase stands still and resumes from there once the flag
            // clears.
            if ((object->flags & 0x10000u) == 0) flickerColour(u, r.sb(), flickered);
            else for (int k = 0; k < 4; ++k) flickered[k] = r.sb()[k];
            r.queue(2, 0, 255, r.sa(), flickered, true);
            break;
        }
        case 27: r.queue(0, 0, 255, kDispatchZero, kDispatchZero, false); break;
        case 28: {
            // A missing sensor counts as inactive with state -1 and takes the last branch. State 3
            // shows parts 1 and 2 when active and part 0 when inactive; inactive with state 1
            // queues part 0 with material 9. Other pairs, such as active with state 1, draw
            // nothing.
            const Component* sensor = object->getComponent(CompAreaSensor::TYPE);
            const bool active = sensor && (sensor->liveWord(0) & 1u) != 0;
            const int32_t state = sensor ? static_cast<int32_t>(sensor->liveWord(1)) : -1;
            if (active && state == 3) {
                r.queue(11, 1, 4, r.ea(), r.eb(), false);
                g_sensorSpinPhase -= 0.02f;
                // The turn is multiplied on the right, so it happens in the model's own space
                // before the unit's matrix places it. Part 1 stays still because it keeps
                // u.matrix.
                const f::Matrix4 spun = u.matrix * rm::turnY(g_sensorSpinPhase);
                r.queue(11, 2, 4, r.ea(), r.eb(), false, nullptr, &spun);
            } else if (!active && state == 3) {
                r.draw(0, kDispatchWhite0);
            } else if (!active && (state == 1 || !sensor)) {
                r.queue(1, 0, 9, r.ea(), r.eb(), false);
            }
            break;
        }
        case 29:
            setBoneAngle(pose(16));
            if (ov) r.queue(12, 0, 10, r.ea(), r.eb(), false, materialTexture(10));
            else r.queue(10, 0, 2, r.ea(), r.eb(), false);
            drawQuatPairTilted(u, 1, r.tex0, kBodyQueued + ov, kDispatchZero);
            drawLimbPair(u, 3, r.tex0, ov, c);
            r.whiteU4();
            drawScaledPartPair(u, 5, r.tex0, 1, zero3, u.pose ? u.pose->drawn.boneAngle : 0.0f);
            break;
        case 30:
            // Here the bone angle comes from the physics joint rather than from pose value 16 as
            // in cases 0 and 29. It has to be stored before the scaled pair reads it.
            setBoneAngle(getJointBodyAngle(object));
            drawLimbPair(u, 3, r.tex0, 0, kDispatchWhite0);
            drawQuatPair(u, 1, r.tex0, 0, kDispatchWhite0, kDispatchZero);
            r.whiteU4();
            drawScaledPartPair(u, 5, r.tex0, 1, zero3, u.pose ? u.pose->drawn.boneAngle : 0.0f);
            r.queue(7, 0, 255, r.ea(), r.eb(), false);
            break;
        case 31:
            if (u.unitType == 65) r.draw(0, kDispatchWhite0);
            else r.queue(0, 0, 10, kDispatchZero, kDispatchZero, false);
            break;
        case 32:
            r.queue(2, 0, 255, r.ea(), r.eb(), true);
            drawSnatcherClaws(u, r.tex0, ov);
            break;
        case 33: r.queue(0, 0, 10, kDispatchZero, kDispatchZero, false, materialTexture(10)); break;
        case 34: {
            drawSmallBody(u, 0, kDispatchWhite);
            // Filled in by hand instead of through Recipe::queue, so neither the part count check
            // nor the overlay swap applies. The item names unit type 0, part 0, whatever the unit
            // is, and is black in both colours.
            BodyDrawItem item;
            item.object = object;
            item.texture = materialTexture(10);
            item.material = 10;
            item.unitType = 0;
            item.part = 0;
            item.matrix = u.matrix;
            const float black[4] = {0, 0, 0, 1};
            for (int k = 0; k < 4; ++k) item.colourA[k] = item.colourB[k] = black[k];
            UnitBodyQueues::push(8, item);
            break;
        }
        case 35: {
            drawQuadLimbs(u, 3, r.tex0, ov);
            drawQuatPair(u, 0, r.tex0, ov, c, kDispatchZero);
            // Where pose vector 29 gives the end point; without a pose it is zero, as is the angle
            // passed with it.
            float end[3];
            if (u.pose) pose::vector(*u.pose, 29, end);
            else end[0] = end[1] = end[2] = 0.0f;
            drawReachPart(u, 2, r.tex0, end, -2.0f * pose(0), 1.0f);
            break;
        }
        case 36:
            if (ov) {
                r.queue(5, 0, 10, kDispatchZero, kDispatchZero, true);
                r.queue(5, 1, 10, kDispatchZero, kDispatchZero, true);
            } else {
                float flickered[4];
                flickerColour(u, r.sb(), flickered);
                r.queue(2, 0, 255, r.sa(), flickered, false);
                r.queue(0, 1, 21, kDispatchZero, kDispatchZero, false, materialTexture(21));
            }
            break;
        case 37: recipeSoftBody(r); break;
        case 38:
            r.queue(2, 0, 255, r.ea(), r.eb(), true);
            drawArmChain(u, 1, r.tex0, r.ea(), ov);
            r.draw(0, kDispatchWhite);
            break;
        case 39:
            // Both textures are those of side 0, from unit types 10 and 19, so only the side's
            // material colours tell the two sides apart.
            r.queue(2, 0, 255, r.sa(), r.sb(), true, bodyPartTexture(0, 10, 0));
            r.queue(2, 1, 255, r.sa(), r.sb(), true, bodyPartTexture(0, 19, 0));
            break;
        default: break;
    }
}

// Fills a body definition that carries only an angle and a velocity into the pose code. The
// position stays at zero, since the preview hands its place to computePose separately.
void initPreviewBodyDef(b2BodyDef& def, float angle, const float velocity[2]) {
    def = b2BodyDef{};
    def.type = b2_dynamicBody;
    def.position = b2Vec2{};
    // pi/2 - angle in 16.16.
    def.angle = b2Fixed::fromRaw(static_cast<int32_t>(angle * -65536.0f) + 102943);
    def.linearVelocity = b2Vec2{b2Fixed::fromFloat(velocity[0]), b2Fixed::fromFloat(velocity[1])};
    // A resting preview stays asleep; a moving one is awake (its body starts with no sleep time).
    def.awake = def.linearVelocity.LengthSquared().raw() >= 1;
}

namespace {

// The preview's rotation (x, y, z, w) as the render matrices turn it: the
// usual column form.
f::Matrix4 previewRotation(const float q[4]) {
    // Expects a unit quaternion and does not normalise it. Columns lie in m[0..2], m[4..6] and
    // m[8..10]: a quarter turn about y, (0, 0.707, 0, 0.707), sends x to -z and z to +x. The rest
    // stays identity.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    f::Matrix4 m = f::Matrix4::identity();
    m.m[0] = 1.0f - 2.0f * (y * y + z * z);
    m.m[1] = 2.0f * (x * y + z * w);
    m.m[2] = 2.0f * (x * z - y * w);
    m.m[4] = 2.0f * (x * y - z * w);
    m.m[5] = 1.0f - 2.0f * (x * x + z * z);
    m.m[6] = 2.0f * (y * z + x * w);
    m.m[8] = 2.0f * (x * z + y * w);
    m.m[9] = 2.0f * (y * z - x * w);
    m.m[10] = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

// Serves prototypes that have no unit animation. It draws the mesh directly and queues nothing, so
// the caller can return afterwards without a flush.
void drawPlainPreview(GameObject* prototype, const BodyUnit& u, const float position[3]) {
    // A plain model: lit vertex colours, alpha blending left on.
    f::ShaderI* shader = renderShaders().use(8);
    if (shader->hasUniform(f::kUniformColor)) shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
    renderState().setBlendMode(1);
    float light[3];
    worldLightDirection(light);
    // The direction is negated here, whereas the animated path passes the result of
    // unitLightDirection unchanged.
    if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, -light[0], -light[1], -light[2], 0);
    if (shader->hasUniform(f::kUniformColor)) shader->setVec4(f::kUniformColor, u.own->color[0], u.own->color[1], u.own->color[2], u.own->color[3]);
    if (shader->hasUniform(f::kUniformColor2)) shader->setVec4(f::kUniformColor2, u.own->ambient[0], u.own->ambient[1], u.own->ambient[2], u.own->ambient[3]);
    const ResourceObject* resource = Resources::get(prototype->resourceIndex);
    const f::Matrix4 world = rm::translate(position[0], position[1], position[2]) *
                             rm::scale(u.scale[0], u.scale[1], u.scale[2]);
    f::Matrix4 normal;
    // Without a resource, or when no normal matrix can be made, the mesh is skipped, yet control
    // still reaches the shader release below.
    if (resource && rm::normalMatrix(world, u.scale, normal)) {
        if (f::Texture* texture = static_cast<f::Texture*>(resource->m_texture))
            if (shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(texture, 0);
        if (shader->hasUniform(f::kUniformColor)) shader->setVec4(f::kUniformColor, 1, 1, 1, 0);
        shader->setMatrix4(f::kUniformMvp, (f::g_camera.projection * f::g_camera.view * world).m);
        if (shader->hasUniform(f::kUniformModelViewInv)) shader->setMatrix4(f::kUniformModelViewInv, normal.m);
        if (f::Mesh* mesh = engineMeshOf(resource->m_mesh.get())) renderDrawMesh(mesh, mesh->buffer.indexCount);
    }
    renderShaders().release();
}

}  // namespace

// Draws a unit type that need not exist in the world, using its catalogue prototype. The unit is
// given the requested side and place, posed from a fresh animation copy, drawn through the usual
// recipes and flushed before returning. An unknown type draws nothing, and a negative side is
// treated as side 0.
void drawUnitPreview(int32_t side, int32_t unitType, const float position[3], const float velocity[2], int32_t facing,
                     bool previewFlag, float angle, bool silhouette) {
    GameObject* prototype = prototypeCatalogue().unitPrototype(unitType);
    if (!prototype) return;
    const float colour[4] = {silhouette ? 0.0f : 1.0f, silhouette ? 0.0f : 1.0f, silhouette ? 0.0f : 1.0f, 0.0f};
    const int32_t drawnSide = side < 0 ? 0 : side;
    // Type 56 is turned half a circle for side 1; the change reaches the pose through the body
    // definition's angle.
    if (unitType == 56 && side == 1) angle += 3.14159265f;
    BodyUnit u = makeBodyUnit(prototype);
    u.side = drawnSide;
    // The side matching the lowest bit of the local player's index gets material 8, the other gets
    // 9. With index 3, side 1 gets 8 and side 0 gets 9.
    u.sideEntry = &WorldMaterials::get((bodyPassState().localPlayerIndex & 1) == drawnSide ? 8 : 9);
    for (int k = 0; k < 3; ++k) u.position[k] = position[k];
    if (Component* particle = prototype->getComponent(CompParticle::TYPE)) {
        // The preview's emitter keeps emitting, from the preview's place; the
        // prototype is put back as it was.
        const ObjectTransform kept = prototype->transform;
        for (int k = 0; k < 3; ++k) prototype->transform.position[k] = position[k];
        GameWorld* world = battleViewState().world;
        particle->tick(world && world->match() ? world->match()->getMatch() : nullptr);
        prototype->transform = kept;
    }
    const auto* prototypeAnimation = static_cast<const CompUnitAnimation*>(prototype->unitAnimation);
    if (!prototypeAnimation) {
        drawPlainPreview(prototype, u, position);
        return;
    }
    // The prototype stays as the catalogue made it: the preview poses its
    // own copy of the unit animation, restarted from rest each time.
    (void)previewFlag;  // the selector it would set is read by no pose routine
    // The copy lives on this function's stack, and u will point to it and to its pose. Nothing may
    // hold on to u after the return.
    CompUnitAnimation animation(prototype, false);
    animation.clone(*prototypeAnimation);
    animation.resetData(battleViewState().world);
    // Set after the reset so that the reset cannot replace it. The two yaws, about 2.07 and 4.21,
    // mirror each other around pi, leaving either facing 0.5 short of a straight sideways turn.
    animation.pose().yaw = facing == 0 ? 1.5707964f + 0.5f : 4.712389f - 0.5f;
    b2BodyDef def;
    initPreviewBodyDef(def, angle, velocity);
    b2Body body(&def, nullptr);
    // computePose gets a scratch copy it may write to; the matrix below is built from position, so
    // such a write does not move the preview.
    float posed[3] = {position[0], position[1], position[2]};
    float rotation[4];
    animation.computePose(&body, posed, facing != 0, nullptr, rotation);
    u.animation = &animation;
    u.pose = &animation.pose();
    // Read from the animation copy, since u was first built from the prototype. This value selects
    // the recipe, so it must be set before drawing starts.
    u.bodyType = static_cast<int32_t>(animation.savedWord(CompUnitAnimation::ANIMATION_KIND));
    u.animFlags = animation.liveWord(0);
    u.matrix = rm::translate(position[0], position[1], position[2]) * previewRotation(rotation) *
               rm::scale(u.scale[0], u.scale[1], u.scale[2]);
    // The draw functions receive just the object and build their own BodyUnit from it. The
    // override is what brings the side, pose and matrix prepared here into that step.
    setBodyUnitOverride(&u);
    f::ShaderI* shader = renderShaders().use(silhouette ? 0 : 56);
    if (shader->hasUniform(f::kUniformColor)) {
        if (silhouette) shader->setVec4(f::kUniformColor, 0, 0, 0, 1);
        else shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
    }
    float light[3];
    unitLightDirection(position[0], light);
    if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, light[0], light[1], light[2], 0);
    if (unitType == 56) drawSplitUnitPreview(prototype, shader);
    else drawUnitBody(prototype, shader, colour);
    // Parts drawn at once are finished by now, so the shader is let go before the queued ones are
    // flushed. Returning without the flush would leave this preview's items in the queues.
    renderShaders().release();
    if (silhouette) UnitBodyQueues::flushSilhouette();
    else UnitBodyQueues::flushColour();
    // u and the animation die with this call, so the override has to be removed before it ends.
    setBodyUnitOverride(nullptr);
}

// Shorthand for a unit at rest: zero velocity makes the temporary body start asleep.
void drawUnitPreview(int32_t side, int32_t unitType, const float position[3], int32_t facing, float angle,
                     bool silhouette) {
    const float resting[2] = {0.0f, 0.0f};
    drawUnitPreview(side, unitType, position, resting, facing, false, angle, silhouette);
}

// Draws at most one part, chosen by body type: 1 for types 17, 49 and 60, and 5 for type 23. Other
// types only have their uniforms set, and the first colour uniform is left at opaque black.
void drawSplitUnitPreview(GameObject* object, f::ShaderI* shader) {
    if (!object) return;
    const BodyUnit u = makeBodyUnit(object);
    if (shader && shader->hasUniform(f::kUniformColor2))
        shader->setVec4(f::kUniformColor2, u.own->ambient[0], u.own->ambient[1], u.own->ambient[2], u.own->ambient[3]);
    if (shader && shader->hasUniform(f::kUniformColor)) shader->setVec4(f::kUniformColor, 0, 0, 0, 1);
    int32_t part = -1;
    if (u.bodyType == 17 || u.bodyType == 49 || u.bodyType == 60) part = 1;
    else if (u.bodyType == 23) part = 5;
    if (part >= 0) drawBodyPart(u, u.unitType, part, kDispatchWhite0, 0);
}

}  // namespace kv
