/*
 * Flies a laser unit to a carrier, docks beside it, charges, fires a bolt and cools down. Each
 * active tick measures the motion, then runs one state: SEEK, DOCK, CHARGE, COOL and back to SEEK.
 * steer moves the unit and starts or ends docking, while fire counts up and shoots. Both share
 * m_counter, which also drives the beam's alpha, so its thresholds of 20 and 80 belong together.
 * Positions and speeds are 16.16 fixed point; the beam angle and tilt are floats.
 */
#include "battle/components/types/CompLaser.h"

#include "battle/common/FixedConvert.h"
#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompBalancer.h"
#include "battle/components/types/CompHover.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

#include <algorithm>

namespace kv {

namespace {

constexpr float kLaserPi = 3.14159265f;
// The distance held from the carrier or the cruise point.
constexpr int32_t kLaserKeepAway = 294912;  // 4.5


b2Vec2 laserScaled(const b2Vec2& v, int32_t s)
{
    return b2Vec2(b2Fixed::fromRaw(fixedMul(v.x.raw(), s)), b2Fixed::fromRaw(fixedMul(v.y.raw(), s)));
}

// Pi in 16.16 for the balancer; the float above serves the beam angle.
constexpr int32_t kLaserPiRaw = 205887;

// A carrier can take a laser once its sticky component holds something
// with a joint (any other joint on its body does not count).
bool laserCarrierHolds(const GameObject* carrier)
{
    const auto* sticky = static_cast<const CompSticky*>(carrier->getComponent(CompSticky::TYPE));
    if (sticky == nullptr) {
        return false;
    }
    for (const CompSticky::Latch& latch : sticky->latches()) {
        if (latch.joint != nullptr) {
            return true;
        }
    }
    return false;
}

void laserTurnBalancer(GameObject* owner, int32_t angle)
{
    if (auto* balancer = static_cast<CompBalancer*>(owner->getComponent(CompBalancer::TYPE))) {
        balancer->setTargetAngle(angle);
    }
}

} // namespace

CompLaser::CompLaser(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0, 2.0f, 0.01f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
}

void CompLaser::resetData(GameWorld* world)
{
    copySavedToLive();
    // Bolts join this group when they are fired.
    giveFreshCollisionGroup(world, getOwner());
}

void CompLaser::destroyPhysics(GameWorld* world)
{
    if (world != nullptr) {
        world->removeObjectLinksOf(this);
    }
}

void CompLaser::onTargetLost(ObjectLink*)
{
    // Drops the pointer so that steer cannot follow a carrier that is gone. The counter stays, and
    // COOL lasts until it has run down.
    m_target = nullptr;
    m_state = COOL;
}

float CompLaser::getBeamAlpha(int i, int* scale) const
{
    if (scale != nullptr) {
        *scale = i + 1;
    }
    if (m_counter > 20) {
        return 0.0f;
    }
    // Fades as the counter nears 20 and grows with the layer: counter 10 and i 0 give 0.2, while
    // counter 0 and i 2 give 1.2, so the result can exceed 1.
    return (1.0f - static_cast<float>(m_counter) / 20.0f) * 1.2f / 3.0f * static_cast<float>(i + 1);
}

void CompLaser::turnBeam(float towards)
{
    // Closes 2% of the gap per call, at most 0.022. From 0 towards pi the step would be 0.063 and
    // is cut to 0.022; the cap matters while the gap is above 1.1.
    m_beamAngle += std::clamp((towards - m_beamAngle) * 0.02f, -0.022f, 0.022f);
}

void CompLaser::brake(b2Body* body, const b2Vec2& direction, int32_t distance) const
{
    const int32_t along = b2Dot(m_motionDir, direction).raw();
    // Brakes within 3.0 of the goal, and only while moving towards it.
    if (distance <= 0 || distance > 196608 || along <= 0 || body->GetType() != b2_dynamicBody) {
        return;
    }
    // Grows with speed and nearness, up to 8.0. Speed 1.0 at distance 1.0 gives 4 * 2 * 0.3, about
    // 2.4, applied against the motion.
    const int32_t f = std::min(fixedMul(fixedMul(m_motionSpeed * 4, 196608 - distance), 19660), 8 * 65536);
    body->SetAwake(true);
    body->ApplyForceToCenter(laserScaled(m_motionDir, -fixedMul(f, along)), true);
}

void CompLaser::lift(b2Body* body)
{
    const int32_t y = body->GetPosition().y.raw();
    if (body->GetType() != b2_dynamicBody || y >= -6 * 65536) {
        return;
    }
    body->SetAwake(true);
    const b2Vec2 v = body->GetLinearVelocity();
    // Below y -6 the upward velocity gained per call is twice the depth, at most 2.0: y -6.5 adds
    // 1.0, y -8 adds 2.0.
    const int32_t push = std::min(2 * (-6 * 65536 - y), 2 * 65536);
    body->SetLinearVelocity(b2Vec2(v.x, b2Fixed::fromRaw(v.y.raw() + push)));
}

void CompLaser::tick(Match* match)
{
    GameObject* owner = getOwner();
    b2Body* body = physicalBodyOf(owner);
    if ((m_live[LASER_FLAGS] & 1u) == 0 || (owner->flags & (0x800u | 0x4000u)) != 0 || body == nullptr ||
        match == nullptr || match->world == nullptr) {
        return;
    }
    // Must be set before the states run, since brake uses both the direction and the speed.
    // Normalize returns the length it had.
    m_motionDir = body->GetLinearVelocity();
    m_motionSpeed = m_motionDir.Normalize().raw();
    m_spinPhase += static_cast<float>((m_motionSpeed >> 8) * 7) / 65536.0f;
    int32_t spin = body->GetAngularVelocity().raw();
    // The tilt takes its sign from the travel direction as well as from the spin.
    if (body->GetLinearVelocity().x.raw() > 0) {
        spin = -spin;
    }
    // A spin of 1.0 gives about 0.33 and one of 2.0 is cut to 0.54; the tilt then moves 5% of the
    // way there per tick.
    const float e = std::clamp(static_cast<float>((spin >> 8) * 84) / 65536.0f, -0.54f, 0.54f);
    m_tilt += (e - m_tilt) * 0.05f;
    switch (m_state) {
    case SEEK:
        steer(*match, body, m_target != nullptr);
        break;
    case DOCK:
        steer(*match, body, true);
        // Starting from 0, the 20th docked tick switches to CHARGE. The counter is not reset, so
        // fire goes on counting from 20.
        if (m_counter++ >= 19) {
            m_state = CHARGE;
            m_spare[0] = 0;
            fire(*match, body);
        }
        break;
    case CHARGE:
        steer(*match, body, true);
        fire(*match, body);
        break;
    case COOL:
        steer(*match, body, m_target != nullptr);
        // A shot leaves the counter at 20, which makes 20 cooling ticks.
        if (--m_counter <= 0) {
            m_state = SEEK;
        }
        break;
    default:
        break;
    }
}

void CompLaser::steer(Match& match, b2Body* body, bool docked)
{
    GameObject* owner = getOwner();
    const int side = owner->side;
    const b2Vec2 p = body->GetPosition();
    GameObject* carrier = m_target;
    // Until it is docked, the nearest carrier is looked up anew on each call, so the goal can
    // switch between carriers.
    if (!docked) {
        int64_t measure = 0;
        carrier = match.world->findNearestOfType(side, p, CARRIER_UNIT, measure);
    }
    b2Vec2 v;
    b2Vec2 goal;
    int32_t d = 0;
    if (physicalBodyOf(carrier) == nullptr) {
        carrier = nullptr;
        // Without a usable carrier the unit heads for a cruise point at x -20 for side 1 and x 20
        // otherwise, at the lane height over the ground.
        const int32_t goalX = side == 1 ? -20 * 65536 : 20 * 65536;
        const int32_t goalY = match.groundTop + CompHover::laneBlend(match, 1 - (side & 1), p.x.raw());
        goal = b2Vec2(b2Fixed::fromRaw(goalX), b2Fixed::fromRaw(goalY));
        v = goal - p;
        const int32_t length = v.Normalize().raw();
        // Close enough to the cruise point: it faces along its side's direction, brakes and gets
        // no drive force.
        if (length < kLaserKeepAway) {
            laserTurnBalancer(owner, side == 1 ? kLaserPiRaw : 0);
            lift(body);
            turnBeam(side == 1 ? kLaserPi : 0.0f);
            brake(body, v, length);
            return;
        }
        d = length - kLaserKeepAway;
    }
    const int32_t x = p.x.raw();
    // Places the goal beside the carrier. For side 1 the offset is 2.5 up to x 9, and beyond that
    // it leads back: x 12 gives -3.0. The other side is mirrored.
    int32_t ox = side == 1 ? (x > 9 * 65536 ? 9 * 65536 - x : 163840) : (x < -9 * 65536 ? -x - 9 * 65536 : -163840);
    const b2Vec2 offset(b2Fixed::fromRaw(ox), b2Fixed::fromRaw(docked ? 0 : 13107));
    if (carrier != nullptr) {
        const b2Body* carrierBody = physicalBodyOf(carrier);
        goal = carrierBody->GetPosition() + offset;
        v = goal - p;
        v.Normalize();
        // What remains after the keep-away distance; negative when the unit is too close.
        d = getObjectDistance(carrier, owner, offset).raw() - kLaserKeepAway;
        turnBeam(v.x.raw() < 0 ? kLaserPi : 0.0f);
        brake(body, b2Vec2(b2Fixed::fromInt(side == 1 ? -1 : 1), b2Fixed()), d);
    } else {
        turnBeam(v.x.raw() < 0 ? kLaserPi : 0.0f);
    }
    if (d < 32768) {
        // Docking needs the unit within 0.5 of its keep-away distance and a carrier that already
        // holds something.
        if (carrier != nullptr && !docked && m_state == SEEK && laserCarrierHolds(carrier)) {
            m_target = carrier;
            m_state = DOCK;
            // The link ties this component to the carrier it now points at; onTargetLost clears
            // that pointer.
            match.world->addObjectLink(this, carrier);
        }
        // Too close: the direction is reversed and the distance made positive, so the code below
        // drives the unit away from the goal.
        if (d < 0) {
            d = -d;
            v = -v;
        }
    }
    // Undocks when the carrier is more than 5.5 beyond the keep-away distance, 10.0 in all.
    if (docked && d > 360448) {
        m_target = nullptr;
        // A charge in progress is lost. This also keeps the fire call that follows steer in CHARGE
        // from shooting on this tick.
        if (m_counter > 20) {
            m_counter = 0;
        }
        m_state = COOL;
        match.world->removeObjectLinksOf(this);
        return;
    }
    // Where it heads: the cruise point, or beside its carrier.
    laserTurnBalancer(owner, CompUnitEmitter::aimAngleTowards(goal.x.raw() - p.x.raw(), goal.y.raw() - p.y.raw()));
    // Slows down near the goal: with an approach speed of 2.0, a distance of 1.0 gives 0.5, and
    // from 4.0 on the full speed applies.
    int32_t s = std::min(fixed(liveValue(APPROACH_SPEED)), d / 2);
    const int32_t travel = fixedMul(s, 1092);
    if (d < travel) {
        s = fixedDiv(fixedMul(s, d), travel);
    }
    if (body->GetType() == b2_dynamicBody) {
        const int32_t damping = fixed(liveValue(VELOCITY_DAMPING));
        // This is a change of velocity, not a target velocity. Multiplying by mass and 60 gives
        // the force that produces it in a step of 1/60 second.
        const b2Vec2 want = laserScaled(v, s) - laserScaled(body->GetLinearVelocity(), damping);
        const int32_t mass60 = fixedMul(body->GetMass().raw(), 60 * 65536);
        body->SetAwake(true);
        body->ApplyForceToCenter(laserScaled(want, mass60), true);
    }
    lift(body);
}

void CompLaser::fire(Match& match, b2Body* body)
{
    // Called with 20 at the end of DOCK, it returns 60 times and shoots on the next call, when the
    // counter reads 80.
    if (m_counter++ < 80) {
        return;
    }
    GameObject* owner = getOwner();
    // Sets the length of the cooling that follows.
    m_counter = 20;
    m_hitObject = nullptr;
    // 1000.0 in 16.16, far above the 0 to 1 of a ray cast, so the first solid hit replaces it.
    m_closestFraction = 65536000;
    const int32_t angle = body->GetAngle().raw();
    const b2Vec2 axis(b2Fixed::fromRaw(fixedCosine(angle)), b2Fixed::fromRaw(fixedSine(angle)));
    const b2Vec2 p = body->GetPosition();
    // The beam runs from 0.75 to 8.75 along the body's axis, and the bolt starts at its near end.
    m_beamStart = p + laserScaled(axis, 49152);
    m_beamEnd = p + laserScaled(axis, 573440);
    const b2Vec2 velocity = laserScaled(axis, 20 * 65536);
    GameObject* bolt = match.unitSystem().createUnit(match, owner->side, BOLT_UNIT, owner->level,
                                                     m_beamStart.x.raw(), m_beamStart.y.raw(), velocity.x.raw(),
                                                     velocity.y.raw(), 0);
    // A bolt that could not be created skips the recoil, but the unit still goes to COOL.
    if (bolt != nullptr) {
        bolt->flags &= ~0x200u;
        bolt->age = owner->age;
        joinCollisionGroup(bolt, owner);
        if (body->GetType() == b2_dynamicBody) {
            const b2Body* boltBody = physicalBodyOf(bolt);
            const b2Vec2 boltVelocity = boltBody != nullptr ? boltBody->GetLinearVelocity() : velocity;
            // The recoil is half the bolt's velocity divided by the unit's mass: 20 with mass 4
            // pushes back by 2.5. The check for a dynamic body also keeps the divisor from being
            // zero.
            const int32_t inverse = fixedDiv(65536, body->GetMass().raw());
            body->SetAwake(true);
            body->SetLinearVelocity(body->GetLinearVelocity() + laserScaled(boltVelocity, fixedMul(-32768, inverse)));
        }
    }
    m_target = nullptr;
    m_state = COOL;
}

b2Fixed CompLaser::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, b2Fixed fraction)
{
    if (fixture->IsSensor()) {
        // In Box2D, returning -1 ignores the fixture and lets the ray go on.
        return b2Fixed::fromRaw(-65536);
    }
    if (fraction.raw() < m_closestFraction) {
        m_closestFraction = fraction.raw();
        m_beamEnd = point;
        m_hitObject = toGameObject(fixture->GetUserData());
    }
    // Returning the fraction cuts the ray at this hit, so later reports can only be nearer.
    return fraction;
}

void CompLaser::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[LASER_FLAGS]);
    stream.WriteUInt32(m_live[LASER_INT]);
    stream.WriteFloat(liveValue(APPROACH_SPEED));
    stream.WriteFloat(liveValue(VELOCITY_DAMPING));
    stream.WriteByte(static_cast<uint8_t>(m_state));
    stream.WriteInt32(m_counter);
    stream.WriteFloat(m_beamAngle);
    stream.WriteFloat(m_spinPhase);
    stream.WriteFloat(m_tilt);
    // Eleven raw words that readState takes back by position. A word added or moved here needs the
    // same change in the indexes there.
    for (int32_t w : {m_beamStart.x.raw(), m_beamStart.y.raw(), m_beamEnd.x.raw(), m_beamEnd.y.raw(),
                      m_closestFraction, m_spare[0], m_motionDir.x.raw(), m_motionDir.y.raw(), m_motionSpeed,
                      m_spare[1], m_spare[2]}) {
        stream.WriteInt32(w);
    }
}

void CompLaser::readState(b2StateStream& stream)
{
    m_live[LASER_FLAGS] = stream.ReadUInt32();
    m_live[LASER_INT] = stream.ReadUInt32();
    m_live[APPROACH_SPEED] = floatBits(stream.ReadFloat());
    m_live[VELOCITY_DAMPING] = floatBits(stream.ReadFloat());
    // The target pointer is not part of the stream, so a state read back here does not bring its
    // carrier with it.
    m_state = stream.ReadByte();
    m_counter = stream.ReadInt32();
    m_beamAngle = stream.ReadFloat();
    m_spinPhase = stream.ReadFloat();
    m_tilt = stream.ReadFloat();
    int32_t w[11];
    for (int32_t& v : w) {
        v = stream.ReadInt32();
    }
    m_beamStart = b2Vec2(b2Fixed::fromRaw(w[0]), b2Fixed::fromRaw(w[1]));
    m_beamEnd = b2Vec2(b2Fixed::fromRaw(w[2]), b2Fixed::fromRaw(w[3]));
    m_closestFraction = w[4];
    m_spare[0] = w[5];
    m_motionDir = b2Vec2(b2Fixed::fromRaw(w[6]), b2Fixed::fromRaw(w[7]));
    m_motionSpeed = w[8];
    m_spare[1] = w[9];
    m_spare[2] = w[10];
}

} // namespace kv
