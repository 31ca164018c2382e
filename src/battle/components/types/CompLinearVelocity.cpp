/*
 * Makes a unit move in hops. onContact notes whether the unit stands on ground, and tick launches
 * a hop once that note is set and the owner's age has passed the interval word; it then clears the
 * note and moves the interval on, so each hop needs a fresh contact and a fresh wait. With
 * steering on, the hop heads for the nearest enemy or the opposing tower, and a ray cast, answered
 * through ReportFixture, can make it stronger when something is in the way.
 */
#include "battle/components/types/CompLinearVelocity.h"

#include "battle/common/FixedConvert.h"
#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/match/MatchPlayer.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"

#include <algorithm>

namespace kv {

CompLinearVelocity::CompLinearVelocity(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f, 0.0f, withDefaults ? BlockWord(1.0f) : BlockWord(0.0f), 0.0f, 1.0f,
                 -0.5f});
}

void CompLinearVelocity::resetData(GameWorld*)
{
    // The interval word now counts as the age of the next hop.
    copySavedToLive();
    // No hop can start until a contact reports ground.
    m_live[GROUND_STATE] = NO_GROUND;
    m_live[HEALTH_AT_RESET] = static_cast<uint32_t>(getOwner()->health);
}

int CompLinearVelocity::onContact(Match*, GameObject* other, const ContactEvent& event)
{
    if (event.sensor != 0 || (other != nullptr && (other->flags & 0x1000u) != 0)) {
        return 0;
    }
    // Each accepted contact overwrites the note, so the last one before tick decides: touching a
    // wall after the floor clears it. With a limit of -0.5, a normal y of -0.9 is ground and -0.3
    // is not.
    m_live[GROUND_STATE] = NO_GROUND;
    if (event.worldManifold().normal.y.raw() < fixed(liveValue(GROUND_NORMAL_Y)) && event.kind != ContactEvent::END) {
        m_live[GROUND_STATE] = event.kind;
    }
    return 0;
}

// Returns the change to add to the current x velocity b, not the new velocity; values are 16.16.
int32_t CompLinearVelocity::horizontalChange(int32_t wantX, int32_t b, bool velocityTarget)
{
    if ((wantX < 0 && b > 0) || (wantX > 0 && b < 0)) {
        // Moving against the wish: up to 2.0 the old speed is cancelled by 1.1 times, so a wish of
        // 4.0 at -1.0 changes by 5.1 and ends at 4.1. Above that only half is cancelled: at -6.0
        // the change is 7.0 and the unit ends at 1.0.
        if (fixedAbs(b) <= 131072) {
            return wantX - fixedMul(b, 72089);
        }
        return wantX - (b >> 1);
    }
    if (!velocityTarget) {
        return wantX;
    }
    // Up to the wished speed the whole wish is added. Beyond it the result is held at twice the
    // wish, but at most one wish is taken off: with a wish of 4.0, 6.0 ends at 8.0 and 14.0 ends
    // at 10.0. The negative case mirrors this.
    if (wantX >= 1) {
        return b <= wantX ? wantX : std::max(2 * wantX - b, -wantX);
    }
    if (wantX < 0) {
        return b >= wantX ? wantX : std::min(2 * wantX - b, -wantX);
    }
    return 0;
}

void CompLinearVelocity::tick(Match* match)
{
    GameObject* owner = getOwner();
    auto* physical = static_cast<CompPhysical*>(owner->physical);
    b2Body* body = physical != nullptr ? physical->getBody() : nullptr;
    const uint32_t flags = m_live[FLAGS];
    // The age must be strictly greater than the interval. With a saved interval of 120 the first
    // hop comes at age 121 at the earliest.
    if ((flags & FLAG_ENABLED) == 0 || body == nullptr || (owner->flags & (0x800u | 0x4000u)) != 0 ||
        static_cast<uint32_t>(owner->age) <= static_cast<uint32_t>(tickCount(liveValue(INTERVAL))) ||
        m_live[GROUND_STATE] == NO_GROUND) {
        return;
    }
    const int side = owner->side;
    // The side indexes the players, so a side outside the range gets no mana.
    if ((flags & FLAG_MANA_PER_HOP) != 0 && match != nullptr && side >= 0 && side < Match::MAX_PLAYERS) {
        const int32_t total = BattleConfig::getManaTotal();
        MatchPlayer& player = match->players[side];
        player.mana = std::min(player.mana + MatchPlayer::manaSlot(), total);
        match->listener().showMessage(0, "+1 MANA", -1);
    }
    int32_t vx = fixed(liveValue(HOP_X));
    int32_t vy = fixed(liveValue(HOP_Y));
    const b2Vec2 position = body->GetPosition();
    if (side == 0 || side == 1) {
        physical->setMirrored(0);
        if (side == 1) {
            vx = -vx;
            physical->setMirrored(1);
        }
    }
    if ((flags & FLAG_STEER) != 0 && match != nullptr && match->world != nullptr) {
        const Match::Position tower = match->getTeamTargetPosition(1 - side);
        int32_t targetX = tower.x;
        int64_t measure = 0;
        GameObject* enemy = match->world->findNearestEnemy(side, position, true, 0, measure);
        b2Body* enemyBody = physicalBodyOf(enemy);
        // The enemy wins only if its measure is below the squared x gap to the tower; otherwise
        // the tower stays the target.
        if (enemyBody != nullptr && measure < fixedSquare64(tower.x - position.x.raw())) {
            targetX = enemyBody->GetPosition().x.raw();
            if ((flags & FLAG_RAY_CHECK) != 0 && position.y.raw() <= -425985) {
                // ReportFixture compares against these, so they must be cleared before the cast.
                // 65536000 lies above any fraction on the ray, and an old hit body would otherwise
                // count again.
                m_bestFraction = 65536000;
                m_hitObject = nullptr;
                m_hitBody = nullptr;
                m_rayEnd = enemyBody->GetPosition();
                match->world->physics().world()->RayCast(this, position, enemyBody->GetPosition());
                // Something other than the enemy is hit less than 4.0 away in x: both parts of the
                // hop grow by a tenth, so 10.0 becomes 11.0.
                if (m_hitBody != nullptr && m_hitBody != enemyBody &&
                    fixedAbs(m_rayEnd.x.raw() - position.x.raw()) < 262144) {
                    vy = fixedMul(vy, 72089);
                    vx = fixedMul(vx, 72089);
                }
            }
        }
        // The direction comes from the target alone, whichever it is.
        vx = fixedAbs(vx);
        physical->setMirrored(0);
        if (targetX < position.x.raw()) {
            vx = -vx;
            physical->setMirrored(1);
        }
    }
    const int32_t k = fixed(liveValue(STRENGTH));
    const int32_t wantX = fixedMul(k, vx);
    const int32_t wantY = fixedMul(k, vy);
    const b2Vec2 velocity = body->GetLinearVelocity();
    const int32_t dx = horizontalChange(wantX, velocity.x.raw(), (flags & FLAG_VELOCITY_TARGET) != 0);
    // The vertical speed is replaced outright, while the horizontal one builds on what the body
    // already has.
    const int32_t dy = wantY - velocity.y.raw();
    if (body->GetType() == b2_dynamicBody) {
        body->SetAwake(true);
        const int32_t mass = body->GetMass().raw();
        const int32_t invMass = fixedDiv(65536, mass);
        // The change goes through the mass and back like an impulse, so rounding can shift it by a
        // few raw units.
        const b2Vec2 next(b2Fixed::fromRaw(velocity.x.raw() + fixedMul(fixedMul(dx, mass), invMass)),
                          b2Fixed::fromRaw(velocity.y.raw() + fixedMul(fixedMul(dy, mass), invMass)));
        body->SetLinearVelocity(next);
    }
    if (match != nullptr && match->world != nullptr) {
        match->world->sounds().playUnitMotionSound(owner->unitType);
    }
    m_live[GROUND_STATE] = NO_GROUND;
    const float selfDamage = liveValue(SELF_DAMAGE);
    if (selfDamage != 0.0f) {
        // One point of the word is 4096 units of damage, so 2 gives 8192.
        owner->applyDamage(match, static_cast<int32_t>(static_cast<uint32_t>(tickCount(selfDamage)) * 4096u), 1u,
                           false);
    }
    // Built from the saved interval, not the live one, or the waits would pile up. A hop at age
    // 121 with 120 saved gives 241, so the next comes at 242 at the earliest.
    m_live[INTERVAL] = floatBits(savedValue(INTERVAL) + static_cast<float>(static_cast<uint32_t>(owner->age)));
}

b2Fixed CompLinearVelocity::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, b2Fixed fraction)
{
    if (fixture->IsSensor() || (fixture->GetFilterData().maskBits & 1u) == 0 || fixture->GetUserData() == nullptr) {
        // Minus one tells Box2D to skip this fixture and carry on along the ray.
        return b2Fixed::fromRaw(-65536);
    }
    if (fraction.raw() >= m_bestFraction) {
        return b2Fixed::fromRaw(-65536);
    }
    m_bestFraction = fraction.raw();
    m_rayEnd = point;
    m_hitObject = toGameObject(fixture->GetUserData());
    m_hitBody = fixture->GetBody();
    // Returning the fraction shortens the ray to this hit, so farther fixtures drop out. Box2D
    // reports fixtures in no set order, hence the search for the nearest.
    return fraction;
}

void CompLinearVelocity::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    for (int i = STRENGTH; i <= GROUND_NORMAL_Y; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    stream.WriteUInt32(m_live[GROUND_STATE]);
    stream.WriteUInt32(m_live[HEALTH_AT_RESET]);
    // The saved interval is written too, because tick works out each next hop from it.
    stream.WriteFloat(savedValue(INTERVAL));
}

void CompLinearVelocity::readState(b2StateStream& stream)
{
    // Must follow the order of writeState exactly.
    m_live[FLAGS] = stream.ReadUInt32();
    for (int i = STRENGTH; i <= GROUND_NORMAL_Y; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
    m_live[GROUND_STATE] = stream.ReadUInt32();
    m_live[HEALTH_AT_RESET] = stream.ReadUInt32();
    m_saved[INTERVAL] = floatBits(stream.ReadFloat());
}

} // namespace kv
