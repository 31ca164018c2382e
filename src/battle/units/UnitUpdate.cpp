/*
 * Advances the units of a match by one tick. Decoration and the timed intro effects come first,
 * then removal countdowns set FLAG_REMOVE, and the unit loop drops flagged or fallen units, ticks
 * the others and checks their health. The speed limit runs after the loop, so it sees what the
 * unit ticks did to the velocities. The list can change while it is walked, so the loop moves on
 * only when it is done with the current place.
 */
#include "battle/units/UnitUpdate.h"

#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/units/CastleDecoration.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"

#include <vector>

namespace kv {

namespace {

constexpr uint32_t UPDATE_DEATH_HANDLED = 0x1000;
constexpr uint32_t UPDATE_FAST_DECAY = 1u << 24;
constexpr uint16_t UPDATE_KEEP_DEAD = 0x10;
constexpr uint16_t UPDATE_HEALTH_ONLY = 0x8;
constexpr uint16_t UPDATE_LATE_FILTER = 0x2;
constexpr uint32_t UPDATE_FILTER_BIT = 1u << 15;
// About 0.1 in 16.16.
constexpr int32_t UPDATE_GOAL_SINK = 6553;

CompPhysical* updatePhysicalOf(const GameObject* object)
{
    return object->physical != nullptr ? static_cast<CompPhysical*>(object->physical) : nullptr;
}

b2Body* updateBodyOf(const GameObject* object)
{
    const CompPhysical* physical = updatePhysicalOf(object);
    return physical != nullptr ? physical->getBody() : nullptr;
}

int32_t updateSquaredSpeed(int32_t x, int32_t y)
{
    const auto sq = [](int32_t v) { return static_cast<int32_t>((int64_t{v} * v) >> 16); };
    return WrapInt::add(sq(x), sq(y));
}

void updateReportDeath(Match& match, GameObject* unit)
{
    // The flag is set before the call, so a dead unit that is kept reports its death once, though
    // checkHealth finds it dead again on later ticks.
    if ((unit->flags & UPDATE_DEATH_HANDLED) == 0) {
        unit->flags |= UPDATE_DEATH_HANDLED;
        match.groupSpawns.onUnitDying(match, unit);
    }
}

} // namespace

void UnitUpdate::tickDecoration(Match& match)
{
    const int32_t t = match.tick;
    for (int s = 0; s < 2; ++s) {
        MatchTeam& team = match.teams[s];
        for (MatchTeam::TowerSlot& slot : team.towerSlots) {
            if (slot.object != nullptr) {
                slot.object->tick(&match);
            }
        }
        if (b2Body* goal = team.goal != nullptr ? updateBodyOf(team.goal) : nullptr) {
            // A goal that came to rest sinks a little and stays put. A static
            // goal is never awake; it would sink on every tick, so it is left.
            if (goal->GetType() != b2_staticBody && !goal->IsAwake()) {
                const b2Vec2 p = goal->GetPosition();
                goal->SetTransform(b2Vec2(p.x, b2Fixed::fromRaw(WrapInt::sub(p.y.raw(), UPDATE_GOAL_SINK))),
                                   goal->GetAngle());
                // Turning static also keeps this branch, and with it the raising of the gate, from
                // running again on the next tick.
                goal->SetType(b2_staticBody);
                CastleDecoration::raiseGate(team);
            }
        }
        CastleDecoration::tick(match, team, s);
    }
    BattleSounds& effects = match.world->sounds();
    MatchUnitList& list = *match.units;
    switch (t) {
    case 185:
        // The index is kept until tick 260 stops the sound and sets it to -1.
        list.introSound.index = effects.playSfx(202, 1.0f, 0.25f, 1.0f);
        break;
    case 252:
    case 265:
        effects.hapticHeavy();
        effects.shakeCamera(200.0f);
        break;
    case 260:
        effects.playSfx(115, 1.0f, 1.0f, 1.0f);
        effects.stopSfx(list.introSound.index);
        list.introSound.index = -1;
        break;
    case 255 + 89:
        effects.playSfx(191, 1.0f, 1.0f, 1.0f);
        break;
    default:
        break;
    }
}

bool UnitUpdate::checkHealth(Match& match, GameObject* unit)
{
    if ((unit->levelFlags & UPDATE_HEALTH_ONLY) != 0) {
        if (unit->health != 0) {
            return false;
        }
    } else {
        int32_t loss = BattleConfig::getUnitLevelStats(unit->unitType, unit->level).m_healthLossPerTick;
        if ((unit->flags & UPDATE_FAST_DECAY) != 0) {
            // A loss of 3 becomes 45 for type 6 and 30 for the others.
            loss = WrapInt::mul(loss, unit->unitType == 6 ? 15 : 10);
        }
        const bool killed = unit->applyDamage(&match, loss, 1, false);
        // Both must hold to live on: health at 0 or below ends the unit even when applyDamage
        // reports no kill.
        if (!killed && unit->health > 0) {
            return false;
        }
    }
    updateReportDeath(match, unit);
    if ((unit->levelFlags & UPDATE_KEEP_DEAD) != 0) {
        return false;
    }
    match.onUnitRemoved(unit);
    // tick() goes on reading the unit after this returns, so the removal is scheduled rather than
    // done here.
    match.units->scheduleRemoval(unit, 0);
    return true;
}

void UnitUpdate::limitSpeeds(Match& match)
{
    for (GameObject* unit : match.units->units()) {
        const CompPhysical* physical = updatePhysicalOf(unit);
        b2Body* body = physical != nullptr ? physical->getBody() : nullptr;
        if (body == nullptr || (physical->live().flags & CompPhysical::FLAG_SPEED_LIMIT) == 0 ||
            body->GetType() == b2_staticBody) {
            continue;
        }
        const b2Vec2 v = body->GetLinearVelocity();
        if (updateSquaredSpeed(v.x.raw(), v.y.raw()) <= SPEED_LIMIT_SQUARED) {
            continue;
        }
        // The velocity is scaled, not cut to the limit; a body still too fast is scaled again next
        // tick. One factor for both axes keeps the direction.
        const int32_t vx = static_cast<int32_t>((int64_t{v.x.raw()} * SPEED_LIMIT_FACTOR) >> 16);
        const int32_t vy = static_cast<int32_t>((int64_t{v.y.raw()} * SPEED_LIMIT_FACTOR) >> 16);
        if (updateSquaredSpeed(vx, vy) >= 1) {
            body->SetAwake(true);
        }
        body->m_linearVelocity = b2Vec2(b2Fixed::fromRaw(vx), b2Fixed::fromRaw(vy));
    }
}

void UnitUpdate::tick(Match& match)
{
    if (match.units == nullptr) {
        return;
    }
    MatchUnitList& list = *match.units;
    tickDecoration(match);

    std::vector<MatchUnitList::PendingRemoval>& pending = list.pendingRemovals();
    for (size_t i = 0; i < pending.size();) {
        // Counted down before the test: a countdown of 3 sets the flag on the third tick, and the
        // loop below acts on it in that same tick.
        pending[i].countdown -= 1;
        if (pending[i].countdown <= 0) {
            pending[i].unit->flags |= GameObject::FLAG_REMOVE;
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    const Match::Position goal0 = match.getGoalTop(0);
    const Match::Position goal1 = match.getGoalTop(1);
    // Places 0 and 1 gather battle intensity per player, 2 and 3 are the teams' eye values.
    float targets[4] = {0.0f, 0.0f, match.teams[0].eyeValue, match.teams[1].eyeValue};
    std::vector<GameObject*>& units = list.units();
    for (size_t j = 0; j < units.size();) {
        GameObject* unit = units[j];
        if (unit == nullptr) {
            ++j;
            continue;
        }
        const b2Body* body = updateBodyOf(unit);
        if ((body != nullptr && body->GetPosition().y.raw() < FALL_LIMIT) ||
            (unit->flags & GameObject::FLAG_REMOVE) != 0) {
            // The last unit moves into this place and is looked at next.
            if (!list.removeUnit(match.world, unit)) {
                // A unit the list will not remove is stepped over, or the loop would never end.
                ++j;
            }
            continue;
        }
        unit->tick(&match);
        // The unit's tick may have taken it out of the list, so its place is compared before the
        // pointer is used again.
        if (j < units.size() && units[j] == unit) {
            match.checkGoalCrossing(unit, goal0, goal1);
        }
        if (j >= units.size() || units[j] != unit) {
            // Its own tick or the field rules removed it: this place holds another unit now.
            continue;
        }
        if (unit->side >= -1) {
            checkHealth(match, unit);
        }
        // Units of a negative side count for side 1. The local player's units land in slot 0:
        // player 1 with owner 1 gives 1 - 1 = 0.
        const int owner = unit->side >= 0 ? unit->side : 1;
        const int slot = match.localPlayer == 0 ? owner : match.localPlayer - owner;
        if (slot >= 0 && slot < 2) {
            targets[slot] += unit->battleIntensity;
        }
        const int32_t filterAge = (unit->levelFlags & UPDATE_LATE_FILTER) != 0 ? 30 : 1;
        // Compared for equality, so the filter changes at one age and not on every later tick.
        if (unit->age == filterAge) {
            if (CompPhysical* physical = updatePhysicalOf(unit)) {
                physical->live().flags |= UPDATE_FILTER_BIT;
                physical->applyCollisionFilter();
            }
        }
        ++j;
    }

    limitSpeeds(match);
    constexpr float SMOOTHING[4] = {0.02f, 0.02f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        // Each tick closes a share of the gap: from 0 towards 10, a factor of 0.02 gives 0.2 and
        // then 0.396, a factor of 0.5 gives 5 and then 7.5.
        list.intensity[i] += (targets[i] - list.intensity[i]) * SMOOTHING[i];
    }
}

} // namespace kv
