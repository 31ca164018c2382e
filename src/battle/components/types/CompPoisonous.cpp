/*
 * Damages enemy units around a circular body on every tick. tick stores the match, centre, side
 * and radius in members and then runs a box query, which calls ReportFixture back for each fixture
 * found; those members must therefore be set before the query starts. ReportFixture filters the
 * fixtures, refines the box to a circle where it can, and deals the damage.
 */
#include "battle/components/types/CompPoisonous.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/StateRecord.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"

#include <cmath>

namespace kv {

namespace {

// Reading and writing share this table, so the order and byte order of the fields cannot drift
// apart.
constexpr RecordSlot kPoisonRecord[] = {{CompPoisonous::POISON_FLAGS, RecordField::BE32},
                                        {CompPoisonous::POISON_DAMAGE, RecordField::LE32},
                                        {CompPoisonous::POISON_REACH, RecordField::LE32}};

} // namespace

CompPoisonous::CompPoisonous(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 5.0f, 0.0f});
}

int32_t CompPoisonous::circleGap(const b2Vec2& centre, const b2Vec2& aura, b2Fixed radius)
{
    const float dx = (centre.x - aura.x).toFloat();
    const float dy = (centre.y - aura.y).toFloat();
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Negative when the aura's centre lies inside the circle.
    return fixed(distance - radius.toFloat());
}

void CompPoisonous::tick(Match* match)
{
    m_match = match;
    const GameObject* owner = getOwner();
    b2Body* body = owner->physical != nullptr ? static_cast<CompPhysical*>(owner->physical)->getBody() : nullptr;
    if (body == nullptr || body->GetFixtureList() == nullptr ||
        body->GetFixtureList()->GetType() != b2Shape::e_circle || match == nullptr || match->world == nullptr) {
        return;
    }
    const b2Fixed circle = body->GetFixtureList()->GetShape()->m_radius;
    // Reach is measured from the owner's edge, so its own circle radius is added.
    m_radius = static_cast<int32_t>(int64_t{fixed(liveValue(POISON_REACH))} + circle.raw());
    m_centre = body->GetPosition();
    m_side = owner->side;
    b2AABB box;
    const b2Vec2 reach(b2Fixed::fromRaw(m_radius), b2Fixed::fromRaw(m_radius));
    box.lowerBound = m_centre - reach;
    box.upperBound = m_centre + reach;
    if (b2World* world = match->world->physics().world()) {
        world->QueryAABB(this, box);
    }
}

bool CompPoisonous::ReportFixture(b2Fixture* fixture)
{
    const b2Body* body = fixture->GetBody();
    GameObject* victim = toGameObject(fixture->GetUserData());
    if (body->GetType() != b2_dynamicBody || victim == nullptr || victim == getOwner() || victim->side < -1 ||
        victim->side == m_side) {
        return true;
    }
    // Fixtures that are not circles keep a gap of 0, so for them the box query alone decides.
    int32_t gap = 0;
    if (fixture->GetType() == b2Shape::e_circle) {
        gap = circleGap(body->GetWorldCenter(), m_centre, fixture->GetShape()->m_radius);
    }
    // With reach 1.0 and both radii 0.5, centres 1.8 apart give a gap of 1.3 against 1.5, a hit;
    // at 2.0 the gap equals 1.5 and misses.
    if (gap < m_radius) {
        // The default 5.0 becomes 5 * 4096 = 20480. This is dealt per fixture, so a unit with two
        // fixtures in range takes it twice a tick.
        const int32_t damage = static_cast<int32_t>(int64_t{tickCount(liveValue(POISON_DAMAGE))} * 4096);
        if (victim->applyDamage(m_match, damage, 0, false) && m_match != nullptr) {
            m_match->onUnitKilled(victim, getOwner());
        }
    }
    // Returning true keeps the query going to the remaining fixtures.
    return true;
}

void CompPoisonous::writeState(b2StateStream& stream) const
{
    writeRecord(*this, stream, kPoisonRecord);
}

void CompPoisonous::readState(b2StateStream& stream)
{
    readRecord(*this, stream, kPoisonRecord);
}

} // namespace kv
