#include "battle/components/types/CompUnitAnimation.h"

#include "battle/common/FixedConvert.h"
#include "foundation/util/VisualRandom.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/UnitAnimTable.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BattleSounds.h"
#include "physics/common/b2StateStream.h"

#include <cstdlib>

namespace kv {

CompUnitAnimation::CompUnitAnimation(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 0, -0.25f, 0.05f, 0.5f, 0.0f, -0.45f, 0.3f, 0.2f, 0, 0.46f, -0.04f,
                 0.18f, 0.0f, 0.0f, 0.0f});
    if (owner != nullptr && owner->side == 1) {
        m_pose.yaw = 4.712389f;
    }
}

namespace {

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
    bool audible(const GameObject* owner) const { return m_sounds != nullptr && (owner->flags & 0x200000u) == 0; }

    CompUnitAnimation& m_animation;
    BattleSounds* m_sounds;
};

// Words 0..2 and 10 are ints, the others floats.
bool unitAnimationIntWord(int i)
{
    return i <= CompUnitAnimation::ACTION_SET || i == 10;
}

} // namespace

void CompUnitAnimation::resetData(GameWorld*)
{
    copySavedToLive();
    unitAnimationBounce(m_live[0], m_pose);
}

void CompUnitAnimation::createPhysics(GameWorld*)
{
    m_pose.phaseB = nextVisualRandom() * 6.2831855f;
    if (getOwner() != nullptr && getOwner()->side == 1) {
        m_pose.yaw = 4.712389f;
    }
    unitAnimationBounce(m_saved[0], m_pose);
}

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
    m_runtime.actionClock = 0.0f;
    m_runtime.playing = 0;
    m_runtime.holding = 0;
    m_runtime.keyframe = -1;
    resetData(nullptr);
    createPhysics(nullptr);
}

void CompUnitAnimation::playAction(int variant)
{
    if (m_runtime.playing != 0) {
        return;
    }
    m_runtime.holding = 0;
    const int n = static_cast<int>(UnitAnimTable::current().entry(static_cast<int32_t>(m_live[ACTION_SET])).actions.size());
    int choice = 0;
    if (variant >= 0) {
        choice = variant < n - 1 ? variant : n - 1;
    } else if ((m_saved[0] & FLAG_FACING_VARIANT) != 0) {
        const Component* physical = getOwner()->physical;
        choice = physical != nullptr ? static_cast<const CompPhysical*>(physical)->mirrored() : 0;
    } else if (n > 2) {
        choice = std::rand() % (n - 1);
    }
    m_runtime.actionClock = 0.0f;
    m_runtime.playing = 1;
    m_runtime.keyframe = -1;
    m_runtime.action = choice < 0 ? 0 : choice;
}

void CompUnitAnimation::stopAction()
{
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
        const float a = r.blinkTimer - r.blinkInterval;
        r.blink = a < 1.0f ? 1.0f - a : a - 1.0f;
        if (a - 1.0f >= 1.0f) {
            r.blink = 1.0f;
            r.blinkTimer = 0.0f;
            r.blinkInterval = 4.0f + 40.0f * nextVisualRandom();
        }
    }
    for (int i = 11; i <= 13; ++i) {
        m_live[i] = m_saved[i];
    }
}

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
