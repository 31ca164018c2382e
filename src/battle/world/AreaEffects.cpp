/*
 * Keeps lists of the units under area and timed effects and applies those effects on each update.
 * enter and leave count the overlaps that hold a unit, addTimedEffect starts effects that have no
 * sensor, and update runs suspension, damage, healing, beams and slipperiness in that order.
 * Entries save body values at the start of an effect, and beam entries save the pose of the area
 * instead of the unit's motion. Numbers are raw 16.16 fixed point, multiplied in 64 bits.
 * writeState and readState store objects as indices, so both need the same object order.
 */
#include "battle/world/AreaEffects.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompAreaSensor.h"
#include "battle/match/SlingLaunch.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BattleSounds.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/GameWorld.h"
#include "battle/world/WorldMatch.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

namespace kv {

namespace {

constexpr uint16_t kAreaDead = 0x8000;


// Product of two 16.16 values: 98304 (1.5) times 131072 (2.0) gives 196608 (3.0). The shift rounds
// down, so a tiny negative product becomes -1, not 0.
int32_t areaMul(int64_t a, int64_t b)
{
    return static_cast<int32_t>((a * b) >> 16);
}

bool areaDynamic(const b2Body* body)
{
    return body != nullptr && body->GetType() == b2_dynamicBody;
}

// v -= ((v / 8) x mass) x inverse: an eighth of the motion taken out per tick.
int32_t areaDamp(int32_t v, b2Fixed mass, b2Fixed inverse)
{
    return static_cast<int32_t>(int64_t{v} - areaMul(areaMul(v / 8, mass.raw()), inverse.raw()));
}

// The point of the segment a-b nearest to p, 16.16.
b2Vec2 areaClosestOnSegment(int32_t ax, int32_t ay, int32_t bx, int32_t by, const b2Vec2& p)
{
    const int64_t dx = int64_t{bx} - ax;
    const int64_t dy = int64_t{by} - ay;
    const int64_t len2 = dx * dx + dy * dy;
    int64_t t = 0;
    if (len2 > 0) {
        const int64_t dot = (int64_t{p.x.raw()} - ax) * dx + (int64_t{p.y.raw()} - ay) * dy;
        t = dot <= 0 ? 0 : (dot >= len2 ? 65536 : (dot << 16) / len2);
    }
    return b2Vec2(b2Fixed::fromRaw(static_cast<int32_t>(ax + ((dx * t) >> 16))),
                  b2Fixed::fromRaw(static_cast<int32_t>(ay + ((dy * t) >> 16))));
}

// How long an area hit is seen travelling to the unit it hurts.
constexpr int32_t kAreaHitTravelTicks = 12;

// Null for an effect without a sensor, such as a timed one; the callers must check.
GameObject* areaSourceOf(const AreaEffect& e)
{
    return e.sensor != nullptr ? e.sensor->getOwner() : nullptr;
}

} // namespace

// Drops the entries without putting back any gravity, friction or flag they changed.
void AreaEffects::clear()
{
    for (std::vector<AreaEffect>& l : m_lists) {
        l.clear();
    }
}

// enter and addTimedEffect look here before adding, so they never give an object a second entry in
// the same list.
int AreaEffects::findIndex(List l, const GameObject* object) const
{
    const std::vector<AreaEffect>& entries = m_lists[l];
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].object == object) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The pointer goes into the vector, so it is good just until the next entry is added or erased.
const AreaEffect* AreaEffects::find(List l, const GameObject* object) const
{
    const int i = findIndex(l, object);
    return i >= 0 ? &m_lists[l][static_cast<size_t>(i)] : nullptr;
}

// Body values and flags are not restored here, unlike in removeSensor.
void AreaEffects::removeObject(GameObject* object)
{
    for (int l = 0; l < LIST_COUNT; ++l) {
        const int i = findIndex(static_cast<List>(l), object);
        if (i >= 0) {
            m_lists[l].erase(m_lists[l].begin() + i);
        }
    }
}

// Returns 1 for a new entry and 0 when the object already had one. A repeated suspension adds an
// overlap and lets the running time go on, while a repeated slippery effect starts its time again
// with the new duration.
int AreaEffects::addTimedEffect(GameObject* object, bool suspend, int32_t duration)
{
    b2Body* body = physicalBodyOf(object);
    if (suspend) {
        const int i = findIndex(SUSPEND, object);
        if (i >= 0) {
            m_lists[SUSPEND][static_cast<size_t>(i)].overlaps += 1;
            return 0;
        }
        AreaEffect e;
        e.object = object;
        e.duration = duration;
        // The old values must be read before the gravity scale is overwritten; tickSuspend and
        // restoreSuspended take it from the entry. An object without a body is still listed and
        // flagged.
        if (body != nullptr) {
            e.saved[0] = body->GetLinearVelocity().x.raw();
            e.saved[1] = body->GetLinearVelocity().y.raw();
            e.saved[2] = body->GetAngularVelocity().raw();
            e.savedGravityScale = body->GetGravityScale().raw();
            if (const b2Fixture* f = body->GetFixtureList()) {
                e.savedSurface = f->GetRestitution().raw();
            }
            body->SetGravityScale(b2Fixed());
        }
        object->flags |= FLAG_SUSPENDED;
        m_lists[SUSPEND].push_back(e);
        return 1;
    }
    const int i = findIndex(SLIPPERY, object);
    if (i >= 0) {
        AreaEffect& e = m_lists[SLIPPERY][static_cast<size_t>(i)];
        e.ticks = 0;
        e.duration = duration;
        return 0;
    }
    AreaEffect e;
    e.object = object;
    e.duration = duration;
    if (body != nullptr) {
        e.savedGravityScale = body->GetGravityScale().raw();
        // Gravity scale 98304 is 1.5 and friction 4587 is about 0.07. Just the first fixture in
        // the body's list is changed.
        body->SetGravityScale(b2Fixed::fromRaw(98304));
        if (b2Fixture* f = body->GetFixtureList()) {
            e.savedSurface = f->GetFriction().raw();
            f->SetFriction(b2Fixed::fromRaw(4587));
        }
    }
    m_lists[SLIPPERY].push_back(e);
    return 1;
}

// A duration of 100 with 30 ticks gone gives 70; an object not on the list gives 0.
int32_t AreaEffects::slipperyTicksLeft(const GameObject* object) const
{
    const AreaEffect* e = find(SLIPPERY, object);
    return e != nullptr ? static_cast<int32_t>(int64_t{e->duration} - e->ticks) : 0;
}

// True just for the first overlap. A later area raises the count but does not replace the sensor,
// so the first one stays the source of damage or healing.
bool AreaEffects::enter(List l, CompAreaSensor* sensor, GameObject* object)
{
    const int i = findIndex(l, object);
    if (i >= 0) {
        m_lists[l][static_cast<size_t>(i)].overlaps += 1;
        return false;
    }
    AreaEffect e;
    e.sensor = sensor;
    e.object = object;
    b2Body* body = physicalBodyOf(object);
    // A beam needs the pose of its area, which tickBeams and removeSensor later read from saved:
    // x, y and angle. The other lists keep the unit's own velocity and spin in the same three
    // slots.
    if (l == BEAM) {
        if (const b2Body* area = physicalBodyOf(sensor != nullptr ? sensor->getOwner() : nullptr)) {
            e.saved[0] = area->GetPosition().x.raw();
            e.saved[1] = area->GetPosition().y.raw();
            e.saved[2] = area->GetAngle().raw();
        }
    } else if (body != nullptr) {
        e.saved[0] = body->GetLinearVelocity().x.raw();
        e.saved[1] = body->GetLinearVelocity().y.raw();
        e.saved[2] = body->GetAngularVelocity().raw();
    }
    if (body != nullptr) {
        e.savedGravityScale = body->GetGravityScale().raw();
        if (const b2Fixture* f = body->GetFixtureList()) {
            e.savedSurface = f->GetRestitution().raw();
        }
    }
    m_lists[l].push_back(e);
    return true;
}

void AreaEffects::restoreSuspended(const AreaEffect& e)
{
    // The friction comes back from the restitution saved at entry.
    if (b2Body* body = physicalBodyOf(e.object)) {
        body->SetGravityScale(b2Fixed::fromRaw(e.savedGravityScale));
        if (b2Fixture* f = body->GetFixtureList()) {
            f->SetFriction(b2Fixed::fromRaw(e.savedSurface));
        }
        // A sleeping body is not simulated, so it would hang in place despite its restored
        // gravity.
        body->SetAwake(true);
    }
    e.object->flags &= ~FLAG_SUSPENDED;
}

void AreaEffects::leave(List l, GameObject* object)
{
    const int i = findIndex(l, object);
    if (i < 0) {
        return;
    }
    AreaEffect& e = m_lists[l][static_cast<size_t>(i)];
    // The unit is still inside another overlap, so the effect goes on and just the count drops.
    if (e.overlaps > 1) {
        e.overlaps -= 1;
        return;
    }
    // Copied because erase leaves the reference e pointing at another entry or past the end.
    const AreaEffect gone = e;
    m_lists[l].erase(m_lists[l].begin() + i);
    if (l == SUSPEND && gone.sensor != nullptr) {
        restoreSuspended(gone);
    }
}

// Ends the sensor's effect on its units at once, whatever their overlap count. The sensor's kind
// picks the one list to search, and an unknown kind changes nothing.
void AreaEffects::removeSensor(CompAreaSensor* sensor)
{
    if (sensor == nullptr) {
        return;
    }
    List l = SUSPEND;
    switch (sensor->liveWord(CompAreaSensor::KIND)) {
    case 0:
        l = SUSPEND;
        break;
    case 1:
        l = DAMAGE;
        break;
    case 2:
        l = HEAL;
        break;
    case 3:
        l = BEAM;
        break;
    default:
        return;
    }
    std::vector<AreaEffect>& entries = m_lists[l];
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].sensor != sensor) {
            ++i;
            continue;
        }
        const AreaEffect gone = entries[i];
        // The next entry moves into slot i, so i stays put after an erase.
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        if (l == SUSPEND) {
            restoreSuspended(gone);
        } else if (l == BEAM) {
            // A unit let go by a beam is thrown along the beam's saved angle, with 22.0 sideways
            // (1441792) and 11.0 upward (720896). At angle 0 that adds about 11.0 to the y
            // velocity and nothing to x, as mass times inverse mass is about 1.
            b2Body* body = physicalBodyOf(gone.object);
            if (areaDynamic(body)) {
                const int32_t a = gone.saved[2];
                const int32_t sinA = sling::sine(sling::wrapAngle(a));
                const int32_t cosA = sling::cosine(a);
                const int32_t mass = body->GetMass().raw();
                const int32_t inv = body->GetInvMass().raw();
                const int32_t kickX = areaMul(areaMul(areaMul(-int64_t{sinA}, 1441792), mass), inv);
                const int32_t kickY = areaMul(areaMul(areaMul(cosA, 720896), mass), inv);
                b2Vec2 v = body->GetLinearVelocity();
                v.x = b2Fixed::fromRaw(static_cast<int32_t>(int64_t{v.x.raw()} + kickX));
                v.y = b2Fixed::fromRaw(static_cast<int32_t>(int64_t{v.y.raw()} + kickY));
                body->m_linearVelocity = v;
                body->SetAwake(true);
            }
        }
    }
}

// An entry counted from 0 is damped on its first 60 calls, then just counted, and ends on the
// 600th call, when the old count is 599. The limit holds for units still inside an area too.
void AreaEffects::tickSuspend(Match*)
{
    std::vector<AreaEffect>& entries = m_lists[SUSPEND];
    for (size_t i = 0; i < entries.size();) {
        AreaEffect& e = entries[i];
        b2Body* body = physicalBodyOf(e.object);
        if (e.ticks < 60) {
            if (areaDynamic(body)) {
                body->SetAwake(true);
                const b2Fixed mass = body->GetMass();
                b2Vec2 v = body->GetLinearVelocity();
                v.x = b2Fixed::fromRaw(areaDamp(v.x.raw(), mass, body->GetInvMass()));
                v.y = b2Fixed::fromRaw(areaDamp(v.y.raw(), mass, body->GetInvMass()));
                // The velocity members are written directly, which does not wake the body; the
                // SetAwake above does.
                body->m_linearVelocity = v;
                body->m_angularVelocity =
                    b2Fixed::fromRaw(areaDamp(body->GetAngularVelocity().raw(), mass, body->m_invI));
            }
            e.ticks += 1;
            ++i;
            continue;
        }
        const int32_t old = e.ticks;
        e.ticks += 1;
        if (old < 599) {
            ++i;
            continue;
        }
        if (body != nullptr) {
            body->SetGravityScale(b2Fixed::fromRaw(e.savedGravityScale));
            body->SetAwake(true);
        }
        e.object->flags &= ~FLAG_SUSPENDED;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// From a count of 0, 30 calls only count and the next one, with an old count of 30, hits and
// starts over. The count restarts even when the source is gone or the unit is dead.
void AreaEffects::tickDamage(GameWorld& world, Match* match, std::vector<AreaEffect>& entries, size_t i)
{
    AreaEffect& e = entries[i];
    GameObject* source = areaSourceOf(e);
    const int32_t old = e.ticks;
    e.ticks += 1;
    if (old <= 29) {
        return;
    }
    e.ticks = 0;
    GameObject* object = e.object;
    if (source == nullptr || (object->stateHalf & kAreaDead) != 0) {
        return;
    }
    const int32_t amount = BattleConfig::getUnitLevelStats(source->unitType, source->level).m_damageArea;
    // The hit is seen going from the area's unit to the one it hurts.
    world.raisePointEvent(amount, kAreaHitTravelTicks, *source, *object);
    // Object and source are held in locals, so nothing after applyDamage reads the entry again.
    // The kill is reported only when applyDamage returns true and the world has a match.
    if (object->applyDamage(match, amount, 0, true) && world.match() != nullptr) {
        world.match()->onUnitKilled(object, source);
    }
}

// Beam forces act on units of both sides, while damage is for the side other than the source's.
// The beam is a segment 10.0 long from the area's saved position, pointing along +y at angle 0.
void AreaEffects::tickBeams(GameWorld& world, Match* match)
{
    std::vector<AreaEffect>& entries = m_lists[BEAM];
    for (size_t i = 0; i < entries.size(); ++i) {
        const AreaEffect& e = entries[i];
        GameObject* source = areaSourceOf(e);
        b2Body* body = physicalBodyOf(e.object);
        if (body != nullptr) {
            const int32_t x = e.saved[0];
            const int32_t y = e.saved[1];
            const int32_t sinA = sling::sine(sling::wrapAngle(e.saved[2]));
            const int32_t cosA = sling::cosine(e.saved[2]);
            const int32_t ex = static_cast<int32_t>(int64_t{x} - areaMul(sinA, 655360));
            const int32_t ey = static_cast<int32_t>(int64_t{y} + areaMul(cosA, 655360));
            const b2Vec2 p = body->GetPosition();
            const b2Vec2 c = areaClosestOnSegment(x, y, ex, ey, p);
            const int32_t d = (p - c).Length().raw();
            // Negative when the unit is above the area: 4.0 above gives dy -4.0 and h -0.5.
            const int32_t dy = static_cast<int32_t>(int64_t{y} - p.y.raw());
            const int32_t h = dy / 8;
            const int32_t mass = body->GetMass().raw();
            const bool dynamic = areaDynamic(body);
            // Draws a unit toward the beam when it is nearer than 4.0 to it and less than 8.0
            // above the area. The pull is 20 times the offset, and the sideways brake 5 times the
            // speed times h + 1. At 1.0 to the right of an upright beam, 4.0 up and moving right
            // at 2.0, the force is (-20 - 5) times the mass.
            if (h > -65536 && d < 262144 && dynamic) {
                body->SetAwake(true);
                const int32_t pull = areaMul(int64_t{c.x.raw()} - p.x.raw(), 1310720);
                const int32_t brake = areaMul(int64_t{body->GetLinearVelocity().x.raw()} * 5, int64_t{h} + 65536);
                body->m_force.x = b2Fixed::fromRaw(
                    static_cast<int32_t>(int64_t{body->m_force.x.raw()} + areaMul(int64_t{pull} - brake, mass)));
                body->m_force.y = b2Fixed::fromRaw(static_cast<int32_t>(
                    int64_t{body->m_force.y.raw()} + areaMul((int64_t{c.y.raw()} - p.y.raw()) * 20, mass)));
            }
            // Pushes along the beam whatever the distance to it, with 1.25 * (h + 2) * (dy + 8)
            // times the mass. Level with the area that is 20 times the mass, 4.0 above it 7.5, and
            // 8.0 above it nothing.
            if (dy >= -524288 && dynamic) {
                body->SetAwake(true);
                const int32_t k = areaMul(areaMul(81920, int64_t{h} + 131072), mass);
                const int64_t lift = int64_t{dy} + 524288;
                body->m_force.x = b2Fixed::fromRaw(static_cast<int32_t>(
                    int64_t{body->m_force.x.raw()} + areaMul(k, areaMul(-int64_t{sinA}, lift))));
                body->m_force.y = b2Fixed::fromRaw(
                    static_cast<int32_t>(int64_t{body->m_force.y.raw()} + areaMul(k, areaMul(lift, cosA))));
            }
        }
        if (source != nullptr && e.object->side != source->side) {
            tickDamage(world, match, entries, i);
        }
    }
}

void AreaEffects::update(GameWorld& world, Match* match)
{
    tickSuspend(match);
    std::vector<AreaEffect>& damage = m_lists[DAMAGE];
    for (size_t i = 0; i < damage.size(); ++i) {
        tickDamage(world, match, damage, i);
    }
    for (AreaEffect& e : m_lists[HEAL]) {
        const GameObject* source = areaSourceOf(e);
        if (source == nullptr) {
            continue;
        }
        // Healing goes to the root object's health, on every update and not at intervals as damage
        // does. The cap comes from the listed object's type at the source's level.
        GameObject* root = e.object->root != nullptr ? e.object->root : e.object;
        const int64_t healed =
            int64_t{root->health} + BattleConfig::getUnitLevelStats(source->unitType, source->level).m_damageArea;
        const int32_t cap = BattleConfig::getUnitLevelStats(e.object->unitType, source->level).m_health;
        // Taken before the change, so the effect shows just on the update that reaches the cap: 95
        // plus 10 with a cap of 100 gives 100 and shows it, and the next update stays quiet.
        const bool wasBelow = root->health < cap;
        root->health = static_cast<int32_t>(healed < cap ? healed : cap);
        if (wasBelow && root->health >= cap) {
            // Healed whole: shown once, at the unit.
            world.listener().onObjectEffect(root->transform.position);
        }
    }
    tickBeams(world, match);
    bool ended = false;
    std::vector<AreaEffect>& slippery = m_lists[SLIPPERY];
    for (size_t i = 0; i < slippery.size();) {
        AreaEffect& e = slippery[i];
        // A duration of 3 ends on the third update, and one of 0 or less on the first.
        e.ticks += 1;
        if (e.ticks < e.duration) {
            ++i;
            continue;
        }
        e.object->flags &= ~FLAG_SLIPPERY;
        slippery.erase(slippery.begin() + static_cast<std::ptrdiff_t>(i));
        ended = true;
    }
    // One sound, however many effects ended in this update.
    if (ended) {
        world.sounds().playSfx(SOUND_SLIPPERY_ENDS, 0.0f, 1.0f, 1.0f);
    }
}

namespace {

int32_t areaIndexOf(const std::vector<GameObject*>& objects, const GameObject* object)
{
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] == object) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Writing and reading both follow this order, so a change alters the stream's layout. HEAL is not
// in it, so healing entries are not stored.
constexpr AreaEffects::List kAreaSnapshotOrder[4] = {AreaEffects::SUSPEND, AreaEffects::DAMAGE, AreaEffects::BEAM,
                                                     AreaEffects::SLIPPERY};
// Ten int32 fields of 4 bytes each; it must change along with the fields in writeListState.
constexpr int64_t kAreaRecordBytes = 40;

} // namespace

void AreaEffects::writeState(b2StateStream& stream, const std::vector<GameObject*>& objects) const
{
    for (List l : kAreaSnapshotOrder) {
        writeListState(stream, objects, l);
    }
}

// A count comes first, then the records. readListState takes the fields in this same order, with
// saved[2] ahead of saved[0] and saved[1]. A sensor is stored as the index of its owner, or -1 for
// none.
void AreaEffects::writeListState(b2StateStream& stream, const std::vector<GameObject*>& objects, List l) const
{
    stream.WriteInt32(static_cast<int32_t>(m_lists[l].size()));
    for (const AreaEffect& e : m_lists[l]) {
        stream.WriteInt32(areaIndexOf(objects, e.object));
        stream.WriteInt32(e.sensor != nullptr ? areaIndexOf(objects, e.sensor->getOwner()) : -1);
        stream.WriteInt32(e.saved[2]);
        stream.WriteInt32(e.overlaps);
        stream.WriteInt32(e.savedGravityScale);
        stream.WriteInt32(e.savedSurface);
        stream.WriteInt32(e.saved[0]);
        stream.WriteInt32(e.saved[1]);
        stream.WriteInt32(e.ticks);
        stream.WriteInt32(e.duration);
    }
}

// Appends to the lists, so they should be empty beforehand. After a failure the entries read so
// far remain.
bool AreaEffects::readState(b2StateStream& stream, const std::vector<GameObject*>& objects)
{
    for (List l : kAreaSnapshotOrder) {
        if (!readListState(stream, objects, l)) {
            return false;
        }
    }
    return true;
}

bool AreaEffects::readListState(b2StateStream& stream, const std::vector<GameObject*>& objects, List l)
{
    const int32_t count = stream.ReadInt32();
    // Refuses a count that the remaining bytes cannot hold before any record is read: 1000 entries
    // need 40000 bytes. The 64-bit product cannot overflow.
    if (stream.HasFailed() || count < 0 || int64_t{count} * kAreaRecordBytes > stream.GetRemaining()) {
        stream.SetFailed();
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        const int32_t objectIndex = stream.ReadInt32();
        const int32_t sensorIndex = stream.ReadInt32();
        AreaEffect e;
        e.saved[2] = stream.ReadInt32();
        e.overlaps = stream.ReadInt32();
        e.savedGravityScale = stream.ReadInt32();
        e.savedSurface = stream.ReadInt32();
        e.saved[0] = stream.ReadInt32();
        e.saved[1] = stream.ReadInt32();
        e.ticks = stream.ReadInt32();
        e.duration = stream.ReadInt32();
        const int32_t size = static_cast<int32_t>(objects.size());
        // The object must exist, while a sensor index of -1 is valid and means an effect without
        // one.
        if (objectIndex < 0 || objectIndex >= size || sensorIndex < -1 || sensorIndex >= size ||
            objects[static_cast<size_t>(objectIndex)] == nullptr) {
            stream.SetFailed();
            return false;
        }
        e.object = objects[static_cast<size_t>(objectIndex)];
        if (sensorIndex >= 0) {
            const GameObject* owner = objects[static_cast<size_t>(sensorIndex)];
            // The sensor pointer is found again through its owner's component; an owner without
            // one makes the whole read fail.
            e.sensor = owner != nullptr ? static_cast<CompAreaSensor*>(owner->getComponent(CompAreaSensor::TYPE))
                                        : nullptr;
            if (e.sensor == nullptr) {
                stream.SetFailed();
                return false;
            }
        }
        m_lists[l].push_back(e);
    }
    return true;
}

} // namespace kv
