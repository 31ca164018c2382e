/*
 * Drives a unit that carries something: while its sticky holds an object, tick keeps it hovering
 * and pulls it sideways, with the direction chosen by side. The pull strength m_pull builds up
 * from tick to tick towards 1.0, falls back when the unit is fast enough or not moving its way,
 * and is cleared by onContact on a hit ahead. The sticky companion supplies the held object, so
 * without a latch on an object tick applies no force.
 */
#include "battle/components/types/CompSnatcher.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/LevelAdvantage.h"
#include "battle/match/Match.h"
#include "battle/world/ContactEvent.h"
#include "physics/common/b2StateStream.h"

namespace kv {

CompSnatcher::CompSnatcher(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1});
}

void CompSnatcher::tick(Match* match)
{
    GameObject* owner = getOwner();
    b2Body* a = cm::bodyOf(owner);
    if ((m_live[FLAGS] & FLAG_ENABLED) == 0 || a == nullptr || cm::isInactive(owner) || match == nullptr) {
        return;
    }
    const int side = owner->side;
    const int32_t height = match->getHoverHeight(a->GetPosition().x.raw(), 1 - side);
    auto* sticky = static_cast<CompSticky*>(cm::companion(match, owner, TYPE, CompSticky::TYPE));
    if (sticky == nullptr) {
        return;
    }
    GameObject* held = nullptr;
    // Latches without an object, such as those on level geometry, are passed over; the first one
    // with a target decides.
    for (const CompSticky::Latch& latch : sticky->latches()) {
        if (latch.target != nullptr) {
            held = latch.target;
            break;
        }
    }
    if (held == nullptr) {
        return;
    }
    const int32_t f = unitAdvantageOver(*owner, *held);
    match->applyHoverForce(a, height, fixed(liveValue(HOVER_DAMPING)), fixed(liveValue(HOVER_MAX_FORCE)),
                           fixedMul(f, fixed(liveValue(HOVER_GAIN))));
    const int32_t t = fixed(liveValue(PULL_SPEED));
    const int32_t force = fixed(liveValue(PULL_FORCE));
    int32_t u = force;
    int32_t v = a->GetLinearVelocity().x.raw();
    bool decayNow = false;
    bool grow = false;
    // Side 1 pulls towards negative x, side 0 towards positive x. With PULL_SPEED 2.0, side 1 at
    // -2.5 only decays, while at -1.0 it pushes with the negated force.
    if (side == 1) {
        if (WrapInt::sub(0, t) >= v) {
            decayNow = true;
        } else {
            u = WrapInt::sub(0, u);
            grow = true;
        }
    } else if (v >= t) {
        // Zeroing v makes the side 0 test below true, so reaching the speed leads to decay.
        v = 0;
    } else {
        grow = true;
    }
    if (grow) {
        if (force != 0) {
            const int32_t w = m_pull;
            const int32_t grown = WrapInt::add(fixed(liveValue(PULL_GROWTH)), w);
            m_pull = grown < 65536 ? grown : 65536;
            if (cm::wakeDynamic(a)) {
                // The pull of before this tick's growth.
                cm::addForce(a, fixedMul(w, u), 0);
            }
        } else {
            // With no force configured, v = 0 satisfies the decay test for either side.
            v = 0;
        }
    }
    // A unit at rest or drifting the wrong way can grow and decay in the same tick. Decay runs
    // only above the floor, but its last step may end below it.
    if (decayNow || (side == 0 && v <= 0) || (side == 1 && v >= 0)) {
        if (fixed(liveValue(PULL_FLOOR)) < m_pull) {
            m_pull = WrapInt::sub(m_pull, fixed(liveValue(PULL_DECAY)));
        }
    }
    if ((m_live[FLAGS] & FLAG_SPEED_LIMIT) != 0) {
        Match::limitSpeed(a, SPEED_LIMIT, SPEED_MIN_FACTOR);
    }
}

int CompSnatcher::onContact(Match*, GameObject* other, const ContactEvent& event)
{
    if (event.sensor != 0 || event.kind == ContactEvent::END || other == nullptr) {
        return 0;
    }
    b2Body* root = cm::bodyOf(getOwner()->root);
    if (root == nullptr) {
        return 0;
    }
    b2Vec2 v = root->GetLinearVelocity();
    v.Normalize();
    const b2Vec2 n = event.worldManifold().normal;
    // Hit something ahead of the motion: the pull starts again.
    if (WrapInt::add(fixedMul(n.y.raw(), v.y.raw()), fixedMul(v.x.raw(), n.x.raw())) > 0) {
        m_pull = 0;
    }
    return 0;
}

void CompSnatcher::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    for (int i = HOVER_DAMPING; i <= PULL_SPEED; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    stream.WriteInt32(m_pull);
}

void CompSnatcher::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    for (int i = HOVER_DAMPING; i <= PULL_SPEED; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
    m_pull = stream.ReadInt32();
}

} // namespace kv
