// The rules that score a battle and end it: time limit, sudden death, the
// item meter, goal crossing, tower damage and crowns.
#include "battle/match/Match.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompSnatcher.h"
#include "battle/components/types/CompSticky.h"
#include "battle/match/BattleAnalytics.h"
#include "battle/match/Challenge.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ExplosionListener.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/ItemConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Explosion.h"

namespace kv {

namespace {

// Returns nullptr for a missing object or physical part, which lets callers pass empty tower
// slots.
b2Body* scoringBodyOf(const GameObject* object)
{
    if (object == nullptr || object->physical == nullptr) {
        return nullptr;
    }
    return static_cast<const CompPhysical*>(object->physical)->getBody();
}

// Rest as the physics reports it: the body fell asleep. (Units are spawned
// with sleep disallowed, so a launched unit waiting behind its own line
// keeps its drop mark; only a body the physics put to rest loses it.)
bool scoringBodyAtRest(const b2Body* body)
{
    return !body->IsAwake();
}

// A snatching unit scores only with its snatcher present and empty-handed:
// what its sticky holds would otherwise be carried into the goal with it.
bool scoringSnatcherEmpty(const GameObject* unit)
{
    if (unit->getComponent(CompSnatcher::TYPE) == nullptr) {
        return false;
    }
    const auto* sticky = static_cast<const CompSticky*>(unit->getComponent(CompSticky::TYPE));
    if (sticky == nullptr) {
        return true;
    }
    for (const CompSticky::Latch& latch : sticky->latches()) {
        if (latch.target != nullptr) {
            return false;
        }
    }
    return true;
}

// Searches the deck of the player whose index equals the side, and gives -1 for a unit that is not
// in it.
int scoringDeckIndex(const Match& match, int side, int unitType)
{
    return match.players[side & 1].deck.findCardIndex(unitType);
}

} // namespace

// Only mode 2 can be without a limit. Profile -1 must be handled first, since it would otherwise
// fall under the range up to 29; there the challenge decides, and without one the limit applies.
bool Match::hasTimeLimit() const
{
    if (mode != 2) {
        return true;
    }
    const int32_t profile = getAiProfile();
    if (profile == -1) {
        return challenge == nullptr || challenge->hasTimeLimit();
    }
    return !(profile <= 29 || profile == 100 || profile == 105);
}

int32_t Match::getBonusManaPerTick() const
{
    // Seconds become ticks at 60 per second. A play time of 180 with 60 seconds of extra mana
    // starts the bonus at tick 7200.
    const int32_t from =
        WrapInt::mul(WrapInt::sub(BattleConfig::getPlayTimeSeconds(), BattleConfig::getExtraManaTimeSeconds()), 60);
    return tick >= from ? extraManaPerTick : 0;
}

int32_t Match::groundHeightAt(int32_t) const
{
    return groundTop;
}

// Ends the battle on time, on a lead in sudden death or on a third point. endMatch does nothing
// while towerDying is set, so the end then depends on a later call.
void Match::checkEnd(int32_t t)
{
    const int32_t regular = WrapInt::mul(BattleConfig::getPlayTimeSeconds(), 60);
    if (hasTimeLimit()) {
        const int32_t limit = timeLimitTicks;
        bool timeUp = false;
        // A limit beyond the regular time means sudden death is running, where the first
        // difference in score ends the match without waiting for the clock.
        if (limit > regular && teams[0].score != teams[1].score) {
            endMatch();
            timeUp = true;
        } else if (t >= limit) {
            timeUp = true;
        }
        if (timeUp) {
            // Only a draw at the regular limit is extended, and only once: with 10800 regular
            // ticks and 3600 of sudden death the limit becomes 14400, which no longer equals
            // regular, so a draw there ends the match.
            if (limit == regular && teams[0].score == teams[1].score && suddenDeathTicks != 0) {
                timeLimitTicks = WrapInt::add(limit, suddenDeathTicks);
                listener().showMessage(3, Localization::getTextByIndex(1793).c_str(), -1);
                listener().onOvertime();
            } else {
                endMatch();
            }
        }
    }
    if (teams[0].score == 3 || teams[1].score == 3) {
        endMatch();
    }
}

void Match::endMatch()
{
    if (state == FINISHED || towerDying != 0) {
        return;
    }
    // Modes 2 and 3 finish at once, as does any mode whose state is already SERVER_RESULT.
    // Otherwise only ENDED_LOCALLY is noted, and FINISHED needs another call after the state has
    // changed to SERVER_RESULT.
    if (state == SERVER_RESULT || mode == 2 || mode == 3) {
        state = FINISHED;
        if (world != nullptr) {
            world->onBattleEnded(this);
        } else {
            listener().onBattleEnded(this);
            m_worldLink.clearTowerSlots();
        }
        if (mode == 3) {
            replayReader.finish();
        } else {
            recorder.finish();
        }
        return;
    }
    state = ENDED_LOCALLY;
}

// Queues the amount instead of adding it at once; updateItemMeter credits it later. The listener
// is told either way, with 0 when the meter is full, spent or off and the amount is lost.
void Match::chargeItemMeter(GameObject* object, int32_t amount)
{
    // A threshold of 0 would make the shown fraction undefined.
    const float fraction =
        meterThreshold != 0 ? static_cast<float>(amount) / static_cast<float>(meterThreshold) : 0.0f;
    if (meterProgress < 0 || meterProgress >= meterThreshold) {
        listener().onRewardCollected(this, object, 0, fraction);
        return;
    }
    meterCharges.push_back({180, amount});
    listener().onRewardCollected(this, object, 1, fraction);
}

void Match::updateItemMeter()
{
    if (meterProgress == METER_SPENT || meterProgress == METER_OFF) {
        return;
    }
    // Compacts the list in place and keeps its order. The delay is tested before it is lowered, so
    // a charge queued with 180 is credited on the 181st pass.
    size_t kept = 0;
    for (size_t i = 0; i < meterCharges.size(); ++i) {
        MeterCharge charge = meterCharges[i];
        const bool due = charge.delay <= 0;
        charge.delay -= 1;
        if (due) {
            // A charge that falls due after the meter has filled is dropped, because progress
            // beyond the threshold serves as a timer.
            if (meterProgress < meterThreshold) {
                const int64_t sum = int64_t{meterProgress} + charge.amount;
                meterProgress = sum < meterThreshold ? static_cast<int32_t>(sum) : meterThreshold;
            }
            continue;
        }
        meterCharges[kept++] = charge;
    }
    meterCharges.resize(kept);
    if (meterProgress < meterThreshold) {
        return;
    }
    // Once full, progress counts up by one per pass and the item starts when it was threshold +
    // 179 on entry, which is the 180th pass including the one that filled it.
    const int32_t before = meterProgress;
    meterProgress = WrapInt::add(meterProgress, 1);
    if (static_cast<int64_t>(before) < int64_t{meterThreshold} + 179) {
        return;
    }
    meterProgress = METER_SPENT;
    m_unitSystem->startItem(*this, meterItem, meterItemParam, -1, 0xA0000);
    if (meterItem >= 0 && meterItem < 16) {
        stats.itemsGranted[meterItem] += 1;
    }
    if (settings.challengeParam == -1) {
        const ItemConfig& item = BattleConfig::getItem(meterItem);
        uint32_t rgb;
        switch (item.m_rarity) {
        case 0:
            rgb = 0x1DA1CD;
            break;
        case 1:
            rgb = 0xC35C1E;
            break;
        case 2:
            rgb = 0xB963FF;
            break;
        default:
            rgb = 0x679800;
            break;
        }
        // The colour is packed as RGBA with full opacity, so 0x1DA1CD becomes 0x1DA1CDFF.
        listener().showMessageEx(4, Localization::getText(item.m_name.c_str()), -1, (rgb << 8) | 0xFFu);
    }
}

void Match::applyItem(int side, int item)
{
    const int32_t value = BattleConfig::getItem(item).m_effectValue;
    // Gives every player of the side the item's value in mana slots, capped at the total. Players
    // alternate between the sides, hence the step of 2.
    if (item == 7) {
        const int32_t total = BattleConfig::getManaTotal();
        const int32_t add = WrapInt::mul(MatchPlayer::manaSlot(), value);
        for (int i = side; i < settings.playerCount && i < MAX_PLAYERS; i += 2) {
            const int64_t sum = int64_t{players[i].mana} + add;
            players[i].mana = sum < total ? static_cast<int32_t>(sum) : total;
        }
    } else if ((item == 10 || item == 11) && (side == 0 || side == 1)) {
        // The item's value at the battle level, in its level-slot scale.
        const int32_t scaled = WrapInt::divide(WrapInt::mul(value, BattleConfig::getGrowthFactor()), 65536);
        // Items 10 and 11 use counters 0 and 1 of the side. The growth factor is 16.16, so 131072
        // doubles a value of 5 to 10.
        stats.itemCounters[side][item - 10] = WrapInt::add(stats.itemCounters[side][item - 10], scaled);
    }
}

// Works on the root, so killing one part counts for the whole unit. A box rewards the killer's
// side; without a killer there is no reward, but the death is still reported and still charges the
// meter.
void Match::onUnitKilled(GameObject* unit, GameObject* killer)
{
    if (unit == nullptr) {
        return;
    }
    GameObject* root = unit->root != nullptr ? unit->root : unit;
    if (killer != nullptr) {
        const int killerSide = killer->side & 1;
        const b2Body* box = scoringBodyOf(root);
        const int32_t bx = box != nullptr ? box->GetPosition().x.raw() : 0;
        const int32_t by = box != nullptr ? box->GetPosition().y.raw() : 0;
        switch (root->unitType) {
        case 51:
        case 52:
        case 53: {
            const int item = root->unitType == 51 ? 7 : (root->unitType == 52 ? 10 : 11);
            applyItem(killerSide, item);
            listener().onUnitKilled(killerSide, item, bx, by);
            break;
        }
        case 54:
            // The unit takes over the position and velocity of the box, so a box without a body
            // releases nothing.
            if (box != nullptr) {
                spawnUnit(killerSide, 19, m_unitSystem->itemUnitLevel(*this), bx, by, box->GetLinearVelocity().x.raw(),
                          box->GetLinearVelocity().y.raw());
            }
            break;
        case 57:
            m_unitSystem->takeBoxPosition(*this, root, killer);
            break;
        default:
            break;
        }
    }
    listener().onUnitDied(this, root, killer);
    if (challenge != nullptr) {
        challenge->onUnitDied(*this, root, killer);
    }
    chargeItemMeter(root, BattleConfig::getUnitLevelStats(root->unitType, root->level).m_health);
}

void Match::onUnitRemoved(GameObject* unit)
{
    groupSpawns.onUnitRemoved(*this, unit);
    listener().onUnitRemoved(this, unit);
    // Only units of type 0 or 1 charge the meter here, by the full health of their level.
    const int32_t type = BattleConfig::getUnit(unit->unitType).m_type;
    if (type == 0 || type == 1) {
        chargeItemMeter(unit, BattleConfig::getUnitLevelStats(unit->unitType, unit->level).m_health);
    }
}

// Sorts a body into one of four cases: inside the field, past a line above the goal top, behind
// its own line, or in the opposing goal. The flags carry the history between calls, so a unit that
// went over the top is still known when it sinks lower.
void Match::checkGoalCrossing(GameObject* unit, Position goalTop0, Position goalTop1)
{
    b2Body* body = scoringBodyOf(unit);
    if (body == nullptr || world == nullptr) {
        return;
    }
    constexpr uint32_t ABOVE = 0x100000;
    constexpr uint32_t BEYOND = 0x200000;
    constexpr uint32_t UNIT = 0x200;
    // These two flags describe the present call only and are set again below where they apply.
    unit->flags &= ~(0x400000u | 0x40000u);
    const int32_t aiProfileNow = getAiProfile();
    const bool exempt = (aiProfileNow == 100 || aiProfileNow == 105) && (unit->unitType == 56 || unit->unitType == 7);
    const int32_t x = body->GetPosition().x.raw();
    const int32_t y = body->GetPosition().y.raw();
    // The goal lines of the level settings; the out-of-field count lives in
    // the object's spare state word, which snapshots carry.
    const int32_t left = static_cast<int32_t>(world->settings().words[14]);
    const int32_t right = static_cast<int32_t>(world->settings().words[15]);
    GameObject* root = unit->root != nullptr ? unit->root : unit;
    // Both lines count as inside. Coming back resets the out-of-field count and the marks, so an
    // earlier flight over the top has no further effect.
    if (x >= left && x <= right) {
        unit->reserved = 0;
        unit->flags &= ~(UNIT | ABOVE | BEYOND);
        return;
    }
    if ((x < left && y > goalTop0.y) || (x > right && y > goalTop1.y)) {
        unit->flags |= ABOVE | UNIT;
        return;
    }
    const int side = unit->side;
    const bool ownLine = (x < left && side == 0) || (x > right && side == 1);
    if (ownLine) {
        // Behind its own line only the root is judged. Otherwise each jointed part would take
        // damage for the same unit.
        if (root != unit) {
            unit->reserved = 0;
            unit->flags &= ~(UNIT | ABOVE | BEYOND);
            return;
        }
        // It flew over the goal top and has now dropped below it, so it is taken out without a
        // score.
        if ((unit->flags & ABOVE) != 0) {
            units->removeUnit(world, unit);
            return;
        }
        unit->flags |= 0x400000;
        const int32_t depthLimit = 17 * 65536;
        // Damage starts beyond 17 units from the centre, and not while the drop mark is set. A
        // unit waiting to be launched behind its line is thus spared.
        if ((x < -depthLimit || x > depthLimit) && (unit->flags & UNIT) == 0) {
            const int32_t d = x < 0 ? WrapInt::sub(-depthLimit, x) : WrapInt::sub(x, depthLimit);
            const int lineSide = x > right ? 1 : 0;
            // The listener hears of it on the first damaging call only; the count starts again
            // after a return to the field.
            if (unit->reserved == 0) {
                listener().onUnitReachedGoal(unit, lineSide, side);
            }
            unit->reserved += 1;
            // The damage per call is the squared depth divided by 5, in 16.16. A depth of 2 units
            // gives 4 / 5, raw 52428.
            const int32_t damage = static_cast<int32_t>(((int64_t{d} * d) >> 16) / 5);
            if (unit->applyDamage(this, damage, 0, false)) {
                // Pushed out of the field to death: it goes off where the
                // arena ends, as strong as it is heavy.
                const Position centre = clampToArena({x, y});
                ExplosionListener blast;
                blast.match = world->match();
                blast.world = world;
                blast.maxImpulse = body->GetMass();
                blast.body = body;
                blast.exploder = unit;
                b2Explosion explosion;
                explosion.Explode(world->physics().world(), b2Fixed::fromRaw(centre.x), b2Fixed::fromRaw(centre.y),
                                  b2Fixed::fromInt(2), body->GetMass(), &blast);
                if (challenge != nullptr) {
                    challenge->onUnitScored(*this, unit, lineSide, side);
                }
                listener().onUnitScored(this, unit);
                units->removeUnit(world, unit);
                return;
            }
            unit->flags |= BEYOND;
        }
        if (scoringBodyAtRest(body)) {
            unit->flags &= ~UNIT;
        }
        return;
    }
    // A goal against the other side.
    if ((root->flags & GameObject::FLAG_REMOVING) != 0) {
        return;
    }
    if ((unit->flags & ABOVE) != 0) {
        units->removeUnit(world, root);
        return;
    }
    if ((unit->levelFlags & 0x4000u) != 0) {
        unit->flags |= 0x40000u;
        if (!scoringSnatcherEmpty(unit)) {
            return;
        }
    }
    const int s = x > right ? 1 : 0;
    groupSpawns.onUnitGoal(*this, root);
    if (challenge != nullptr) {
        challenge->onUnitScored(*this, root, s, side);
    }
    listener().onUnitReachedGoal(root, s, side);
    listener().onUnitScored(this, unit);
    // Type and level are those of the part that crossed, not of the root, and are read before the
    // removal.
    const int unitType = unit->unitType;
    const int unitLevel = unit->level;
    // Points are given only if the removal succeeded, and the exempt types leave the field without
    // scoring. The line crossed belongs to the defender, so side 1 - s scores.
    if (units->removeUnit(world, root) && !exempt) {
        onUnitScored(1 - s, side, unitType, unitLevel, x, y, root);
    }
}

void Match::onUnitScored(int side, int ownerSide, int unitType, int unitLevel, int32_t x, int32_t y, GameObject* unit)
{
    // A goal after the limit changes nothing; without a time limit this test does not apply.
    if (tick >= timeLimitTicks && hasTimeLimit()) {
        return;
    }
    side &= 1;
    const int defender = 1 - side;
    teams[side].goals += 1;
    if (defender == ownerSide) {
        teams[defender].ownGoals += 1;
        return;
    }
    MatchTeam& team = teams[defender];
    const int standing = team.boundTowerCount();
    // Towers are hit from slot 0 upwards: three standing gives slot 0, one gives slot 2. With none
    // left the goal itself is the target.
    GameObject* target = standing > 0 ? team.towerSlots[3 - standing].object : team.goal;
    const UnitLevelStats& unitStats = BattleConfig::getUnitLevelStats(unitType, unitLevel);
    int32_t damage = unitStats.m_damageTower;
    if (unitStats.m_damageUnitCritical > 0 && unit != nullptr && (unit->flags & 0x80000) != 0) {
        damage = WrapInt::mul(damage, 2);
    }
    // Half the damage is added as a bonus while the tower health is shown: 100 becomes 150.
    // Listener and statistics need the parts apart, so both are kept.
    const int32_t bonus = isTowerHealthShown(team, *this) ? damage / 2 : 0;
    const int32_t total = WrapInt::add(damage, bonus);
    {
        const int32_t share = team.maxHealth / 3;
        int64_t strength = 10;
        if (share != 0) {
            // The ratio of the hit to a third of the team's health is 16.16. A hit of half that
            // third gives 32768, then 800 after the shift, and 53 after the division. The result
            // is held between 10 and 100.
            const int64_t ratio = ((int64_t{total} << 32) / share) >> 16;
            strength = ((ratio * 100) >> 12) / 15;
        }
        team.hitStrength = static_cast<int32_t>(strength < 10 ? 10 : (strength > 100 ? 100 : strength));
        team.hitTarget = target;
    }
    // The target has to be chosen before this call, which lowers the health and may start towers
    // falling.
    damageTowers(defender, total);
    listener().onDamageScored(tick, side, unitType, damage, bonus, x, y);
    chargeItemMeter(unit, total);
    const int card = scoringDeckIndex(*this, side, unitType);
    if (card >= 0) {
        MatchStatistics::Card& entry = stats.cards[side][card];
        entry.bonusDamage = WrapInt::add(entry.bonusDamage, MatchStatistics::displayDamage(bonus));
        // The total already contains the bonus, so the two figures must not be added up.
        entry.damage = WrapInt::add(entry.damage, MatchStatistics::displayDamage(total));
    }
}

// Towers fall when the shared health crosses 2/3, 1/3 or 0 of its maximum. Without a bound tower
// the damage is ignored.
void Match::damageTowers(int side, int32_t amount)
{
    MatchTeam& team = teams[side & 1];
    if (team.boundTowerCount() == 0) {
        return;
    }
    const int32_t old = team.health;
    team.addTowerDamage(*this, amount);
    const int32_t third = team.maxHealth / 3;
    int fallen = 0;
    for (int j = 0; j < 3; ++j) {
        const int32_t s = WrapInt::mul(j, third);
        // Strict on the old value, so a threshold reached exactly is not counted again by the next
        // hit. With a maximum of 3000, falling from 2500 to 900 crosses 2000 and 1000, and two
        // towers go.
        if (s < old && s >= team.health) {
            stats.thresholdSeconds[side & 1][j] = tick / 60;
            ++fallen;
        }
    }
    for (int i = 0; i < fallen; ++i) {
        GameObject* tower = nullptr;
        const int slot = team.findIntactTower(&tower);
        if (slot < 0) {
            break;
        }
        // The tower is not removed here; this only starts its countdown.
        team.towerSlots[slot].countdown = MatchTeam::TOWER_FALL_TICKS;
        listener().onLeaderHit(tick, side & 1);
    }
}

Match::Position Match::getGoalTop(int side) const
{
    const MatchTeam& team = teams[side & 1];
    // Searches from slot 2 down, the reverse of getFrontTowerPosition, and puts the top 5.5 units
    // (0x58000) above that tower's live body. With no tower left the top is at -19.5.
    for (int slot = 2; slot >= 0; --slot) {
        if (const b2Body* body = scoringBodyOf(team.towerSlots[slot].object)) {
            return {body->GetPosition().x.raw(), WrapInt::add(body->GetPosition().y.raw(), 0x58000)};
        }
    }
    return {0, -19 * 65536 - 32768};
}

void Match::forwardManaEvent(GameObject* object, const b2Vec2& point)
{
    m_unitSystem->forwardManaEvent(*this, object, point, 2, groundTop);
}

} // namespace kv
