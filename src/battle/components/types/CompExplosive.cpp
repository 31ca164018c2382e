/*
 * Decides when an object blows up and carries out the blast. onContact filters touches, spends
 * bounces, ends the arming delay or deals direct damage, while tick runs the fuse and can arm the
 * object; both finish in explode. explode releases held targets, switches off the body, pushes the
 * surroundings through a listener and takes the owner out of the match. The words RADIUS,
 * ARM_DELAY and FLAG_ARMED link these steps, and a RADIUS of 0 means removal without a blast.
 */
#include "battle/components/types/CompExplosive.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/StateRecord.h"
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/CompSticky.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/ExplosionListener.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Explosion.h"
#include "physics/dynamics/b2Fixture.h"

#include <cmath>

namespace kv {

namespace {


// 16.16 product in 64 bits, rounded down by the shift. The wide arguments let callers pass
// differences that would not fit in 32 bits.
int32_t explosiveMul(int64_t a, int64_t b)
{
    return static_cast<int32_t>((a * b) >> 16);
}

// A part is judged by the type of its root, so filters treat a composite unit as one thing.
int explosiveRootType(const GameObject* object)
{
    return object->root != nullptr ? object->root->unitType : object->unitType;
}

// Out of the match: a unit leaves the unit list, any other object the world.
void explosiveRemove(Match* match, GameObject* object)
{
    if (match == nullptr || match->world == nullptr) {
        return;
    }
    // removeUnit returning false means the list did not take the object out, and only then is it
    // destroyed through the world.
    if (match->units == nullptr || !match->units->removeUnit(match->world, object)) {
        match->world->destroyObject(object);
    }
}

// Row order is stream order for both writeState and readState. Integer words are listed as BE32
// and float words as LE32, so a new row must match how its word is stored.
constexpr RecordSlot kExplosiveRecord[] = {
    {CompExplosive::FLAGS, RecordField::BE32},        {CompExplosive::RADIUS, RecordField::LE32},
    {CompExplosive::FORCE, RecordField::LE32},        {CompExplosive::MAX_IMPULSE, RecordField::LE32},
    {CompExplosive::BOUNCES, RecordField::LE32},      {CompExplosive::ARM_DELAY, RecordField::LE32},
    {CompExplosive::MODE, RecordField::BE32},         {CompExplosive::HEALTH_AT_RESET, RecordField::BE32},
    {CompExplosive::FUSE, RecordField::BE32},         {CompExplosive::EFFECT_KIND, RecordField::BE32},
    {CompExplosive::IMPACT_COUNT, RecordField::BE32}, {CompExplosive::IMPACT_X, RecordField::BE32},
    {CompExplosive::IMPACT_Y, RecordField::BE32},     {CompExplosive::IMPACT_TICK, RecordField::BE32},
};

} // namespace

CompExplosive::CompExplosive(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 6.0f, 12.0f, 0.0f, 0.0f, 0, 0});
}

void CompExplosive::resetData(GameWorld*)
{
    copySavedToLive();
    // Taken at reset from the owner's current health, replacing whatever the saved words brought
    // in.
    m_live[HEALTH_AT_RESET] = static_cast<uint32_t>(getOwner()->health);
}

void CompExplosive::setValue(int index, float value)
{
    // Words from MODE upwards hold integers, so the float is converted instead of stored as bits.
    // Infinity and NaN become 0, as they have no integer value.
    if (index >= MODE && index < WORDS) {
        setLiveInt(index, std::isfinite(value) ? tickCount(value) : 0);
        return;
    }
    Component::setValue(index, value);
}

// Returns true while a bounce was still left and has now been spent. With BOUNCES at 2, two calls
// return true and the third returns false.
bool CompExplosive::countBounce()
{
    if (liveInt(IMPACT_COUNT) < tickCount(liveValue(BOUNCES))) {
        setLiveInt(IMPACT_COUNT, liveInt(IMPACT_COUNT) + 1);
        return true;
    }
    return false;
}

// Clearing the pending bit first makes the feedback run once: later contacts return early until
// something sets the bit again.
void CompExplosive::latchFeedback(Match* match)
{
    GameObject* owner = getOwner();
    if ((owner->stateHalf & STATE_LATCH_PENDING) == 0) {
        return;
    }
    owner->stateHalf &= static_cast<uint16_t>(~STATE_LATCH_PENDING);
    if (Component* particle = owner->getComponent(CompParticle::TYPE)) {
        // Sets bit 0 of the particle's flag word and leaves its other bits alone.
        particle->setLiveWord(0, particle->liveWord(0) | 1u);
    }
    if (match != nullptr && match->world != nullptr) {
        match->world->sounds().playUnitAttachSound(owner->unitType);
        match->world->sounds().updateLoopSound(owner, 1.0f);
    }
}

// Each set flag can only refuse a contact, so all of them have to agree. A null other is refused
// for sensor contacts and by FLAG_OBJECTS_ONLY, and passes the remaining tests.
bool CompExplosive::passesFilters(GameObject* other, const ContactEvent& event) const
{
    const uint32_t flags = m_live[FLAGS];
    const GameObject* self = getOwner();
    if (event.sensor != 0) {
        if ((flags & FLAG_ENEMY_SENSORS) == 0 || other == nullptr || other->side < 0 || other->side == self->side) {
            return false;
        }
        const b2Body* body = physicalBodyOf(other);
        // The first fixture stands for the whole body: if it is a sensor, the touched object has
        // nothing solid to hit.
        if (body == nullptr || body->GetFixtureList() == nullptr || body->GetFixtureList()->IsSensor()) {
            return false;
        }
    }
    if ((flags & FLAG_OBJECTS_ONLY) != 0) {
        if (other == nullptr || other->side <= -2) {
            return false;
        }
        // Read only inside FLAG_OBJECTS_ONLY; set without that flag, FLAG_NOT_OWN_SIDE has no
        // effect.
        if ((flags & FLAG_NOT_OWN_SIDE) != 0 && other->side == self->side) {
            return false;
        }
    }
    if ((flags & FLAG_NOT_LEVEL_SIDE) != 0 && other != nullptr && other->side == -2) {
        return false;
    }
    if ((flags & FLAG_IGNORE_HEAVY) != 0 && other != nullptr) {
        const int t = explosiveRootType(other);
        if (t == 6 || t == 20 || t == 27 || t == 35) {
            return false;
        }
    }
    if ((flags & FLAG_IGNORE_KIN) != 0 && other != nullptr) {
        if ((other->unitType == self->unitType && other->side == self->side) || explosiveRootType(other) == 6) {
            return false;
        }
        // A negative unitType has no entry in the unit table, so it is tested before the lookup.
        if (other->unitType >= 0 && BattleConfig::getUnit(other->unitType).m_type == 3) {
            return false;
        }
    }
    if ((flags & FLAG_TERRAIN_ONLY) != 0 && other != nullptr && other->side > -2) {
        return false;
    }
    return true;
}

// Pushes one body along the contact normal instead of making a blast. The RADIUS word serves as
// the strength here: 10 with a resist factor of 0.5 is an impulse of 5, which changes the speed of
// a body of mass 2 by 2.5.
void CompExplosive::pushDirectly(GameObject* other, const ContactEvent& event)
{
    b2Body* body = physicalBodyOf(other);
    if (body == nullptr || body->GetType() != b2_dynamicBody) {
        return;
    }
    const int32_t s = fixed(liveValue(RADIUS));
    // The resist value is a factor on the push, so smaller means less push. Objects that are not
    // units take it in full (65536 is 1.0).
    const int32_t r = other->unitType >= 0 ? fixed(BattleConfig::getUnit(other->unitType).m_shockwaveResist) : 65536;
    const b2Vec2& n = event.worldManifold().normal;
    const int32_t jx = explosiveMul(explosiveMul(s, n.x.raw()), r);
    const int32_t jy = explosiveMul(explosiveMul(s, n.y.raw()), r);
    const b2Vec2& contact = event.worldManifold().points[0];
    const b2Vec2& centre = body->GetWorldCenter();
    const int32_t inv = body->GetInvMass().raw();
    b2Vec2 v = body->GetLinearVelocity();
    v.x = b2Fixed::fromRaw(static_cast<int32_t>(int64_t{v.x.raw()} + explosiveMul(jx, inv)));
    v.y = b2Fixed::fromRaw(static_cast<int32_t>(int64_t{v.y.raw()} + explosiveMul(jy, inv)));
    body->m_linearVelocity = v;
    // Cross product of the lever arm from the centre of mass and the impulse, so a hit off the
    // centre also spins the body.
    const int64_t torque = int64_t{explosiveMul(jy, int64_t{contact.x.raw()} - centre.x.raw())} -
                           explosiveMul(jx, int64_t{contact.y.raw()} - centre.y.raw());
    body->m_angularVelocity = b2Fixed::fromRaw(
        static_cast<int32_t>(int64_t{body->GetAngularVelocity().raw()} + explosiveMul(torque, body->m_invI.raw())));
    body->SetAwake(true);
    // The strength is used up. The explode call that follows in onContact then finds a radius of 0
    // and removes the owner without a blast.
    m_live[RADIUS] = floatBits(0.0f);
}

int CompExplosive::onContact(Match* match, GameObject* other, const ContactEvent& event)
{
    if (match != nullptr) {
        // Remembered so that explode can still find the match when it is called with null.
        m_match = match;
    }
    GameObject* self = getOwner();
    if ((self->flags & GameObject::FLAG_REMOVING) != 0) {
        return 0;
    }
    const uint32_t flags = m_live[FLAGS];
    // Recorded before the armed test, so even an unarmed object knows its latest solid contact
    // point. getExplosionCentre uses it for a few ticks.
    if ((flags & FLAG_REMEMBER_IMPACT) != 0 && event.sensor == 0 && event.kind != ContactEvent::END) {
        setLiveInt(IMPACT_TICK, match != nullptr ? match->tick : 0);
        setLiveInt(IMPACT_X, event.worldManifold().points[0].x.raw());
        setLiveInt(IMPACT_Y, event.worldManifold().points[0].y.raw());
    }
    if (event.kind != ContactEvent::BEGIN) {
        return 0;
    }
    // An unarmed object never explodes on contact. Touching something without a game object can
    // still give the landing feedback.
    if ((flags & FLAG_ARMED) == 0) {
        if (event.sensor == 0 && other == nullptr && (flags & FLAG_NO_LATCH_FEEDBACK) == 0) {
            latchFeedback(match);
        }
        return 0;
    }
    if (!passesFilters(other, event)) {
        return 0;
    }
    const b2Vec2 point = event.worldManifold().points[0];
    // Only whether ARM_DELAY is zero matters here. Zero means the object is live and this contact
    // may set it off; otherwise contacts first work off the delay.
    if (liveValue(ARM_DELAY) == 0.0f) {
        if (other != nullptr && other->side != -2) {
            // Own-side contacts use up a bounce but never set the object off, and the return
            // leaves it armed.
            if (other->side <= -2 || other->side == self->side) {
                countBounce();
                return 0;
            }
            const int32_t damage = BattleConfig::getUnitLevelStats(self->unitType, self->level).m_damageUnit;
            if (damage != 0) {
                if (other->applyDamage(match, damage, 0, true)) {
                    if (match != nullptr) {
                        match->onUnitKilled(other, self);
                    }
                } else if (match != nullptr) {
                    match->listener().onCollisionSound(self, other, damage, 1);
                }
            }
            // Must come before explode, which reads RADIUS and switches off the owner's body. A
            // FORCE of 0 selects this direct push.
            if (liveValue(FORCE) == 0.0f) {
                pushDirectly(other, event);
            }
            explode(match, point, true);
        } else {
            // Reached for terrain, meaning no object or side -2. It bounces until the count is
            // spent, and the next contact explodes.
            if (countBounce()) {
                return 0;
            }
            explode(match, point, true);
        }
    } else {
        if (countBounce()) {
            return 0;
        }
        latchFeedback(match);
        self->stateHalf &= static_cast<uint16_t>(~STATE_VISUAL_CHANGED);
        // The contact after the last bounce only ends the delay. FLAG_ARMED is cleared below, so
        // the object needs arming again before a later contact can set it off.
        m_live[ARM_DELAY] = floatBits(0.0f);
    }
    m_live[FLAGS] &= ~FLAG_ARMED;
    return 0;
}

void CompExplosive::tick(Match* match)
{
    if (match != nullptr) {
        m_match = match;
    }
    GameObject* owner = getOwner();
    // A fuse of 0 means none is running. Set to 3, it explodes on the third tick. The centre is
    // worked out before explode releases the latched targets it depends on.
    if (liveInt(FUSE) > 0) {
        setLiveInt(FUSE, liveInt(FUSE) - 1);
        if (liveInt(FUSE) == 0) {
            explode(match, getExplosionCentre(match), true);
        }
    }
    const b2Body* body = physicalBodyOf(owner);
    // An object held by no joint arms itself, which also arms it again after a contact has cleared
    // the flag.
    if ((m_live[FLAGS] & FLAG_ARM_WITHOUT_JOINTS) != 0 && body != nullptr && body->m_jointList == nullptr) {
        m_live[FLAGS] |= FLAG_ARMED;
    }
    if (owner->unitType == 6 && liveValue(ARM_DELAY) == 0.0f) {
        owner->flags |= OBJECT_ARMED_MINE;
    }
}

b2Vec2 CompExplosive::getExplosionCentre(Match* match) const
{
    const GameObject* owner = getOwner();
    const b2Body* body = physicalBodyOf(owner);
    const b2Vec2 position = body != nullptr ? body->GetPosition() : b2Vec2();
    if (const CompSticky* sticky = static_cast<const CompSticky*>(owner->getComponent(CompSticky::TYPE))) {
        int64_t sx = 0;
        int64_t sy = 0;
        int64_t n = 0;
        for (const CompSticky::Latch& latch : sticky->latches()) {
            // Latches whose target has no body are left out of both the sum and the count, so n
            // can be 0 even with latches present.
            if (const b2Body* held = physicalBodyOf(latch.target)) {
                sx += held->GetPosition().x.raw();
                sy += held->GetPosition().y.raw();
                ++n;
            }
        }
        if (n > 0) {
            return b2Vec2(b2Fixed::fromRaw(static_cast<int32_t>(sx / n)), b2Fixed::fromRaw(static_cast<int32_t>(sy / n)));
        }
        return position;
    }
    const int32_t tick = match != nullptr ? match->tick : 0;
    // An impact counts for 11 ticks: at tick 100 one from tick 89 is used and one from 88 is not.
    // The difference is taken in 64 bits to avoid overflow.
    if ((m_live[FLAGS] & FLAG_REMEMBER_IMPACT) != 0 && int64_t{tick} - liveInt(IMPACT_TICK) <= 11) {
        const int32_t y = liveInt(IMPACT_Y) < position.y.raw() ? liveInt(IMPACT_Y) : position.y.raw();
        return b2Vec2(position.x, b2Fixed::fromRaw(y));
    }
    return position;
}

// With remove false the blast happens and the owner stays active. With remove true its latches are
// released and its body is switched off first.
void CompExplosive::explode(Match* match, const b2Vec2& point, bool remove)
{
    if (match == nullptr) {
        match = m_match;
    }
    GameObject* owner = getOwner();
    b2Body* body = physicalBodyOf(owner);
    if (remove) {
        if (auto* sticky = static_cast<CompSticky*>(owner->getComponent(CompSticky::TYPE))) {
            sticky->releaseAll(match != nullptr ? match->world : nullptr);
        }
        if (body != nullptr) {
            // An inactive body has no contacts and is not found by world queries, so the owner
            // stays out of its own blast.
            body->SetActive(false);
        }
        // Without a radius there is nothing to push, so the owner leaves quietly: no onImpact call
        // and no group spawn.
        if (liveValue(RADIUS) == 0.0f) {
            explosiveRemove(match, owner);
            return;
        }
    }
    GameWorld* world = match != nullptr ? match->world : nullptr;
    if (world != nullptr && world->physics().world() != nullptr) {
        ExplosionListener listener;
        listener.match = world->match();
        listener.world = world;
        listener.maxImpulse = b2Fixed::fromRaw(fixed(liveValue(MAX_IMPULSE)));
        listener.body = body;
        listener.exploder = owner;
        listener.mode = liveInt(MODE);
        b2Explosion blast;
        blast.Explode(world->physics().world(), point.x, point.y, b2Fixed::fromRaw(fixed(liveValue(RADIUS))),
                      b2Fixed::fromRaw(fixed(liveValue(FORCE))), &listener);
        // Floats are made only for the listener call; the blast itself used the fixed-point
        // values.
        const float at[3] = {point.x.toFloat(), point.y.toFloat(), 0.0f};
        match->listener().onImpact(match->tick, liveInt(EFFECT_KIND), world, at, owner);
    }
    if (remove && owner->unitType >= 0 && match != nullptr) {
        explosiveRemove(match, owner);
        match->groupSpawns.onUnitExploded(*match, owner);
    }
}

void CompExplosive::writeState(b2StateStream& stream) const
{
    writeRecord(*this, stream, kExplosiveRecord);
}

void CompExplosive::readState(b2StateStream& stream)
{
    readRecord(*this, stream, kExplosiveRecord);
}

} // namespace kv
