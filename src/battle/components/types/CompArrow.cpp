/*
 * Steers a flying projectile along its velocity until a contact sets STUCK, then runs a timer that
 * ends in an explosion or plain death. onContact decides whether a hit sticks or glances off, tick
 * does the steering and the countdown, and both deal damage through hitObject. The STUCK word is
 * the switch between the two phases: once it is set, onContact ignores further contacts and tick
 * stops steering. Angles, speeds and times are 16.16 integers, while the authored words are floats
 * converted with fixed().
 */
#include "battle/components/types/CompArrow.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/StateRecord.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/match/Match.h"
#include "battle/match/SlingLaunch.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/util/VisualRandom.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/joints/b2Joint.h"

namespace kv {

namespace {

// Shared by writeState and readState, so the row order is the stream order. Moving a row or
// changing its field type changes the format of the state.
constexpr RecordSlot kArrowRecord[] = {
    {CompArrow::FLAGS, RecordField::BE32},          {CompArrow::STICK_SECONDS, RecordField::LE32},
    {CompArrow::ROLL_AMPLITUDE, RecordField::LE32}, {CompArrow::MIN_SQUARENESS, RecordField::LE32},
    {CompArrow::STUCK_TIME, RecordField::BE32},     {CompArrow::STUCK, RecordField::BYTE},
};

// Pi and a full turn in 16.16: 205887 / 65536 is about 3.14159.
constexpr int32_t kArrowPi = 205887;
constexpr int32_t kArrowTurn = 411774;


// 16.16 product taken in 64 bits so that it cannot overflow before the shift. The shift rounds
// down: 1.5 * 2.0 is 98304 * 131072 >> 16 = 196608, but a tiny negative product gives -1, not 0.
int32_t arrowMul(int64_t a, int64_t b)
{
    return static_cast<int32_t>((a * b) >> 16);
}

} // namespace

CompArrow::CompArrow(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 1.0f, 1.0f, 0.0f});
}

void CompArrow::resetData(GameWorld*)
{
    copySavedToLive();
    if ((m_live[FLAGS] & FLAG_NO_ROLL) == 0) {
        // Spreads a random value between 0 and 1 over minus to plus the amplitude: with amplitude
        // 1.0, a draw of 0.25 gives -0.5.
        getOwner()->rollAngle = liveValue(ROLL_AMPLITUDE) * (2.0f * VisualRandom::next() - 1.0f);
    }
}

// Damages an enemy target with the arrow's level-based special damage and reports a kill. The
// impact sound plays when there is no target, no damage to deal, or the target survives.
void CompArrow::hitObject(Match* match, GameObject* target)
{
    GameObject* arrow = getOwner();
    const int32_t damage = BattleConfig::getUnitLevelStats(arrow->unitType, arrow->level).m_damageSpecial;
    GameWorld* world = match != nullptr ? match->world : nullptr;
    // Tested before the side check, so an arrow without damage still sounds when it touches its
    // own side.
    if (target == nullptr || damage == 0) {
        if (world != nullptr) {
            world->sounds().playSfx(SOUND_HIT, 0.5f, 1.0f, 1.0f);
        }
        return;
    }
    if (target->side == arrow->side) {
        return;
    }
    if (target->applyDamage(match, damage, 0, true)) {
        if (match != nullptr) {
            // A part that dies is reported as its root object, so the kill counts for the whole
            // unit.
            match->onUnitKilled(target->root != nullptr ? target->root : target, arrow);
        }
    } else if (world != nullptr) {
        world->sounds().playSfx(SOUND_HIT, 0.5f, 1.0f, 1.0f);
    }
}

// Filters contacts in stages: a disabled, stuck or dying arrow, an ended contact, or a sensor
// contact with a negative side is ignored. After that only a circle fixture of the arrow can
// stick.
int CompArrow::onContact(Match* match, GameObject* other, const ContactEvent& event)
{
    if ((m_live[FLAGS] & FLAG_ENABLED) == 0 || m_live[STUCK] != 0 || event.kind == ContactEvent::END ||
        (getOwner()->flags & GameObject::FLAG_REMOVING) != 0 ||
        (event.sensor != 0 && other != nullptr && other->side < 0)) {
        return 0;
    }
    if (event.fixtureA != nullptr && event.fixtureA->GetType() != b2Shape::e_circle) {
        return 1;
    }
    const float minimum = liveValue(MIN_SQUARENESS);
    // Without a minimum the first accepted contact sticks and deals its damage at once, whatever
    // the angle.
    if (minimum == 0.0f) {
        m_live[STUCK] = 1;
        hitObject(match, other);
        return 0;
    }
    const b2Body* body = physicalBodyOf(getOwner());
    if (body == nullptr) {
        return 0;
    }
    const b2Rot& q = body->GetTransform().q;
    const b2Vec2& n = event.worldManifold().normal;
    // Dot product of the arrow's own x axis and the contact normal: 1 for a head-on hit, 0 for a
    // graze. The sign is dropped because the normal may point either way. With a minimum of 0.5, a
    // value of -0.6 sticks and 0.3 glances off.
    const int64_t c = int64_t{arrowMul(q.s.raw(), n.y.raw())} + arrowMul(q.c.raw(), n.x.raw());
    if ((c < 0 ? -c : c) < fixed(minimum)) {
        return 1;  // glancing
    }
    // No damage is dealt on this path. It comes from tick, through the weld joints, when the timer
    // runs out.
    m_live[STUCK] = 1;
    return 0;
}

void CompArrow::tick(Match* match)
{
    GameObject* arrow = getOwner();
    b2Body* body = physicalBodyOf(arrow);
    if (m_live[STUCK] != 0) {
        // 1092 is about 1/60 in 16.16, one tick in seconds. Sixty ticks add up to 65520, just
        // short of 65536, so a stick time of 1.0 from zero ends on the 61st tick.
        const int32_t stuckTime = static_cast<int32_t>(int64_t{static_cast<int32_t>(m_live[STUCK_TIME])} + 1092);
        m_live[STUCK_TIME] = static_cast<uint32_t>(stuckTime);
        if (stuckTime < fixed(liveValue(STICK_SECONDS))) {
            return;
        }
        // The welded objects are damaged before explode, because explode makes the sticky
        // component release what it holds and deactivates the body.
        if (auto* explosive = static_cast<CompExplosive*>(arrow->getComponent(CompExplosive::TYPE))) {
            if (body != nullptr) {
                for (b2JointEdge* e = body->GetJointList(); e != nullptr; e = e->next) {
                    if (e->joint->GetType() == e_weldJoint) {
                        hitObject(match, toGameObject(e->other->GetUserData()));
                    }
                }
            }
            explosive->explode(match, body != nullptr ? body->GetPosition() : b2Vec2(), true);
        }
        arrow->health = 0;
        return;
    }
    if (body == nullptr) {
        return;
    }
    const b2Vec2 v = body->GetLinearVelocity();
    const int32_t a = sling::velocityAngle(v.x.raw(), v.y.raw());
    if ((m_live[FLAGS] & FLAG_SNAP_ANGLE) != 0) {
        body->SetTransform(body->GetPosition(), b2Fixed::fromRaw(a));
        return;
    }
    // Side 1 flies with its body turned half a turn, so its target angle is the opposite of its
    // velocity.
    const int64_t target = int64_t{a} + (arrow->side == 1 ? kArrowPi : 0);
    // Subtracting a twentieth of the spin damps the turn, so the arrow does not swing past its
    // heading.
    int64_t e = target - body->GetAngle().raw() - body->GetAngularVelocity().raw() / 20;
    // The remainder keeps the sign of e, so both corrections are needed to land in (-pi, pi] and
    // turn the short way. For example 300000 becomes 300000 - 411774 = -111774.
    e %= kArrowTurn;
    if (e > kArrowPi) {
        e -= kArrowTurn;
    } else if (e <= -kArrowPi) {
        e += kArrowTurn;
    }
    // Asks for the whole error within one tick of 1/60 but caps the change at 3.0 (196608), which
    // errors beyond about 0.05 already reach.
    int64_t k = e * 60;
    k = k < -196608 ? -196608 : (k > 196608 ? 196608 : k);
    if (body->GetType() != b2_dynamicBody) {
        return;
    }
    body->SetAwake(true);
    const b2Vec2& lc = body->GetLocalCenter();
    // Mass times squared distance of the centre of mass from the body origin. Added to m_I it
    // gives the inertia about the origin, so an off-centre arrow gets a proportionally larger
    // change of spin.
    const int32_t offset = arrowMul(int64_t{arrowMul(lc.x.raw(), lc.x.raw())} + arrowMul(lc.y.raw(), lc.y.raw()),
                                    body->GetMass().raw());
    const int32_t inertia = static_cast<int32_t>(int64_t{body->m_I.raw()} + offset);
    const int32_t spin = arrowMul(arrowMul(k, inertia), body->m_invI.raw());
    body->m_angularVelocity = b2Fixed::fromRaw(static_cast<int32_t>(int64_t{body->GetAngularVelocity().raw()} + spin));
}

void CompArrow::writeState(b2StateStream& stream) const
{
    writeRecord(*this, stream, kArrowRecord);
}

void CompArrow::readState(b2StateStream& stream)
{
    readRecord(*this, stream, kArrowRecord);
}

} // namespace kv
