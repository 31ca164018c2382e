/*
 * Gives a unit's picture a springy squash and a slow bob without touching its physics. onContact
 * feeds hard hits into the spring's velocity and records their direction, tick moves the bob, and
 * updateVisualTransform advances the spring and builds the matrices from the body's position and
 * angle. These steps share m_runtime, which stays out of the snapshot.
 */
#include "battle/components/types/CompSoftBody.h"

#include "battle/components/CompPhysical.h"
#include "battle/objects/GameObject.h"
#include "battle/world/ContactEvent.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

void softBodyIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i) {
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

} // namespace

CompSoftBody::CompSoftBody(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 1.0f, 0.3f, 0.3f, 0.1f, 0.8f, 10.0f, 0.9f});
}

void CompSoftBody::createPhysics(GameWorld*) {}

int CompSoftBody::onContact(Match*, GameObject*, const ContactEvent& event)
{
    if (event.kind != ContactEvent::BEGIN || event.sensor != 0) {
        return 0;
    }
    const float impulse = static_cast<float>(event.normalImpulse[0].raw()) / 65536.0f;
    if (impulse < 1.0f) {
        return 0;
    }
    // The kick grows with the impulse up to a cap: 3 gives 0.05, and 6 or more gives 0.1. The
    // early return above keeps e from being zero in the division below.
    const float e = std::min(impulse / 60.0f, 0.1f);
    const float m = std::min(std::fabs(m_runtime.squashVelocity / e), 1.0f);
    // Blends towards the kick by how slow the spring is. A velocity of 0.02 with e = 0.1 gives m =
    // 0.2 and a new velocity of 0.084; one already at or above e in size stays unchanged.
    m_runtime.squashVelocity = m_runtime.squashVelocity * m + e * (1.0f - m);
    m_runtime.hitAngle = std::atan2(event.worldManifold().normal.y.toFloat(), event.worldManifold().normal.x.toFloat());
    return 0;
}

void CompSoftBody::tick(Match*)
{
    // One fifteenth of a radian per tick, so a full bob takes about 94 ticks.
    m_runtime.wobblePhase += 0.06666667f;
    m_runtime.wobble = std::sin(m_runtime.wobblePhase) * 0.06f;
}

bool CompSoftBody::updateVisualTransform(float (*ring)[3])
{
    Runtime& r = m_runtime;
    const auto* physical = static_cast<const CompPhysical*>(getOwner()->physical);
    const b2Body* body = physical != nullptr ? physical->getBody() : nullptr;
    // Without a body the spring stands still, and neither the matrices nor the ring are written;
    // callers must check the result.
    if (body == nullptr) {
        const float size = savedValue(SOFT_SIZE);
        r.softScale[0] = r.softScale[1] = r.softScale[2] = size;
        return false;
    }
    // One spring step per call, so the motion's pace follows how often this is called. From rest
    // with velocity 0.1, squash becomes 0.1, the velocity 0.094 and squashSmooth 1.01.
    const float v = r.squashVelocity - 0.06f * r.squash;
    r.squash += v;
    r.squashVelocity = v * 0.94f;
    r.squashAngle = r.hitAngle;
    r.squashSmooth += (r.squash + 1.0f - r.squashSmooth) * 0.1f;

    const float d = liveValue(SOFT_SIZE);
    // Dividing one axis and multiplying the other by the same factor keeps the picture's area
    // constant.
    const float sx = d / r.squashSmooth;
    const float sy = d * r.squashSmooth;
    r.softScale[0] = sx;
    r.softScale[1] = sy;
    r.softScale[2] = d;

    const bool left = physical->mirrored() == 1;
    softBodyIdentity(r.mirror);
    if (left) {
        // Negating x and z together is a half turn about the y axis, so the handedness is
        // preserved.
        r.mirror[0] = -1.0f;
        r.mirror[10] = -1.0f;
    }
    // R(c) x diag(sx, sy) x R(a - c) x diag(l, 1) on the x-y plane.
    const float a = static_cast<float>(body->GetAngle().raw()) / 65536.0f;
    const float c = r.squashAngle;
    const float l = left ? -1.0f : 1.0f;
    const float cc = std::cos(c), sc = std::sin(c);
    // Turning by a - c and then by c restores the body's angle a, so the stretch lies along the
    // hit direction whatever way the body has turned.
    const float cb = std::cos(a - c), sb = std::sin(a - c);
    // R(a - c) x diag(l, 1): columns (l cb, l sb) and (-sb, cb).
    const float n00 = l * cb, n10 = l * sb, n01 = -sb, n11 = cb;
    // diag(sx, sy) x that.
    const float p00 = sx * n00, p10 = sy * n10, p01 = sx * n01, p11 = sy * n11;
    float* m = r.softTransform;
    softBodyIdentity(m);
    m[0] = cc * p00 - sc * p10;
    m[1] = sc * p00 + cc * p10;
    m[4] = cc * p01 - sc * p11;
    m[5] = sc * p01 + cc * p11;
    m[10] = l * d;
    m[12] = static_cast<float>(body->GetPosition().x.raw()) / 65536.0f;
    m[13] = static_cast<float>(body->GetPosition().y.raw()) / 65536.0f + r.wobble;
    if (ring != nullptr) {
        for (int i = 0; i < RING_POINTS; ++i) {
            // The step is 22.5 degrees, a full circle over 16 points; the caller's array must hold
            // RING_POINTS rows.
            const float t = static_cast<float>(i) * 0.3926991f;
            const float px = d * std::cos(t);
            const float py = d * std::sin(t);
            ring[i][0] = m[0] * px + m[4] * py + m[12];
            ring[i][1] = m[1] * px + m[5] * py + m[13];
            ring[i][2] = m[2] * px + m[6] * py + m[14];
        }
    }
    return true;
}

void CompSoftBody::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[SOFT_FLAGS]);
    stream.WriteFloat(liveValue(SOFT_SIZE));
}

void CompSoftBody::readState(b2StateStream& stream)
{
    m_live[SOFT_FLAGS] = stream.ReadUInt32();
    const float size = stream.ReadFloat();
    std::memcpy(&m_live[SOFT_SIZE], &size, 4);
}

} // namespace kv
