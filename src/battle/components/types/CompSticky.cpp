/*
 * Lets a unit latch onto what it touches by a weld or rope joint. onContact filters touches and
 * calls attach, which creates the joint and records a Latch; tick then either times out each
 * latch, when many are allowed, or switches on the snatcher companion. The physics world owns the
 * joints while m_latches only points at them, so a path that destroys a joint must also clear or
 * erase its entry. The ARMED flag decides whether a new touch may latch. Snapshots store the words
 * and the latches separately, the latter as indices.
 */
#include "battle/components/types/CompSticky.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/SnapshotLinks.h"
#include "battle/components/types/CompSnatcher.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/Match.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2RopeJoint.h"
#include "physics/dynamics/joints/b2WeldJoint.h"

namespace kv {

namespace {

constexpr int kCriticalDamageType = 18;
constexpr int kCriticalLatchedWord = 3;

// A joint that forbids collision keeps its two bodies from touching. Refiltering makes the engine
// look at the pair again, though only for the first fixture of each body.
void refilterFirstFixtures(b2Joint* joint)
{
    for (b2Body* body : {joint->GetBodyA(), joint->GetBodyB()}) {
        if (body != nullptr && body->GetFixtureList() != nullptr) {
            body->GetFixtureList()->Refilter();
        }
    }
}

// Moves a body by (normal × distance), keeping its angle.
void shiftStickyBody(b2Body* body, const b2Vec2& normal, int32_t distance)
{
    const b2Vec2 p = body->GetPosition();
    body->SetTransform(cm::vec(WrapInt::add(p.x.raw(), fixedMul(normal.x.raw(), distance)),
                               WrapInt::add(p.y.raw(), fixedMul(normal.y.raw(), distance))),
                       body->GetAngle());
}

} // namespace

CompSticky::CompSticky(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 120.0f, 0.0f, 0});
}

// Does nothing on units without that component. The word holds a float, so the value is stored as
// its bits.
void CompSticky::setCriticalLatched(float value)
{
    if (Component* critical = getOwner()->getComponent(kCriticalDamageType)) {
        critical->setLiveWord(kCriticalLatchedWord, floatBits(value));
    }
}

int CompSticky::onContact(Match* match, GameObject* other, const ContactEvent& event)
{
    const uint32_t flags = m_live[FLAGS];
    if (event.kind == ContactEvent::END || event.sensor != 0 || (flags & FLAG_ARMED) == 0) {
        return 0;
    }
    GameObject* owner = getOwner();
    if ((flags & FLAG_UNITS_ONLY) != 0) {
        // Bit 0x400 is what CompScaler sets on a unit while it grows or shrinks, so such a unit
        // cannot be latched.
        if (other == nullptr || other->side < -1 || (other->flags & 0x400u) != 0 ||
            (other->unitType == 36 && owner->unitType == 40)) {
            return 0;
        }
    }
    if (other != nullptr && (((flags & FLAG_NOT_OWN_SIDE) != 0 && other->side == owner->side) ||
                             (flags & FLAG_GEOMETRY_ONLY) != 0)) {
        return 0;
    }
    if ((flags & FLAG_MANY) != 0) {
        // One latch per target. The entry outlives its joint for a while, so a target just let go
        // cannot be caught again at once.
        for (const Latch& latch : m_latches) {
            if (latch.target == other) {
                return 1;
            }
        }
    }
    b2Body* body = event.fixtureB != nullptr ? event.fixtureB->GetBody() : nullptr;
    GameObject* target = body != nullptr ? toGameObject(body->GetUserData()) : nullptr;
    if (target != nullptr && (target->levelFlags & 0x400u) != 0 &&
        ((flags & FLAG_DRIVE_SNATCHER) == 0 || target->side == -5)) {
        return 1;
    }
    // A failed attach leaves the sticky armed, so a later contact can try again.
    if (!attach(match, target, body, event.worldManifold().points[0], event.worldManifold().normal,
                event.worldManifold().separations[0].raw())) {
        return 1;
    }
    if ((flags & FLAG_STAY_ARMED) == 0) {
        m_live[FLAGS] &= ~FLAG_ARMED;
    }
    if ((flags & FLAG_DRIVE_SNATCHER) != 0 && (target == nullptr || target->side <= -2)) {
        owner->flags |= 0x1000000u;
    }
    return 1;
}

// Needs both bodies and a physics world, and returns false without changing anything otherwise.
// Box2D does not allow creating joints or setting transforms during a step, so it must run between
// steps.
bool CompSticky::attach(Match* match, GameObject* target, b2Body* b, const b2Vec2& point, const b2Vec2& normal,
                        int32_t separation)
{
    GameObject* owner = getOwner();
    b2Body* a = cm::bodyOf(owner);
    GameWorld* world = match != nullptr ? match->world : nullptr;
    if (b == nullptr || a == nullptr || world == nullptr || world->physics().world() == nullptr) {
        return false;
    }
    b2World* physics = world->physics().world();
    b2Joint* joint = nullptr;
    if (static_cast<int32_t>(m_live[JOINT_KIND]) == JOINT_ROPE) {
        const bool longRope = (m_live[FLAGS] & FLAG_LONG_ROPE) != 0;
        b2RopeJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.collideConnected = true;
        // The rope starts 0.5 along the owner's negative local y and is 1.0 long, or 0.75 and 1.5
        // for the long rope.
        def.localAnchorA = cm::vec(0, longRope ? -0xC000 : -0x8000);
        def.maxLength = b2Fixed::fromRaw(longRope ? 0x18000 : 0x10000);
        // The contact point is turned into b's own frame, so the anchor follows b as it moves and
        // rotates.
        def.localAnchorB = b2MulT(b->GetTransform().q, point - b->GetPosition());
        // Cast to Component first, because user data is a void pointer and must be read back as
        // exactly the type it was stored from. readLinks stores the same type.
        def.userData = static_cast<Component*>(this);
        joint = physics->CreateJoint(&def);
        world->sounds().playUnitAttachSound(owner->unitType);
    } else {
        b2WeldJointDef def;
        const b2Fixture* first = a->GetFixtureList();
        if (first != nullptr && first->IsSensor()) {
            def.Initialize(a, b, a->GetPosition());
        } else {
            // Pull the bodies apart by the separation first.
            if (b->GetType() == b2_dynamicBody) {
                separation >>= 1;
                shiftStickyBody(a, normal, separation);
                shiftStickyBody(b, normal, WrapInt::sub(0, separation));
            } else {
                shiftStickyBody(a, normal, separation);
            }
            def.Initialize(a, b, point);
        }
        def.frequencyHz = b2Fixed::fromInt(10);
        def.dampingRatio = b2Fixed::fromRaw(0x3333);
        def.collideConnected = false;
        def.userData = static_cast<Component*>(this);
        joint = physics->CreateJoint(&def);
    }
    m_latches.push_back(Latch{joint, target, 0});
    if ((m_live[FLAGS] & FLAG_CLEAR_NO_HEALTH_LOSS) != 0) {
        const GameObject* u = toGameObject(b->GetUserData());
        // Being welded or roped to an object of the owner's own side leaves the bit set; anything
        // else, geometry included, clears it.
        if (u == nullptr || u->side != owner->side) {
            owner->levelFlags &= static_cast<uint16_t>(~0x8u);
        }
    }
    if ((m_live[FLAGS] & FLAG_SENSOR_WHILE_LATCHED) != 0 && a->GetFixtureList() != nullptr) {
        a->GetFixtureList()->SetSensor(true);
    }
    setCriticalLatched(1.0f);
    return true;
}

void CompSticky::destroyLatchJoint(GameWorld* world, Latch& latch)
{
    if (latch.joint == nullptr) {
        return;
    }
    // Must come before DestroyJoint, since the joint's bodies cannot be read afterwards. Only the
    // joint goes; the latch entry stays for the caller to erase or time out.
    refilterFirstFixtures(latch.joint);
    if (world != nullptr && world->physics().world() != nullptr) {
        world->physics().world()->DestroyJoint(latch.joint);
    }
    latch.joint = nullptr;
}

void CompSticky::tick(Match* match)
{
    GameObject* owner = getOwner();
    b2Body* a = cm::bodyOf(owner);
    const uint32_t flags = m_live[FLAGS];
    if ((flags & FLAG_SENSOR_WHILE_LATCHED) != 0 && a != nullptr && a->GetFixtureList() != nullptr) {
        // Brings the sensor state back in line after latches were added or dropped elsewhere.
        const bool sensor = !m_latches.empty();
        if (a->GetFixtureList()->IsSensor() != sensor) {
            a->GetFixtureList()->SetSensor(sensor);
        }
    }
    GameWorld* world = match != nullptr ? match->world : nullptr;
    if ((flags & FLAG_MANY) == 0) {
        if ((flags & FLAG_DRIVE_SNATCHER) == 0) {
            return;
        }
        Component* snatcher = cm::companion(match, owner, TYPE, CompSnatcher::TYPE);
        if (snatcher == nullptr) {
            return;
        }
        if (!m_latches.empty()) {
            snatcher->setLiveWord(0, snatcher->liveWord(0) | CompSnatcher::FLAG_ENABLED);
            if ((owner->age & 0xFF) == 0 && world != nullptr) {
                world->sounds().playUnitContactSound(owner->unitType);
            }
        } else if ((snatcher->liveWord(0) & CompSnatcher::FLAG_ENABLED) != 0) {
            owner->applyDamage(match, UNLATCHED_DAMAGE, 1, false);
        }
        return;
    }
    const int32_t hold = tickCount(liveValue(HOLD_TICKS));
    for (size_t i = 0; i < m_latches.size();) {
        Latch& latch = m_latches[i];
        const int32_t before = latch.ticks;
        latch.ticks = WrapInt::add(latch.ticks, 1);
        // With hold at 120, the joint is released on the tick the count reaches 120. The entry is
        // erased 60 ticks later, when before is 179, and that re-arms the sticky. A hold of 0
        // keeps latches without limit.
        if (hold != 0 && latch.ticks >= hold && latch.joint != nullptr) {
            const int32_t strength = fixed(liveValue(RELEASE_IMPULSE));
            b2Body* t = cm::bodyOf(latch.target);
            if (strength != 0 && t != nullptr && a != nullptr) {
                // The anchor comes from the joint, so the impulse has to be applied before the
                // joint is destroyed. Target and owner receive equal and opposite pushes at the
                // same point.
                const b2Vec2 anchor = latch.joint->GetAnchorA();
                b2Vec2 d = anchor - a->GetPosition();
                d.Normalize();
                d = cm::vec(fixedMul(d.x.raw(), strength), fixedMul(d.y.raw(), strength));
                if (cm::wakeDynamic(t)) {
                    t->ApplyLinearImpulse(d, anchor, false);
                }
                if (cm::wakeDynamic(a)) {
                    a->ApplyLinearImpulse(-d, anchor, false);
                }
            }
            if (owner->getComponent(kCriticalDamageType) != nullptr && latch.target != nullptr) {
                setCriticalLatched(0.0f);
                const int32_t damage = BattleConfig::getUnitLevelStats(owner->unitType, owner->level).m_damageUnitCritical;
                if (latch.target->applyDamage(match, damage, 0, true) && match != nullptr) {
                    match->onUnitKilled(latch.target, owner);
                }
            }
            destroyLatchJoint(world, latch);
        } else if (hold != 0 && before >= WrapInt::add(hold, 59)) {
            m_latches.erase(m_latches.begin() + static_cast<std::ptrdiff_t>(i));
            m_live[FLAGS] |= FLAG_ARMED;
            // The next latch has moved into slot i, so the index must not advance.
            continue;
        }
        ++i;
    }
}

// Breaks every joint and empties the list, then re-arms. A sticky with STAY_ARMED is not disarmed
// by onContact, so its flag is left as it is.
void CompSticky::releaseAll(GameWorld* world)
{
    for (Latch& latch : m_latches) {
        destroyLatchJoint(world, latch);
    }
    m_latches.clear();
    if ((m_live[FLAGS] & FLAG_STAY_ARMED) == 0) {
        m_live[FLAGS] |= FLAG_ARMED;
    }
}

void CompSticky::releaseLatchOn(GameWorld* world, GameObject* object)
{
    for (size_t i = 0; i < m_latches.size(); ++i) {
        if (m_latches[i].joint != nullptr && m_latches[i].target == object) {
            destroyLatchJoint(world, m_latches[i]);
            m_latches.erase(m_latches.begin() + static_cast<std::ptrdiff_t>(i));
            // Returning right after the erase avoids going on with a shifted index; at most one
            // latch is released per call.
            return;
        }
    }
}

// The result is null for a missing object or sticky, for an empty list, and also when the first
// latch holds geometry.
GameObject* CompSticky::firstLatchTarget(const GameObject* object)
{
    const auto* sticky = object != nullptr ? static_cast<const CompSticky*>(object->getComponent(TYPE)) : nullptr;
    return sticky != nullptr && !sticky->m_latches.empty() ? sticky->m_latches.front().target : nullptr;
}

// For a joint that is being destroyed by someone else: it drops the record without calling
// DestroyJoint. The joint must still be readable, because its bodies are refiltered here.
void CompSticky::onJointDestroyed(b2Joint* joint)
{
    if ((m_live[FLAGS] & FLAG_STAY_ARMED) == 0) {
        m_live[FLAGS] |= FLAG_ARMED;
    }
    if ((m_live[FLAGS] & FLAG_SENSOR_WHILE_LATCHED) == 0) {
        setCriticalLatched(0.0f);
        refilterFirstFixtures(joint);
    }
    for (size_t i = 0; i < m_latches.size(); ++i) {
        if (m_latches[i].joint == joint) {
            m_latches.erase(m_latches.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Pointers cannot go into a snapshot, so each latch becomes three 32-bit values: ticks, joint
// index and object index, with -1 for none.
void CompSticky::writeLinks(b2StateStream& stream, const SnapshotLinkIndex& index) const
{
    stream.WriteUInt32(static_cast<uint32_t>(m_latches.size()));
    for (const Latch& latch : m_latches) {
        stream.WriteInt32(latch.ticks);
        stream.WriteInt32(latch.joint != nullptr ? index.jointIndex(latch.joint) : -1);
        stream.WriteInt32(latch.target != nullptr ? index.objectIndex(latch.target) : -1);
    }
}

bool CompSticky::readLinks(b2StateStream& stream, const SnapshotLinkTable& table)
{
    const uint32_t count = stream.ReadUInt32();
    // Each latch takes 12 bytes, so a count the remaining data cannot hold is refused before the
    // loop: 30 bytes left allow at most 2.
    if (stream.HasFailed() || static_cast<int64_t>(count) > stream.GetRemaining() / 12) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t ticks = stream.ReadInt32();
        b2Joint* joint = table.jointAt(stream.ReadInt32());
        GameObject* target = table.objectAt(stream.ReadInt32());
        if (joint != nullptr) {
            // The joint's user data is a pointer to this component, so it has to be set again
            // after loading.
            joint->SetUserData(static_cast<Component*>(this));
        }
        // Entries are appended, so the list must be empty beforehand, as resetData leaves it.
        m_latches.push_back(Latch{joint, target, ticks});
    }
    return !stream.HasFailed();
}

void CompSticky::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    stream.WriteFloat(liveValue(STICKY_VALUE));
    stream.WriteFloat(liveValue(HOLD_TICKS));
    stream.WriteFloat(liveValue(RELEASE_IMPULSE));
    stream.WriteUInt32(m_live[JOINT_KIND]);
}

void CompSticky::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_live[STICKY_VALUE] = floatBits(stream.ReadFloat());
    m_live[HOLD_TICKS] = floatBits(stream.ReadFloat());
    m_live[RELEASE_IMPULSE] = floatBits(stream.ReadFloat());
    m_live[JOINT_KIND] = stream.ReadUInt32();
}

void CompSticky::resetData(GameWorld*)
{
    // Forgets the records only; joints still in the world are not destroyed here, which is the job
    // of releaseAll.
    m_latches.clear();
    copySavedToLive();
}

} // namespace kv
