/*
 * Pulls a chest back when it drifts sideways out of bounds and turns a pending bounce request into
 * one upward kick. tick does both, and skips everything while the owner is inactive or has no
 * body, so a request waits until then.
 */
#include "battle/components/types/CompChest.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/ComponentMath.h"
#include "physics/common/b2StateStream.h"

namespace kv {

CompChest::CompChest(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 5.0f, 10.0f});
}

void CompChest::tick(Match*)
{
    b2Body* body = cm::bodyOf(getOwner());
    if (body == nullptr || cm::isInactive(getOwner())) {
        return;
    }
    const int32_t a = body->GetPosition().x.raw();
    const int32_t limit = 8 * 65536;
    const int32_t bound = a < -limit ? -limit : (a > limit ? limit : a);
    if (bound != a && cm::wakeDynamic(body)) {
        // A spring force of five times the overshoot: at x = 9.0 the bound is 8.0 and the force is
        // -5.0. The unsigned product wraps on overflow.
        cm::addForce(body, static_cast<int32_t>(5u * static_cast<uint32_t>(WrapInt::sub(bound, a))), 0);
    }
    if (m_bounceRequested) {
        if (cm::wakeDynamic(body)) {
            // Impulse times inverse mass is the change in speed, so an impulse of 10 lifts a body
            // of mass 2 by 5.
            body->m_linearVelocity.y += b2Fixed::fromRaw(fixedMul(body->GetInvMass().raw(), fixed(liveValue(BOUNCE_IMPULSE))));
        }
        m_bounceRequested = false;
        // Starts at 9 and keeps falling past zero on later ticks, so readers must expect negative
        // values.
        m_bounceCountdown = 9;
    } else {
        m_bounceCountdown -= 1;
    }
}

void CompChest::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    // BOUNCE_IMPULSE goes before CHEST_VALUE, the reverse of their word order; readState follows
    // the same sequence.
    stream.WriteFloat(liveValue(BOUNCE_IMPULSE));
    stream.WriteFloat(liveValue(CHEST_VALUE));
    stream.WriteInt32(m_bounceCountdown);
    stream.WriteBool(m_bounceRequested);
    stream.WriteInt32(m_counter);
}

void CompChest::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_live[BOUNCE_IMPULSE] = floatBits(stream.ReadFloat());
    m_live[CHEST_VALUE] = floatBits(stream.ReadFloat());
    m_bounceCountdown = stream.ReadInt32();
    m_bounceRequested = stream.ReadBool();
    m_counter = stream.ReadInt32();
}

} // namespace kv
