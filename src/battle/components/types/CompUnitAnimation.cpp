/*
 * Plays a unit's keyframed actions on top of the pose that a per-kind routine computes for
 * drawing. computePose hands the component's words, pose and a hooks object to computeUnitPose;
 * the hooks lead back to updateBlink and to evaluateKeyframes, which runs samplePose. playAction
 * and stopAction only set runtime fields, while samplePose advances the clock, blends and writes
 * the limbs. The limbs must hold a fresh rest pose before each sample, since the blend reads them
 * and then overwrites them. Only the saved words are streamed, and readState clears the action in
 * progress.
 */
#include "battle/components/types/CompUnitAnimation.h"

#include "battle/common/FixedConvert.h"
#include "foundation/util/Easing.h"
#include "foundation/util/VisualRandom.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/UnitAnimTable.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BattleSounds.h"
#include "physics/common/b2StateStream.h"

#include <cstring>

namespace kv {

CompUnitAnimation::CompUnitAnimation(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 0, -0.25f, 0.05f, 0.5f, 0.0f, -0.45f, 0.3f, 0.2f, 0, 0.46f, -0.04f,
                 0.18f, 0.0f, 0.0f, 0.0f});
    // Side 1 starts with a yaw of 3π/2 radians; createPhysics sets the same value again, so the
    // two must stay in step.
    if (owner != nullptr && owner->side == 1) {
        m_pose.yaw = 4.712389f;
    }
}

namespace {

// The high flag wins when both are set. With neither, the pose keeps the scale and limit it
// already had, so clearing a flag does not undo an earlier bounce.
void unitAnimationBounce(uint32_t flags, UnitPose& pose)
{
    if ((flags & CompUnitAnimation::FLAG_BOUNCE_HIGH) != 0) {
        pose.gaitScale = 0.75f;
        pose.bounceLimit = 0.2f;
    } else if ((flags & CompUnitAnimation::FLAG_BOUNCE_LOW) != 0) {
        pose.gaitScale = 0.5f;
        pose.bounceLimit = 0.25f;
    }
}

// Blinks, clips and sounds of one unit's pose. A unit beyond its own line
// is not drawn and plays no unit sounds.
class UnitAnimationPoseHooks final : public PoseHooks {
public:
    UnitAnimationPoseHooks(CompUnitAnimation& animation, BattleSounds* sounds) : m_animation(animation), m_sounds(sounds)
    {
    }
    void blink() override { m_animation.updateBlink(); }
    bool keyframesActive() override { return m_animation.keyframesActive(); }
    void evaluateKeyframes(float angles[3]) override { m_animation.evaluateKeyframes(angles); }
    void loopSound(GameObject* owner, float intensity) override
    {
        if (audible(owner)) {
            m_sounds->updateLoopSound(owner, intensity);
        }
    }
    void motionSound(GameObject* owner, bool full) override
    {
        if (!audible(owner)) {
            return;
        }
        if (full) {
            m_sounds->playUnitMotionSoundFull(owner->unitType);
        } else {
            m_sounds->playUnitMotionSound(owner->unitType);
        }
    }

private:
    // Null sounds silence the unit before the owner is looked at; with sounds present the owner
    // must not be null.
    bool audible(const GameObject* owner) const { return m_sounds != nullptr && (owner->flags & 0x200000u) == 0; }

    CompUnitAnimation& m_animation;
    BattleSounds* m_sounds;
};

using SampledPose = CompUnitAnimation::SampledPose;

constexpr float kUnitAnimationFrame = 0.016666668f;

// Captures the pose before any keyframe touches it. limbValues holds both limbs back to back: the
// first three floats belong to turnA's limb, the next three to turnB's.
SampledPose unitAnimationRest(const float position[2], const UnitPose& pose)
{
    SampledPose rest;
    std::memcpy(rest.position, position, sizeof rest.position);
    std::memcpy(rest.turnA, pose.limbTurnA, sizeof rest.turnA);
    std::memcpy(rest.valuesA, pose.limbValues, sizeof rest.valuesA);
    std::memcpy(rest.turnB, pose.limbTurnB, sizeof rest.turnB);
    std::memcpy(rest.valuesB, pose.limbValues + 3, sizeof rest.valuesB);
    return rest;
}

// Brings a table key into the layout of the rest pose so the two can be blended: each limb's pair
// fills values 0 and 1, its scalar value 2.
SampledPose unitAnimationKey(const UnitAnimTable::Key& key)
{
    SampledPose pose;
    std::memcpy(pose.position, key.position, sizeof pose.position);
    std::memcpy(pose.turnA, key.rotation, sizeof pose.turnA);
    std::memcpy(pose.valuesA, key.pair, sizeof key.pair);
    pose.valuesA[2] = key.scalar;
    std::memcpy(pose.turnB, key.rotation2, sizeof pose.turnB);
    std::memcpy(pose.valuesB, key.pair2, sizeof key.pair2);
    pose.valuesB[2] = key.scalar2;
    return pose;
}

void unitAnimationLerp(const float* a, const float* b, int count, float f, float* out)
{
    for (int i = 0; i < count; ++i) {
        out[i] = a[i] * (1.0f - f) + b[i] * f;
    }
}

// At f = 0 the result is a, at f = 1 it is b. Turns go through poseSlerp because they are
// quaternions; the position and limb values are mixed component by component.
SampledPose unitAnimationBlend(const SampledPose& a, const SampledPose& b, float f)
{
    SampledPose out;
    unitAnimationLerp(a.position, b.position, 2, f, out.position);
    poseSlerp(a.turnA, b.turnA, f, out.turnA);
    unitAnimationLerp(a.valuesA, b.valuesA, 3, f, out.valuesA);
    poseSlerp(a.turnB, b.turnB, f, out.turnB);
    unitAnimationLerp(a.valuesB, b.valuesB, 3, f, out.valuesB);
    return out;
}

// The inverse of unitAnimationRest; both must agree on the split of limbValues at index 3.
void unitAnimationWrite(const SampledPose& sampled, float position[2], UnitPose& pose)
{
    std::memcpy(position, sampled.position, sizeof sampled.position);
    std::memcpy(pose.limbTurnA, sampled.turnA, sizeof sampled.turnA);
    std::memcpy(pose.limbValues, sampled.valuesA, sizeof sampled.valuesA);
    std::memcpy(pose.limbTurnB, sampled.turnB, sizeof sampled.turnB);
    std::memcpy(pose.limbValues + 3, sampled.valuesB, sizeof sampled.valuesB);
}

// The eased share of a return that has run `elapsed` of `length` seconds;
// a return of no length is over at once.
float unitAnimationReturn(float elapsed, float length)
{
    return length > 0.0f ? easeOutQuad(elapsed / length) : 1.0f;
}

// Words 0..2 and 10 are ints, the others floats.
bool unitAnimationIntWord(int i)
{
    return i <= CompUnitAnimation::ACTION_SET || i == 10;
}

} // namespace

// The live block is refilled first, because the bounce settings are taken from the live flags.
void CompUnitAnimation::resetData(GameWorld*)
{
    copySavedToLive();
    unitAnimationBounce(m_live[0], m_pose);
}

void CompUnitAnimation::createPhysics(GameWorld*)
{
    // The random draw is scaled by 2π to give a phase in radians. Each call draws anew, so a
    // restored unit does not get its earlier phase back.
    m_pose.phaseB = nextVisualRandom() * 6.2831855f;
    if (getOwner() != nullptr && getOwner()->side == 1) {
        m_pose.yaw = 4.712389f;
    }
    unitAnimationBounce(m_saved[0], m_pose);
}

// The saved block is streamed, not the live one, so changes made only to live words are not kept.
// Word order and types must match readState.
void CompUnitAnimation::writeState(b2StateStream& stream) const
{
    for (int i = 0; i < SAVED_WORDS; ++i) {
        if (unitAnimationIntWord(i)) {
            stream.WriteUInt32(m_saved[i]);
        } else {
            stream.WriteFloat(savedValue(i));
        }
    }
}

void CompUnitAnimation::readState(b2StateStream& stream)
{
    for (int i = 0; i < SAVED_WORDS; ++i) {
        m_saved[i] = unitAnimationIntWord(i) ? stream.ReadUInt32() : floatBits(stream.ReadFloat());
    }
    // Clearing these is enough to end any action. holdStart and lastPose may stay stale, since
    // both are written before a hold reads them.
    m_runtime.actionClock = 0.0f;
    m_runtime.playing = 0;
    m_runtime.holding = 0;
    m_runtime.keyframe = -1;
    // This must follow the loop above, as it copies the words just read into the live block.
    resetData(nullptr);
    createPhysics(nullptr);
}

void CompUnitAnimation::playAction(int variant)
{
    // A playing action is never interrupted, but one easing back from a hold is replaced at once.
    if (m_runtime.playing != 0) {
        return;
    }
    m_runtime.holding = 0;
    const int n = static_cast<int>(UnitAnimTable::current().entry(static_cast<int32_t>(m_live[ACTION_SET])).actions.size());
    int choice = 0;
    if (variant >= 0) {
        // With 3 actions, variant 5 becomes 2. An empty set gives -1, which is raised to 0 below
        // and ended by the next samplePose.
        choice = variant < n - 1 ? variant : n - 1;
    } else if ((m_saved[0] & FLAG_FACING_VARIANT) != 0) {
        const Component* physical = getOwner()->physical;
        choice = physical != nullptr ? static_cast<const CompPhysical*>(physical)->mirrored() : 0;
    } else if (n > 2) {
        // Drawing only, so the visual table rather than any battle generator.
        choice = static_cast<int>(nextVisualRandom() * static_cast<float>(n - 1));
    }
    m_runtime.actionClock = 0.0f;
    m_runtime.playing = 1;
    m_runtime.keyframe = -1;
    m_runtime.action = choice < 0 ? 0 : choice;
}

void CompUnitAnimation::stopAction()
{
    // A zero clock means no frame has been sampled since the start, so there is no pose to hold
    // and the action simply ends. Otherwise the clock runs on, and samplePose measures the return
    // from holdStart. Calling this again during a hold restarts the return from the same lastPose.
    if (m_runtime.actionClock != 0.0f) {
        m_runtime.holdStart = m_runtime.actionClock;
        m_runtime.holding = 1;
    }
    m_runtime.playing = 0;
}

void CompUnitAnimation::updateBlink()
{
    Runtime& r = m_runtime;
    r.blinkTimer += 0.15f;
    if (r.blinkTimer >= r.blinkInterval) {
        // Past the interval, blink falls from 1 to 0 while a goes from 0 to 1, then climbs back
        // until a reaches 2. At 0.15 per call that takes about 14 calls: a = 0.6 gives 0.4, a =
        // 1.5 gives 0.5.
        const float a = r.blinkTimer - r.blinkInterval;
        r.blink = a < 1.0f ? 1.0f - a : a - 1.0f;
        if (a - 1.0f >= 1.0f) {
            r.blink = 1.0f;
            r.blinkTimer = 0.0f;
            r.blinkInterval = 4.0f + 40.0f * nextVisualRandom();
        }
    }
    // Live words 11 to 13 are put back to their saved values, so a change to them lasts only until
    // the next call.
    for (int i = 11; i <= 13; ++i) {
        m_live[i] = m_saved[i];
    }
}

int CompUnitAnimation::samplePose(float position[2])
{
    Runtime& r = m_runtime;
    if (!keyframesActive()) {
        return SAMPLE_IDLE;
    }
    // The clock moves by 1/60 before sampling, so once an action has been sampled its clock is
    // above zero, which stopAction relies on.
    r.actionClock += kUnitAnimationFrame;
    const UnitAnimTable::Entry& set = UnitAnimTable::current().entry(static_cast<int32_t>(m_live[ACTION_SET]));
    const float clock = r.actionClock;
    // Taken before any write below, because the limbs in m_pose are both the input and the output.
    const SampledPose rest = unitAnimationRest(position, m_pose);
    const auto finish = [&r] {
        r.actionClock = 0.0f;
        r.playing = 0;
        r.holding = 0;
        r.keyframe = -1;
    };
    if (r.holding != 0) {
        const float elapsed = clock - r.holdStart;
        // Also ends at once when returnTime is 0. Nothing is written then, so the routine's own
        // pose shows this frame.
        if (!(elapsed < set.returnTime)) {
            finish();
            return SAMPLE_RETURN;
        }
        SampledPose target = rest;
        // With this flag both limb turns ease to the identity quaternion instead of the routine's
        // turns; position and limb values still ease to rest.
        if ((m_live[FLAGS] & FLAG_NEUTRAL_WHILE_HOLDING) != 0) {
            target.turnA[0] = target.turnA[1] = target.turnA[2] = 0.0f;
            target.turnA[3] = 1.0f;
            std::memcpy(target.turnB, target.turnA, sizeof target.turnB);
        }
        unitAnimationWrite(unitAnimationBlend(r.lastPose, target, unitAnimationReturn(elapsed, set.returnTime)),
                           position, m_pose);
        return SAMPLE_RETURN;
    }
    // An action the table no longer holds (another table installed) ends.
    if (r.action < 0 || static_cast<size_t>(r.action) >= set.actions.size() || set.actions[r.action].empty()) {
        finish();
        return SAMPLE_RETURN;
    }
    const std::vector<UnitAnimTable::Key>& keys = set.actions[r.action];
    const int count = static_cast<int>(keys.size());
    SampledPose sampled;
    int phase = SAMPLE_BETWEEN;
    int k = r.keyframe;
    // Reached only until the first key's time. The clock is already positive, so that time is
    // above zero and the division holds.
    if (k < 0 && clock < keys[0].time) {
        sampled = unitAnimationBlend(rest, unitAnimationKey(keys[0]), easeOutQuad(clock / keys[0].time));
        phase = SAMPLE_INTO_FIRST;
    } else {
        k = k < 0 ? 0 : k;
        // The search resumes from the remembered key and may pass several in one frame. It relies
        // on key times that do not decrease.
        while (k + 1 < count && clock >= keys[k + 1].time) {
            ++k;
        }
        r.keyframe = k;
        if (k + 1 < count) {
            const float span = keys[k + 1].time - keys[k].time;
            // Keys at 0.2 and 0.6 with the clock at 0.3 give f = 0.25. Two keys at the same time
            // have no span, so the later one is taken.
            const float f = span > 0.0f ? (clock - keys[k].time) / span : 1.0f;
            sampled = unitAnimationBlend(unitAnimationKey(keys[k]), unitAnimationKey(keys[k + 1]), f);
        } else {
            // After the last key the pose eases back to rest for returnTime, then the action ends
            // by itself.
            const float elapsed = clock - keys[k].time;
            if (!(elapsed < set.returnTime)) {
                finish();
                return SAMPLE_RETURN;
            }
            sampled = unitAnimationBlend(unitAnimationKey(keys[k]), rest,
                                         unitAnimationReturn(elapsed, set.returnTime));
            phase = SAMPLE_RETURN;
        }
    }
    // Kept so that stopAction can ease back from exactly what was last shown. The hold branch
    // leaves it alone, as its blend needs a fixed start.
    r.lastPose = sampled;
    unitAnimationWrite(sampled, position, m_pose);
    return phase;
}

void CompUnitAnimation::evaluateKeyframes(float angles[3])
{
    // Starting from zero makes the rest position zero, so what comes back is the keyframes' share
    // alone. The limbs are changed directly in m_pose, and angles[2] is left as it was.
    float offset[2] = {0.0f, 0.0f};
    samplePose(offset);
    angles[0] += offset[0];
    angles[1] += offset[1];
}

void CompUnitAnimation::clone(const CompUnitAnimation& source)
{
    std::memcpy(m_saved, source.m_saved, sizeof m_saved);
    std::memcpy(m_live, source.m_live, sizeof m_live);
    m_runtime = source.m_runtime;
    m_tumble = source.m_tumble;
    m_pose = source.m_pose;
}

// The call struct points at locals and at the caller's position, so it is good only for the length
// of this call. The kind comes from the saved words, the flags from the live ones. Kind 9 also
// gets the root's pose when the root has a unit animation; the pointer is that component's own
// pose, not a copy.
void CompUnitAnimation::computePose(b2Body* body, float position[3], bool facingLeft, BattleSounds* sounds,
                                    float out[4])
{
    GameObject* owner = getOwner();
    UnitAnimationPoseHooks hooks(*this, sounds);
    PoseCall call;
    call.saved = m_saved;
    call.liveFlags = m_live[FLAGS];
    call.pose = &m_pose;
    call.owner = owner;
    call.body = body;
    call.position = position;
    call.facingLeft = facingLeft;
    call.hooks = &hooks;
    const int32_t kind = static_cast<int32_t>(m_saved[ANIMATION_KIND]);
    if (kind == 9 && owner != nullptr && owner->root != nullptr && owner->root->unitAnimation != nullptr) {
        call.rootPose = &static_cast<const CompUnitAnimation*>(owner->root->unitAnimation)->pose();
    }
    computeUnitPose(kind, call, out);
}

} // namespace kv
