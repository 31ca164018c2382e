#include "battle/match/MatchUnitList.h"

#include "battle/components/CompPhysical.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

namespace kv {

void MatchUnitList::create()
{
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
    m_pendingRemovals.clear();
    m_pendingRemovals.shrink_to_fit();
    m_units.clear();
    m_units.shrink_to_fit();
}

bool MatchUnitList::removeUnit(GameWorld* world, GameObject* object)
{
    for (size_t i = 0; i < m_units.size(); ++i) {
        if (m_units[i] != object) {
            continue;
        }
        m_units[i] = m_units.back();
        m_units.pop_back();
        if (world != nullptr) {
            world->destroyObject(object);
        }
        return true;
    }
    return false;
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
        const int64_t push = mass == 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(strength)) << 32) * (kReach - c) / mass;
        int32_t f = static_cast<int32_t>(push >> 16);
        if (f >= 0x80000) {
            f = 0x80000;
        }
        if (body->GetType() != b2_dynamicBody) {
            continue;
        }
        body->m_flags |= b2Body::e_awakeFlag;
        body->m_sleepTime = b2Fixed();
        const int32_t momentum = static_cast<int32_t>((mass * f) >> 16);
        const int32_t dv = static_cast<int32_t>((static_cast<int64_t>(momentum) * body->GetInvMass().raw()) >> 16);
        body->m_linearVelocity.y += b2Fixed::fromRaw(dv);
    }
}

} // namespace kv
