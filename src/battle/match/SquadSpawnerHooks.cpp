/*
 * Applies the special rules of certain unit types when a unit is created, dies, is removed,
 * explodes or reaches the goal. Each hook ignores a null unit, then acts by unit type or by the
 * components it finds, mostly the emitter and the explosive. Hooks also prepare work for each
 * other: one may only rewrite emitter words, which a later hook then reads to decide whether to
 * fire. Helpers that miss the component they act through count this in m_skipped and log a
 * warning.
 */
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompLaser.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/common/FixedConvert.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/SquadSpawner.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/system/Debugger.h"
#include "physics/common/b2Math.h"
#include "physics/dynamics/b2Body.h"

namespace kv {

namespace {

constexpr uint32_t kHookBeyondOwnLine = 0x400000;

CompUnitEmitter* hookEmitterOf(const GameObject* unit)
{
    return static_cast<CompUnitEmitter*>(unit->getComponent(CompUnitEmitter::TYPE));
}

CompExplosive* hookExplosiveOf(const GameObject* unit)
{
    return static_cast<CompExplosive*>(unit->getComponent(CompExplosive::TYPE));
}


} // namespace

void SquadSpawner::fireEmitter(Match& match, CompUnitEmitter* emitter)
{
    if (emitter != nullptr) {
        emitter->fire(match);
    }
}

void SquadSpawner::onUnitCreated(Match&, GameObject* unit)
{
    if (unit == nullptr || unit->unitType != 11) {
        return;
    }
    unit->health = 4096;
    unit->hitTimer = 0.0f;
    unit->hitFlash = 1.0f;
    unit->visualValue = 0.0f;
    unit->damagedByHit = false;
    unit->levelFlags |= 0x200;
}

void SquadSpawner::onUnitDying(Match& match, GameObject* unit)
{
    if (unit == nullptr) {
        return;
    }
    CompUnitEmitter* emitter = hookEmitterOf(unit);
    // A dying unit with this flag has its emitter's enabled bit cleared before the type rules run,
    // so the rules below work on an emitter already switched off.
    if ((unit->flags & kHookBeyondOwnLine) != 0 && emitter != nullptr) {
        emitter->setLiveWord(CompUnitEmitter::EMIT_FLAGS,
                             emitter->liveWord(CompUnitEmitter::EMIT_FLAGS) & ~CompUnitEmitter::FLAG_ENABLED);
    }
    switch (unit->unitType) {
    case 12:
        if (emitter != nullptr) {
            // The emitter's words are raw 32-bit values, so a float setting such as the unit count
            // must be stored as its bit pattern.
            emitter->setLiveWord(CompUnitEmitter::UNIT_COUNT, floatBits(5.0f));
            fireEmitter(match, emitter);
        }
        break;
    case 30:
        releaseAttached(match, unit);
        break;
    case 36:
        destroyCarrier(match, unit);
        break;
    case 42:
        if (emitter != nullptr) {
            // Nothing is fired here. Mode 0 is what onUnitRemoved and onUnitExploded test for, so
            // the emitter set up by these words goes off when one of those hooks runs: two units
            // of type 44, with a spread of pi.
            emitter->setLiveWord(CompUnitEmitter::EMIT_MODE, 0);
            emitter->setLiveWord(CompUnitEmitter::UNIT_INDEX, floatBits(44.0f));
            emitter->setLiveWord(CompUnitEmitter::UNIT_COUNT, floatBits(2.0f));
            emitter->setLiveWord(CompUnitEmitter::LAUNCH_SPEED, floatBits(1.0f));
            emitter->setLiveWord(CompUnitEmitter::SPAWN_DISTANCE, floatBits(1.0f));
            emitter->setLiveWord(CompUnitEmitter::SPREAD_ANGLE, floatBits(3.1415927f));
        }
        break;
    case 45:
        spawnPair(match, unit);
        break;
    default:
        break;
    }
}

void SquadSpawner::onUnitRemoved(Match& match, GameObject* unit)
{
    if (unit == nullptr) {
        return;
    }
    // An explosive takes precedence: the unit explodes and this hook returns without firing the
    // emitter itself.
    if (CompExplosive* explosive = hookExplosiveOf(unit)) {
        explosive->explode(&match, explosive->getExplosionCentre(&match), true);
        return;
    }
    CompUnitEmitter* emitter = hookEmitterOf(unit);
    if (emitter != nullptr && emitter->liveWord(CompUnitEmitter::EMIT_MODE) == 0) {
        fireEmitter(match, emitter);
    }
}

void SquadSpawner::onUnitExploded(Match& match, GameObject* unit)
{
    if (unit == nullptr) {
        return;
    }
    CompUnitEmitter* emitter = hookEmitterOf(unit);
    if (emitter != nullptr && emitter->liveWord(CompUnitEmitter::EMIT_MODE) == 0) {
        fireEmitter(match, emitter);
    }
    match.listener().onUnitDestroyed(&match, unit);
    // A negative type has no entry to look up, so it must leave before the config is indexed. The
    // listener has been told by then.
    if (unit->unitType < 0) {
        return;
    }
    // Health is judged on the root, so a part attached to another unit counts by the state of that
    // unit; a unit without a root stands for itself.
    const GameObject* root = unit->root != nullptr ? unit->root : unit;
    // The meter is charged with the full health from the level stats, not with what the unit had
    // left, and types 9 and 23 give nothing.
    if (BattleConfig::getUnit(unit->unitType).m_type <= 1 && root->health != 0 && unit->unitType != 9 &&
        unit->unitType != 23) {
        match.chargeItemMeter(unit, BattleConfig::getUnitLevelStats(unit->unitType, unit->level).m_health);
    }
}

void SquadSpawner::onUnitGoal(Match& match, GameObject* unit)
{
    if (unit == nullptr) {
        return;
    }
    if (CompUnitEmitter* emitter = hookEmitterOf(unit)) {
        // This changes the saved word, whereas onUnitDying clears the same bit in the live word.
        emitter->setSavedWord(CompUnitEmitter::EMIT_FLAGS,
                              emitter->savedWord(CompUnitEmitter::EMIT_FLAGS) & ~CompUnitEmitter::FLAG_ENABLED);
    }
    switch (unit->unitType) {
    case 10:
    case 14:
    case 30:
    case 32:
    case 33:
    case 61:
        unit->levelFlags &= static_cast<uint16_t>(~0x2000u);
        break;
    case 36:
        destroyCarrier(match, unit);
        break;
    default:
        break;
    }
}

// Handles the first unit in the list whose root is the dying one and then returns; further
// attached units are left as they are.
void SquadSpawner::releaseAttached(Match& match, GameObject* dying)
{
    if (match.units == nullptr) {
        return;
    }
    for (GameObject* u : match.units->units()) {
        if (u == dying || u->root != dying) {
            continue;
        }
        // The flag is read from the dying unit but decides the fate of the attached one: set, the
        // attached unit is marked for removal; clear, its explosive loses the no-latch-feedback
        // bit.
        if ((dying->flags & kHookBeyondOwnLine) != 0) {
            u->flags |= GameObject::FLAG_REMOVE;
        } else if (CompExplosive* explosive = hookExplosiveOf(u)) {
            explosive->setLiveWord(CompExplosive::FLAGS,
                                   explosive->liveWord(CompExplosive::FLAGS) & ~CompExplosive::FLAG_NO_LATCH_FEEDBACK);
        } else {
            ++m_skipped;
            Debugger::warning("releaseAttached: the attached unit carries no explosive");
        }
        return;
    }
}

// Prefers the unit its laser targets, if that is of type 40. Otherwise it takes the first type 40
// unit of the same side in list order, so with several of them the list order decides.
void SquadSpawner::destroyCarrier(Match& match, GameObject* unit)
{
    GameObject* carrier = nullptr;
    if (const CompLaser* laser = static_cast<const CompLaser*>(unit->getComponent(CompLaser::TYPE))) {
        if (laser->target() != nullptr && laser->target()->unitType == 40) {
            carrier = laser->target();
        }
    } else {
        // No laser, so no docked carrier: the search below still applies.
        ++m_skipped;
        Debugger::warning("destroyCarrier: the unit carries no laser");
    }
    if (carrier == nullptr && match.units != nullptr) {
        for (GameObject* u : match.units->units()) {
            if (u->unitType == 40 && u->side == unit->side) {
                carrier = u;
                break;
            }
        }
    }
    if (carrier != nullptr) {
        // The amount is 2^28 - 1, meant to exceed any remaining health.
        carrier->applyDamage(&match, 268435455, 1, false);
    }
}

// Spawns two units of type 56 at height 16.0, both flying parallel at speed 15.0 towards where the
// dying unit is. Without a body there is no position to aim at, so nothing is spawned.
void SquadSpawner::spawnPair(Match& match, GameObject* unit)
{
    const b2Body* body = physicalBodyOf(unit);
    if (body == nullptr) {
        return;
    }
    const int32_t x = body->GetPosition().x.raw();
    const int32_t y = body->GetPosition().y.raw();
    const int side = unit->side;
    int64_t g = side == 0 ? int64_t{x} - 786432 : int64_t{x} + 786432;
    // The midpoint of the pair lies 12.0 to one side of the unit, chosen by its side, and is held
    // within -10.0 and 10.0. For side 0 and x = 0 it is -12.0, clamped to -10.0, so the units
    // start at -13.0 and -7.0.
    g = g < 655360 ? g : 655360;
    g = g > -655360 ? g : -655360;
    // The vector from the midpoint to the unit; normalized, it is scaled by 983040 (15.0) below.
    b2Vec2 n(b2Fixed::fromRaw(static_cast<int32_t>(int64_t{x} - g)), b2Fixed::fromRaw(static_cast<int32_t>(
                                                                         int64_t{y} - 1048576)));
    n.Normalize();
    const int32_t vx = static_cast<int32_t>((int64_t{n.x.raw()} * 983040) >> 16);
    const int32_t vy = static_cast<int32_t>((int64_t{n.y.raw()} * 983040) >> 16);
    const int32_t gx = static_cast<int32_t>(g);
    match.spawnUnit(side, 56, unit->level, gx - 196608, 1048576, vx, vy);
    match.spawnUnit(side, 56, unit->level, gx + 196608, 1048576, vx, vy);
}

} // namespace kv
