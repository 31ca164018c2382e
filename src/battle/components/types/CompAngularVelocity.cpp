/*
 * Drives a body along x in 16.16 fixed point, where 65536 is 1.0. Each tick first works off a
 * landing recovery, then corrects the spin, then hands over to drive for the horizontal push.
 * onContact feeds the tick through two counters: a hard landing starts the recovery, and hitting
 * an object rescales the speed factor. The tick also rewrites some live words, so these and both
 * counters go into the snapshot.
 */
#include "battle/components/types/CompAngularVelocity.h"

#include "battle/common/FixedConvert.h"
#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/match/SlingLaunch.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/joints/b2Joint.h"

#include <algorithm>

namespace kv {

namespace {



// Multiplying by the mass makes e an acceleration: a light and a heavy body gain the same speed
// from it. Bodies that are not dynamic are left alone.
void drivePushX(b2Body* body, int32_t e)
{
    if (body->GetType() != b2_dynamicBody) {
        return;
    }
    body->SetAwake(true);
    body->ApplyForceToCenter(b2Vec2(b2Fixed::fromRaw(fixedMul(body->GetMass().raw(), e)), b2Fixed()), true);
}

} // namespace

CompAngularVelocity::CompAngularVelocity(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    // In Word order after the flags: spin step 0, target spin 5, speed 2, force 0, brake 0, limit
    // 2. With force 0 the push stops early in drive.
    setDefaults({fileFlag(withDefaults), 0.0f, 5.0f, 2.0f, 0.0f, 0.0f, 2.0f});
}

void CompAngularVelocity::setLiveFloat(int index, float value)
{
    m_live[index] = floatBits(value);
}

void CompAngularVelocity::tick(Match* match)
{
    GameObject* owner = getOwner();
    auto* physical = static_cast<CompPhysical*>(owner->physical);
    b2Body* body = physical != nullptr ? physical->getBody() : nullptr;
    const uint32_t flags = m_live[DRIVE_FLAGS];
    if (body == nullptr || (flags & FLAG_ENABLED) == 0) {
        return;
    }
    if (m_recoveryTicks > 0) {
        --m_recoveryTicks;
        // a falls from just under 1 to 0, blending the damping from 4.0 (262144) back to the
        // physical's own value. With 45 ticks left it is halfway; at 0 the base value is restored
        // exactly. Spin and push wait until then.
        const int32_t a = fixedDiv(m_recoveryTicks, RECOVERY_TICKS);
        const int32_t base = fixed(physical->live().linearDamping);
        body->SetLinearDamping(b2Fixed::fromRaw(fixedMul(65536 - a, base) + fixedMul(a, 262144)));
        return;
    }
    if ((owner->flags & (0x800u | 0x4000u)) != 0) {
        return;
    }
    const int32_t targetSpin = fixed(liveValue(TARGET_SPIN));
    const int32_t spinStep = fixed(liveValue(SPIN_STEP));
    int32_t d = targetSpin - body->GetAngularVelocity().raw();
    // The step limits the correction towards the target on one side only, and must carry the
    // target's sign. Target 5, step 0.5, spin 2: d is min(3, 0.5) = 0.5. At spin 6, d is the full
    // -1.
    d = targetSpin > 0 ? std::min(d, spinStep) : std::max(d, spinStep);
    if (d != 0 && body->GetType() == b2_dynamicBody) {
        body->SetAwake(true);
        body->ApplyTorque(b2Fixed::fromRaw(fixedMul(body->GetMass().raw(), d)), true);
    }
    const int32_t contacts = getContactState(body);
    if ((contacts & CONTACT_SOLID) == 0 && (flags & FLAG_STOP_IN_AIR) != 0) {
        if ((flags & FLAG_ACCELERATE) != 0) {
            // Off solid ground the factor loses about 0.02 a tick, down to 0, so the drive has to
            // ramp up again after landing.
            m_speedFactor = std::max(0, m_speedFactor - 1310);
        }
        return;
    }
    drive(match, body, contacts);
}

void CompAngularVelocity::drive(Match* match, b2Body* body, int32_t contacts)
{
    GameObject* owner = getOwner();
    auto* physical = static_cast<CompPhysical*>(owner->physical);
    if ((m_live[DRIVE_FLAGS] & FLAG_KEEP_REGION_LOCK) != 0) {
        // The lock is worked out anew on each call: on without a unit contact, off with one. It
        // must come before flags is read below.
        if ((contacts & CONTACT_UNIT) == 0) {
            m_live[DRIVE_FLAGS] |= FLAG_REGION_LOCK;
        } else {
            m_live[DRIVE_FLAGS] &= ~FLAG_REGION_LOCK;
        }
    }
    const uint32_t flags = m_live[DRIVE_FLAGS];
    // 26214 is 0.4 radians of tilt to either side.
    if ((flags & FLAG_UPRIGHT_ONLY) != 0 && fixedAbs(sling::wrapAngle(body->GetAngle().raw())) > 26214) {
        return;
    }
    // Direction lies in the signs of the live values: side 1 uses positive force and speed and is
    // pushed towards negative x, the other side uses negative ones.
    int32_t t = -fixed(liveValue(DRIVE_FORCE));
    int32_t u = fixed(liveValue(DRIVE_SPEED));
    if ((flags & FLAG_ACCELERATE) != 0) {
        // Gains about 0.02 a tick, or 0.01 for unit type 38, up to 2.4; from 0 the faster ramp
        // takes about 120 ticks.
        m_speedFactor = std::min(m_speedFactor + (owner->unitType == 38 ? 655 : 1310), MAX_SPEED_FACTOR);
        t = fixedMul(t, m_speedFactor);
        u = fixedMul(u, m_speedFactor);
    }
    if ((flags & FLAG_DECELERATE) != 0) {
        // Loses about 0.01 a tick down to 0.5. The threshold is 32768 + 656, so the subtraction
        // cannot undershoot: 33424 - 655 = 32769, and the next tick gives 32768.
        m_speedFactor = m_speedFactor < 33424 ? 32768 : m_speedFactor - 655;
        t = fixedMul(t, m_speedFactor);
        u = fixedMul(u, m_speedFactor);
    }
    const int side = owner->side;
    const int32_t x = body->GetPosition().x.raw();
    if (t == 0) {
        return;
    }
    // Under the lock, side 1 is pushed only from x = 7.0 upwards, the other side only from -7.0
    // downwards.
    if ((flags & FLAG_REGION_LOCK) != 0 && (side == 1 ? x < 458752 : x > -458752)) {
        return;
    }
    const int32_t vx = body->GetLinearVelocity().x.raw();
    int32_t v = 65536;
    if ((flags & FLAG_CHASE) == 0) {
        // Braking means moving the wrong way faster than a tenth of the drive speed, for example
        // side 1 with speed 2 and vx above 0.2.
        const bool braking = side == 1 ? vx > fixedMul(u, 6553) : vx < fixedMul(u, 6553);
        // No push once the unit already moves forward at the drive speed; a chasing unit skips
        // this cap.
        if (side == 1 ? !(vx > -u) : !(vx < -u)) {
            return;
        }
        if (braking) {
            v = 65536 - fixed(liveValue(BRAKE));
            if ((flags & FLAG_ADAPTIVE_LIMIT) != 0) {
                if (m_speedFactor > 32768) {
                    m_speedFactor -= 655;
                }
                setLiveFloat(DRIVE_LIMIT, 3.0f);
                setLiveFloat(DRIVE_SPEED, side == 1 ? 3.0f : -3.0f);
            }
        }
    }
    const int32_t s = fixedAbs(vx);
    const int32_t limit = fixed(liveValue(DRIVE_LIMIT));
    if ((flags & FLAG_ADAPTIVE_LIMIT) != 0 && s < 214302) {
        // The limit grows with speed from 3.0 at rest to 9.0 at 3.27 (214302); at half that speed
        // it is 6.0. The product needs 64 bits. It is stored only when lower than the current
        // limit, and the local limit and u keep their old values, so it acts from the next tick.
        const int32_t e = 196608 + static_cast<int32_t>(static_cast<int64_t>(6) * s * 65536 / 214302);
        if (e < limit) {
            const float ef = static_cast<float>(e) / 65536.0f;
            setLiveFloat(DRIVE_LIMIT, ef);
            setLiveFloat(DRIVE_SPEED, side == 1 ? ef : -ef);
        }
    }
    int32_t drive = fixedMul(limit, v);
    if (s > 0) {
        // The push falls off as speed rises but keeps at least half of v. With limit 2, u 2 and v
        // 1: speed 0.5 gives 2.0, speed 1.6 gives 1.25. Speeds under 0.1 count as 0.1, which
        // bounds the quotient.
        drive = std::max(std::min(drive, fixedDiv(fixedAbs(u), std::max(s, 6553))), v / 2);
    }
    if ((flags & FLAG_CHASE) != 0) {
        physical->setMirrored(side == 1 ? 1 : 0);
        GameObject* enemy = nullptr;
        if (match != nullptr && match->world != nullptr) {
            int64_t measure = 0;
            enemy = match->world->findNearestEnemy(side, body->GetPosition(), false, -1, measure);
        }
        const b2Body* enemyBody = physicalBodyOf(enemy);
        if (enemyBody != nullptr) {
            const int32_t ex = enemyBody->GetPosition().x.raw();
            // An enemy behind the unit reverses the push and turns the picture round.
            if (side == 1 ? ex > x : ex < x) {
                drive = -drive;
                physical->setMirrored(side == 1 ? 0 : 1);
            }
        }
    }
    const int32_t e = fixedMul(t, drive);
    drivePushX(body, e);
    if ((flags & FLAG_DRAG) != 0) {
        // Bodies joined to this one get the same acceleration, each scaled by its own mass.
        for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
            drivePushX(edge->other, e);
        }
    }
}

int CompAngularVelocity::onContact(Match* match, GameObject* other, const ContactEvent& event)
{
    if (event.sensor != 0 || event.kind == ContactEvent::END) {
        return 0;
    }
    GameObject* owner = getOwner();
    b2Body* body = physicalBodyOf(owner);
    const uint32_t flags = m_live[DRIVE_FLAGS];
    if ((flags & FLAG_HARD_LANDING) != 0 && other == nullptr) {
        int32_t impulse = event.normalImpulse[0].raw();
        if (event.pointCount == 2) {
            impulse = std::max(impulse, event.normalImpulse[1].raw());
        }
        // Needs an impulse above 32.0 at the stronger point and a normal within about 26 degrees
        // of straight down (y at most -0.9).
        if (impulse > 2097152 && event.worldManifold().normal.y.raw() <= -58983) {
            if (match != nullptr) {
                match->forwardManaEvent(owner, event.worldManifold().points[0]);
            }
            m_recoveryTicks = RECOVERY_TICKS;
            if (body != nullptr) {
                body->SetLinearDamping(b2Fixed::fromRaw(262144));
            }
            if (match != nullptr) {
                match->listener().onExplosion(owner);
            }
        }
    }
    if ((flags & FLAG_ACCELERATE) != 0 && other != nullptr) {
        const b2Body* rootBody = physicalBodyOf(owner->root != nullptr ? owner->root : owner);
        if (rootBody != nullptr) {
            b2Vec2 n = rootBody->GetLinearVelocity();
            n.Normalize();
            // o is 1 when the normal points along the root's motion and 0 when it is square to it.
            // At o = 0.5 the factor becomes 1.2, at 1 it becomes 0. The factor is replaced, not
            // reduced, so a grazing hit can also raise it.
            const int32_t o = (b2Dot(event.worldManifold().normal, n)).raw();
            if (o > 0) {
                m_speedFactor = fixedMul(65536 - o, MAX_SPEED_FACTOR);
            }
        }
    }
    return 0;
}

void CompAngularVelocity::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[DRIVE_FLAGS]);
    for (int i = SPIN_STEP; i <= DRIVE_LIMIT; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    // The one saved word in the stream; readState must take the fields in this same order.
    stream.WriteFloat(savedValue(DRIVE_FORCE));
    stream.WriteInt32(m_recoveryTicks);
    stream.WriteInt32(m_speedFactor);
}

void CompAngularVelocity::readState(b2StateStream& stream)
{
    m_live[DRIVE_FLAGS] = stream.ReadUInt32();
    for (int i = SPIN_STEP; i <= DRIVE_LIMIT; ++i) {
        setLiveFloat(i, stream.ReadFloat());
    }
    m_saved[DRIVE_FORCE] = floatBits(stream.ReadFloat());
    m_recoveryTicks = stream.ReadInt32();
    m_speedFactor = stream.ReadInt32();
}

} // namespace kv
