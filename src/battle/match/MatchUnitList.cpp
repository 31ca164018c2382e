/*
 * Keeps the list of units in play and the queue of those due to be removed. Both hold plain
 * pointers to the same objects, so a unit leaving the list has to leave the queue as well, which
 * removeUnit() sees to. Units joined by physics joints form a group under a head: removing the
 * head takes its parts along or turns them into roots of their own. The state methods save ids by
 * list position, so a restore needs the same units in the same order.
 */
#include "battle/match/MatchUnitList.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/match/JointedBodies.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "foundation/system/Debugger.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

namespace kv {

namespace {

// The first two are bits of a unit's flags, the last two bits of its levelFlags; the two words
// must not be mixed up.
constexpr uint32_t UNIT_LIST_PART_KEPT = 0x20000;
constexpr uint32_t UNIT_LIST_PART_OF_HEAD = 0x10000;
constexpr uint16_t UNIT_LIST_REROOT_PARTS = 0x2000;
constexpr uint16_t UNIT_LIST_PART_LEVEL_FLAG = 0x800;

b2Body* unitListBodyOf(const GameObject* object)
{
    return object->physical != nullptr ? static_cast<CompPhysical*>(object->physical)->getBody() : nullptr;
}

} // namespace

void MatchUnitList::create()
{
    // Ids start at 1 here, while releaseAll() leaves the counter at 0, so create() has to run
    // before the list is used again.
    m_nextUnitId = 1;
    m_units.clear();
    m_units.reserve(128);
    for (float& v : intensity) {
        v = 0.0f;
    }
    introSound = SoundHandle();
}

int MatchUnitList::countSide(int side) const
{
    int count = 0;
    // Units flagged as being removed still count until they leave the list.
    for (const GameObject* unit : m_units) {
        if (unit->side == side) {
            ++count;
        }
    }
    return count;
}

void MatchUnitList::releaseAll(GameWorld* world)
{
    for (GameObject* unit : m_units) {
        if (world != nullptr) {
            world->destroyObject(unit);
        }
    }
    m_units.clear();
    m_units.shrink_to_fit();
    m_pendingRemovals.clear();
    m_nextUnitId = 0;
}

void MatchUnitList::destroy()
{
    // Only the lists are dropped here; the objects themselves are destroyed in releaseAll().
    m_pendingRemovals.clear();
    m_pendingRemovals.shrink_to_fit();
    m_units.clear();
    m_units.shrink_to_fit();
}

// More than a query: of the parts rooted at this head, only those that must go with it are
// returned. The others have their flags or root changed on the way, so call it just when the head
// is really leaving.
void MatchUnitList::collectParts(GameObject* head, std::vector<GameObject*>& parts)
{
    b2Body* start = unitListBodyOf(head);
    if (start == nullptr) {
        return;
    }
    std::vector<b2Body*> bodies;
    collectJointedBodies(bodies, start);
    for (b2Body* body : bodies) {
        GameObject* part = body != start ? toGameObject(body->GetUserData()) : nullptr;
        if (part == nullptr || part->root != head) {
            continue;
        }
        if ((part->flags & UNIT_LIST_PART_KEPT) != 0) {
            // The mark is used up and spares the part for this one removal. Its root still points
            // at the head here; removeUnit() makes a listed part its own root afterwards.
            part->flags &= ~UNIT_LIST_PART_KEPT;
        } else if ((head->levelFlags & UNIT_LIST_REROOT_PARTS) != 0) {
            // The part plays on as a unit of its own.
            part->flags &= ~UNIT_LIST_PART_OF_HEAD;
            part->root = part;
            part->levelFlags &= static_cast<uint16_t>(~UNIT_LIST_PART_LEVEL_FLAG);
            body->ResetContacts();
        } else {
            parts.push_back(part);
        }
    }
}

bool MatchUnitList::removeUnit(GameWorld* world, GameObject* object)
{
    bool listed = false;
    // Only addresses are compared, so a pointer to a unit that already left is refused without
    // being read.
    for (const GameObject* unit : m_units) {
        if (unit == object) {
            listed = true;
            break;
        }
    }
    if (!listed) {
        return false;
    }
    // A unit that goes before its scheduled removal comes due must not be
    // flagged through a freed pointer later.
    for (size_t i = 0; i < m_pendingRemovals.size();) {
        if (m_pendingRemovals[i].unit == object) {
            m_pendingRemovals.erase(m_pendingRemovals.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if ((object->levelFlags & GameObject::LEVEL_HEAD) != 0) {
        std::vector<GameObject*> parts;
        // The walk along the joints is finished before the first part is removed. Each part then
        // goes through this same method, so its own queue entries are dropped too.
        collectParts(object, parts);
        for (GameObject* part : parts) {
            // A part gone already is reported and passed over; the rest still go.
            if (!removeUnit(world, part)) {
                ++m_removalFailures;
                Debugger::warning("unit removal: a joined part is not in the unit list");
            }
        }
    }
    // A part whose joint to this head is gone was not reached by the walk:
    // it plays on as its own root rather than keep pointing at a freed head.
    for (GameObject* unit : m_units) {
        if (unit != object && unit->root == object) {
            unit->root = unit;
            unit->flags &= ~UNIT_LIST_PART_OF_HEAD;
        }
    }
    if (world != nullptr) {
        world->removeObject(m_units, object);
        return true;
    }
    // Without a world the object is only unlisted, not destroyed. The last unit fills the gap, so
    // order is not kept: removing B from A, B, C, D leaves A, D, C.
    for (size_t i = 0; i < m_units.size(); ++i) {
        if (m_units[i] == object) {
            m_units[i] = m_units.back();
            m_units.pop_back();
            break;
        }
    }
    return true;
}

bool MatchUnitList::scheduleRemoval(GameObject* unit, int32_t delay)
{
    // A unit already out of the list (an explosive takes itself out as it
    // is reported removed) would be flagged through a freed pointer later.
    bool listed = false;
    for (const GameObject* u : m_units) {
        listed = listed || u == unit;
    }
    if (!listed) {
        return false;
    }
    unit->flags |= GameObject::FLAG_REMOVING;
    // A unit is queued once and its first delay stands: scheduling it with 30 and then 10 keeps 30
    // and returns false the second time.
    for (const PendingRemoval& entry : m_pendingRemovals) {
        if (entry.unit == unit) {
            return false;
        }
    }
    m_pendingRemovals.push_back({unit, delay});
    return true;
}

GameObject* MatchUnitList::findByUnitType(int unitType) const
{
    // Several units may share a type; the first in list order is returned, and that order can
    // change on removal.
    for (GameObject* unit : m_units) {
        if (unit->unitType == unitType) {
            return unit;
        }
    }
    return nullptr;
}

void MatchUnitList::killSide(Match* match, int side)
{
    // Index and size are read anew on each pass, because applyDamage() gets the match and may
    // change the list, which would invalidate iterators.
    for (size_t i = 0; i < m_units.size(); ++i) {
        GameObject* unit = m_units[i];
        if (unit->side != side) {
            continue;
        }
        if (Component* emitter = unit->getComponent(CompUnitEmitter::TYPE)) {
            // Bit 0 of the emitter's flags is cleared first, so it is already off when the damage
            // is applied.
            emitter->setLiveWord(CompUnitEmitter::EMIT_FLAGS, emitter->liveWord(CompUnitEmitter::EMIT_FLAGS) & ~1u);
        }
        unit->applyDamage(match, 0x0FFFFFFF, 1, false);
    }
}

void MatchUnitList::writeState(b2StateStream& s, ObjectIndexOf indexOf, void* context) const
{
    // Units are stored as 2-byte ids and each pending removal as an object index and countdown, 8
    // bytes. Three units and one removal take 2 + 4 + 6 + 4 + 8 = 24 bytes. readState() must
    // follow the same order.
    s.WriteInt16(m_nextUnitId);
    s.WriteInt32(static_cast<int32_t>(m_units.size()));
    for (const GameObject* unit : m_units) {
        s.WriteInt16(unit->unitId);
    }
    s.WriteInt32(static_cast<int32_t>(m_pendingRemovals.size()));
    for (const PendingRemoval& entry : m_pendingRemovals) {
        s.WriteInt32(indexOf != nullptr ? indexOf(context, entry.unit) : -1);
        s.WriteInt32(entry.countdown);
    }
}

void MatchUnitList::readState(b2StateStream& s, ObjectAt objectAt, void* context)
{
    m_nextUnitId = s.ReadInt16();
    const int32_t count = s.ReadInt32();
    // Counts come from outside: each entry needs its bytes before anything is read.
    if (count < 0 || int64_t{count} * 2 > s.GetRemaining()) {
        s.SetFailed();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int16_t id = s.ReadInt16();
        // No units are created here: ids go to those already listed, by position. Surplus ids are
        // still read, so that the pending count after them is found at the right place.
        if (static_cast<size_t>(i) < m_units.size()) {
            m_units[static_cast<size_t>(i)]->unitId = id;
        }
    }
    const int32_t pending = s.ReadInt32();
    if (pending < 0 || int64_t{pending} * 8 > s.GetRemaining()) {
        s.SetFailed();
        return;
    }
    for (int32_t i = 0; i < pending && !s.HasFailed(); ++i) {
        const int32_t index = s.ReadInt32();
        const int32_t countdown = s.ReadInt32();
        GameObject* unit = objectAt != nullptr ? objectAt(context, index) : nullptr;
        // An index that resolves to no object is dropped. The others are appended, so the queue
        // should be empty before a restore.
        if (unit != nullptr) {
            m_pendingRemovals.push_back({unit, countdown});
        }
    }
}

void MatchUnitList::groundShockWave(const GameObject* source, const b2Vec2& centre, int32_t strength,
                                    int32_t groundY)
{
    constexpr int64_t kReach = 0x100000;  // 16.0
    for (GameObject* unit : m_units) {
        if (unit == nullptr || unit == source || unit->physical == nullptr) {
            continue;
        }
        b2Body* body = static_cast<CompPhysical*>(unit->physical)->getBody();
        if (body == nullptr) {
            continue;
        }
        // Height of the unit's lower edge above the ground: the centre minus half its scale.
        // Values are 16.16 fixed point, so 0x8000 lets through units less than 0.5 above or below
        // groundY.
        const int64_t height = static_cast<int64_t>(body->GetPosition().y.raw()) - (unit->fixedScale.raw() >> 1) - groundY;
        if ((height < 0 ? -height : height) >= 0x8000) {
            continue;
        }
        const b2Fixture* first = body->GetFixtureList();
        if (first != nullptr && first->IsSensor()) {
            continue;
        }
        const int64_t dx = static_cast<int64_t>(body->GetPosition().x.raw()) - centre.x.raw();
        const int64_t c = dx < 0 ? -dx : dx;
        if (c > kReach) {
            continue;
        }
        const int64_t mass = body->GetMass().raw();
        // Works out strength * (16 - distance) / mass in 16.16. Strength 1 and mass 1.0 at
        // distance 12 give 4.0; at the centre they would give 16.0, which the cap below cuts to
        // 8.0. A mass of 0 gives no push.
        const int64_t push = mass == 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(strength)) << 32) * (kReach - c) / mass;
        int32_t f = static_cast<int32_t>(push >> 16);
        if (f >= 0x80000) {
            f = 0x80000;
        }
        if (body->GetType() != b2_dynamicBody) {
            continue;
        }
        // A sleeping body is skipped by the physics step, so it is woken and its sleep timer
        // restarted before the speed changes.
        body->m_flags |= b2Body::e_awakeFlag;
        body->m_sleepTime = b2Fixed();
        // Going to momentum and back through the inverse mass truncates twice, so dv can end
        // slightly below f. Adding f directly would change the fixed-point results.
        const int32_t momentum = static_cast<int32_t>((mass * f) >> 16);
        const int32_t dv = static_cast<int32_t>((static_cast<int64_t>(momentum) * body->GetInvMass().raw()) >> 16);
        body->m_linearVelocity.y += b2Fixed::fromRaw(dv);
    }
}

} // namespace kv
