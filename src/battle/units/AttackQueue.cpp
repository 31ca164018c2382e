/*
 * Turns contacts between units into delayed hits. onImpact() sends a contact to one of two
 * filters; both may queue an attack, and the impact filter can also deal damage at once. tick()
 * counts each attack down, keeps it on a target within reach or finds another, and lands it when
 * the delay has run out. The attacks hold plain object pointers, so onObjectRemoved() must be
 * called for an object before it is freed. The candidate list is a cache shared by the searches
 * for new targets and is dropped whenever units may have moved or gone.
 */
#include "battle/units/AttackQueue.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/UnitTracker.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompFighter.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/units/FightShockWaveListener.h"
#include "battle/units/MeleeHits.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Explosion.h"
#include "physics/dynamics/b2Fixture.h"

#include <algorithm>

namespace kv {

namespace {

// Five 32-bit words, as writeState() puts them out for one attack; a new field there must change
// this too.
constexpr int32_t kAttackRecordBytes = 20;

// Largest gap on each axis at which a hit still counts, in raw b2Fixed units because it is
// compared with gap.x.raw() and gap.y.raw().
struct ReachLimits {
    int32_t x;
    int32_t y;
};

// Long-reach units (types 2 and 26) hit from further away.
ReachLimits attackReach(int32_t unitType)
{
    if (unitType == 2 || unitType == 26) {
        return {0x20000, 0x30000};
    }
    return {58982, 0x18000};
}

// Goes through the root, so a part of a unit answers with the kind of the whole unit.
int32_t unitKind(const GameObject& object)
{
    return BattleConfig::getUnit(object.root->unitType).m_type;
}

int32_t mirroredOf(const GameObject& object)
{
    return object.physical != nullptr ? static_cast<const CompPhysical*>(object.physical)->mirrored() : 0;
}

// Behind the attacker: on the side it turns its back to (unit type 0 looks both ways).
// A target at x is behind an attacker at ax facing left or right (units of
// type 0 look both ways, nothing is behind them).
bool behindOf(bool looksBothWays, bool facesLeft, b2Fixed ax, b2Fixed x)
{
    // Facing left at x = 5, a target at 7 is behind and one at 3 is not. A target at exactly the
    // same x is never behind.
    return !looksBothWays && (facesLeft ? x > ax : x < ax);
}

bool attackBehind(const GameObject& attacker, const b2Body& attackerBody, const b2Body& targetBody)
{
    return behindOf(attacker.unitType == 0, mirroredOf(attacker) != 0, attackerBody.GetPosition().x,
                    targetBody.GetPosition().x);
}

float fighterValue(const Component& fighter, int word)
{
    return bitsFloat(fighter.liveWord(word));
}

// Gives -1 for an object that is not in the list, which readState() refuses.
int32_t attackObjectIndex(const std::vector<GameObject*>& objects, const GameObject* object)
{
    const auto it = std::find(objects.begin(), objects.end(), object);
    return it == objects.end() ? -1 : static_cast<int32_t>(it - objects.begin());
}

} // namespace

void AttackQueue::onImpact(Match& match, GameObject& object, GameObject* other, const ContactEvent& event)
{
    // A contact of this kind can only queue a melee attack; one of another kind needs contact
    // points, because the impact filter reads the first of them for the stomp test.
    if (event.kind == ContactEvent::IMPACT) {
        if (other != nullptr) {
            tryMeleeContact(match, *object.root, *other);
        }
        return;
    }
    if (event.pointCount == 0) {
        return;
    }
    if (other != nullptr) {
        tryImpactHit(match, *object.root, *other, event);
    } else {
        object.flags &= ~FLAG_NEXT_CRITICAL;
    }
}

// An attack queued on an object the world frees at the end of this step
// (a target just killed by the same contact) would outlive it.
static bool leavingWorld(const Match& match, const GameObject& attacker, const GameObject& target)
{
    // Without a world nothing can be pending removal, so the attack may be queued.
    return match.world != nullptr &&
           (match.world->isRemovalPending(&attacker) || match.world->isRemovalPending(&target));
}

bool AttackQueue::tryMeleeContact(Match& match, GameObject& attacker, GameObject& target)
{
    GameObject& root = *attacker.root;
    // Every test only reads: the object's own fields first, then the
    // attacker's recovery (most contacts stop there), the target's kind last.
    if (target.side < -1 || attacker.unitType == -1 || (attacker.flags & FLAG_NO_ATTACK) != 0 ||
        (attacker.levelFlags & LEVEL_NO_MELEE) != 0 || target.health <= 0) {
        return false;
    }
    const UnitConfig& unit = BattleConfig::getUnit(root.unitType);
    if (root.ticksSinceHit < unit.m_hitInterval || unitKind(target) == 2) {
        return false;
    }
    // True although nothing is queued: the contact passed all the tests and only the removal
    // stands in the way.
    if (leavingWorld(match, root, target)) {
        return true;
    }
    // A target of the attacker's own side is not refused: the hit then only knocks back.
    queueAttack(&root, &target, unit.m_hitAnimDelay, unit.m_hitAnimDelayAudio, 0);
    return true;
}

bool AttackQueue::tryImpactHit(Match& match, GameObject& attacker, GameObject& target, const ContactEvent& event)
{
    GameObject& root = *attacker.root;
    if (target.side < -1 || attacker.unitType == -1) {
        return false;
    }
    // Units of the same side do not hurt each other by impact, except that a target of kind 3 can
    // be hit by anyone. An attacker with a side below -1 is held to the same exception.
    if ((attacker.side == target.side || attacker.side < -1) && unitKind(target) != 3) {
        return false;
    }
    const UnitConfig& unit = BattleConfig::getUnit(root.unitType);
    if ((attacker.flags & FLAG_NO_ATTACK) != 0 || unit.m_attackRate == 0.0f) {
        return false;
    }
    const UnitLevelStats& stats = BattleConfig::getUnitLevelStats(root.unitType, root.level);
    if (target.health <= 0) {
        return false;
    }
    // Immunity skips only the direct impact damage; the melee attack further down can still be
    // queued.
    if ((target.root->levelFlags & GameObject::LEVEL_DAMAGE_IMMUNE) == 0) {
        const int32_t special = stats.m_damageSpecial >= 1 && target.side >= -1 ? stats.m_damageSpecial : 0;
        bool stomp = false;
        auto* physical = static_cast<CompPhysical*>(attacker.physical);
        if (physical != nullptr && event.fixtureA != nullptr) {
            stomp = checkStomp(match.tick, event.worldManifold().points[0], event.fixtureA->GetBody()->GetPosition(),
                               physical->lastVelocity(), physical->recentHits(), target.unitId);
        }
        // The two parts add up: special damage 30 with a stomp of 50 gives 80, and without the
        // stomp 30. A sum below 1 leaves the target and its hit timer untouched.
        const int32_t damage = WrapInt::add(special, stomp ? stats.m_damageStomp : 0);
        if (damage >= 1) {
            target.hitTimer = 1.0f;
            if (target.applyDamage(&match, damage, 0, true)) {
                match.onUnitKilled(&target, &root);
            }
        }
    }
    // From here on it is about the delayed melee attack. Leaving at this point keeps
    // FLAG_NEXT_CRITICAL set, so the critical hit is saved for a later contact while the attacker
    // recovers.
    if (unitKind(target) == 2 || (attacker.levelFlags & LEVEL_NO_MELEE) != 0 ||
        root.ticksSinceHit < unit.m_hitInterval) {
        return true;
    }
    // Read before the flag is cleared on the next line. The flag is used up even when the level
    // stats give no critical damage and the attack is an ordinary one.
    const int32_t critical = stats.m_damageUnitCritical >= 1 && (root.flags & FLAG_NEXT_CRITICAL) != 0 ? 1 : 0;
    attacker.flags &= ~FLAG_NEXT_CRITICAL;
    // The impact damage above may just have killed the target, so this has to be asked after it.
    if (leavingWorld(match, root, target)) {
        return true;
    }
    queueAttack(&root, &target, unit.m_hitAnimDelay, unit.m_hitAnimDelayAudio, critical);
    return true;
}

void AttackQueue::queueAttack(GameObject* attacker, GameObject* target, int32_t delay, int32_t soundTick,
                              int32_t critical)
{
    // Recovery starts with the swing and not with the landing, so further contacts during the
    // delay are turned away by the m_hitInterval test.
    attacker->ticksSinceHit = 0;
    if (auto* fighter = static_cast<CompFighter*>(attacker->getComponent(CompFighter::TYPE))) {
        fighter->startSwing();
    }
    if (attacker->unitAnimation != nullptr) {
        static_cast<CompUnitAnimation*>(attacker->unitAnimation)->playAction(critical != 0 ? 100 : -1);
    }
    m_attacks.push_back({attacker, target, delay, soundTick, critical});
}

void AttackQueue::tick(Match& match)
{
    // Bodies may have moved since the last tick, so positions gathered then must not be used
    // again.
    m_candidatesFresh = false;
    for (size_t i = 0; i < m_attacks.size();) {
        PendingAttack& attack = m_attacks[i];
        // Tested before the countdown is lowered: a delay of 2 goes to 1 and then 0 in two ticks
        // and lands in the third, while a delay of 0 lands in the first tick that sees it.
        if (attack.countdown < 1) {
            // Out of the list first: the hit may remove objects, which edits it.
            const PendingAttack due = attack;
            m_attacks.erase(m_attacks.begin() + static_cast<std::ptrdiff_t>(i));
            land(match, due);
            m_candidatesFresh = false;
            continue;
        }
        // Compared before the decrement, so a soundTick equal to the delay plays in the first
        // tick. A soundTick of 0 stays silent, since an attack at 0 lands above and does not get
        // this far.
        if (attack.countdown == attack.soundTick && match.world != nullptr) {
            match.world->sounds().playUnitAttachSound(attack.attacker->unitType);
        }
        // A slippery attacker loses its swing but keeps its running recovery, unlike one that
        // misses below.
        if ((attack.attacker->flags & GameObject::FLAG_SLIPPERY) != 0) {
            cancel(attack.attacker);
            m_attacks.erase(m_attacks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        attack.countdown -= 1;
        // The present target is kept as long as it is in reach; others are looked at only when it
        // is not. The new target inherits the remaining countdown.
        if (inReach(attack) || retarget(match, attack)) {
            ++i;
            continue;
        }
        cancel(attack.attacker);
        attack.attacker->ticksSinceHit = MISSED_TICKS_SINCE_HIT;
        // The index stays put, as the next attack has moved into this slot.
        m_attacks.erase(m_attacks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_candidatesFresh = false;
}

bool AttackQueue::inReach(const PendingAttack& attack) const
{
    const b2Body* attackerBody = meleeBodyOf(attack.attacker);
    const b2Body* targetBody = meleeBodyOf(attack.target);
    if (attackerBody == nullptr || targetBody == nullptr) {
        return false;
    }
    const ReachLimits limits = attackReach(attack.attacker->unitType);
    // Starts above every limit of attackReach(), so a target behind the attacker fails without its
    // gap being measured.
    b2Vec2 gap(b2Fixed::fromRaw(0xA0000), b2Fixed::fromRaw(0xA0000));
    if (!attackBehind(*attack.attacker, *attackerBody, *targetBody)) {
        gap = getObjectGap(attack.attacker, attack.target);
    }
    // A gap equal to the limit still holds the present target, whereas retarget() asks for a
    // smaller one.
    return gap.x.raw() <= limits.x && gap.y.raw() <= limits.y;
}

// Takes the first unit in list order that is in front and within reach, not the nearest. The
// target is overwritten while searching, so after a false result the attack must be dropped, as
// both callers do.
bool AttackQueue::retarget(Match& match, PendingAttack& attack)
{
    const b2Body* attackerBody = meleeBodyOf(attack.attacker);
    if (match.units == nullptr || attackerBody == nullptr) {
        ++m_skippedWithoutBody;
        return false;
    }
    // Built at the first search and reused by later ones until something clears the flag. Units of
    // all sides go in, because attackers of different sides share the list.
    if (!m_candidatesFresh) {
        m_candidates.clear();
        for (GameObject* unit : match.units->units()) {
            if (const b2Body* body = unit != nullptr ? meleeBodyOf(unit) : nullptr) {
                m_candidates.push_back({unit, unit->side, unit->fixedScale.raw() / 2, body->GetPosition()});
            }
        }
        m_candidatesFresh = true;
    }
    const GameObject& attacker = *attack.attacker;
    const ReachLimits limits = attackReach(attacker.unitType);
    // The attacker's side of attackBehind() and getObjectGap(), taken once.
    const b2Vec2 at = attackerBody->GetPosition();
    const bool looksBothWays = attacker.unitType == 0;
    const bool facesLeft = mirroredOf(attacker) != 0;
    const b2Fixed half = b2Fixed::fromRaw(attacker.fixedScale.raw() / 2);
    for (const Candidate& c : m_candidates) {
        if (c.side == attacker.side || c.unit == attack.target) {
            continue;
        }
        attack.target = c.unit;
        if (behindOf(looksBothWays, facesLeft, at.x, c.position.x)) {
            continue;
        }
        // The half sizes are summed as raw values: scales of 0x10000 and 0x20000 give 0x8000 +
        // 0x10000 = 0x18000.
        const b2Vec2 gap = gapBetween(at, c.position, half + b2Fixed::fromRaw(c.halfSize));
        if (gap.x.raw() < limits.x && gap.y.raw() < limits.y) {
            return true;
        }
    }
    return false;
}

void AttackQueue::land(Match& match, const PendingAttack& attack)
{
    GameObject& attacker = *attack.attacker;
    GameObject& target = *attack.target;
    const UnitLevelStats& stats = BattleConfig::getUnitLevelStats(attacker.unitType, attacker.level);
    const int32_t damage = attack.critical != 0 ? stats.m_damageUnitCritical : stats.m_damageUnit;
    const Component* fighter = attacker.getComponent(CompFighter::TYPE);
    // Zero flags stand for a missing fighter component, so the branches below that read *fighter
    // are entered only when there is one.
    const uint32_t fightFlags = fighter != nullptr ? fighter->liveWord(CompFighter::FIGHT_FLAGS) : 0u;
    if ((fightFlags & CompFighter::FLAG_SHOCK_WAVE) != 0 && meleeBodyOf(&target) != nullptr) {
        b2Body* body = meleeBodyOf(&attacker);
        b2World* physics = match.world != nullptr ? match.world->physics().world() : nullptr;
        if (body == nullptr || physics == nullptr) {
            ++m_skippedWithoutBody;
        } else {
            const bool mirrored = mirroredOf(attacker) != 0;
            // The strike offset is given for an attacker that is not mirrored; a mirrored one has
            // x negated, so 0x8000 becomes -0x8000. The y offset is the same for both.
            const int32_t offsetX = fixed(fighterValue(*fighter, CompFighter::STRIKE_OFFSET_X));
            const b2Vec2 centre(body->GetPosition().x + b2Fixed::fromRaw(mirrored ? WrapInt::neg(offsetX) : offsetX),
                                body->GetPosition().y +
                                    b2Fixed::fromRaw(fixed(fighterValue(*fighter, CompFighter::STRIKE_OFFSET_Y))));
            FightShockWaveListener listener;
            listener.direction = mirrored ? -b2_fixedOne : b2_fixedOne;
            listener.impulseLimit = b2Fixed::fromRaw(fixed(fighterValue(*fighter, CompFighter::SHOCK_VALUE)));
            // The attacker stands next to the centre of its own blast, so its body is named to the
            // listener as the one to leave out.
            listener.excludedBody = body;
            listener.source = &attacker;
            b2Explosion blast;
            blast.Explode(physics, centre.x, centre.y,
                          b2Fixed::fromRaw(fixed(fighterValue(*fighter, CompFighter::STRIKE_RADIUS))),
                          b2Fixed::fromRaw(fixed(fighterValue(*fighter, CompFighter::STRIKE_STRENGTH))), &listener);
            if ((fightFlags & CompFighter::FLAG_REPORT_CENTRE) != 0 && match.units != nullptr) {
                match.units->groundShockWave(&attacker, centre, 2, match.groundTop);
            }
        }
    }
    if ((fightFlags & CompFighter::FLAG_DETONATE) != 0) {
        // The attacker blows itself up; it stays readable until the step ends.
        if (auto* explosive = static_cast<CompExplosive*>(attacker.getComponent(CompExplosive::TYPE))) {
            explosive->explode(&match, explosive->getExplosionCentre(&match), true);
        }
    }
    // Twice the impulse for a critical hit. It comes before the side test, as do the shock wave
    // and the detonation, so these also happen for a target on the attacker's own side.
    applyHitImpulse(attacker, target, attack.critical != 0 ? 0x20000 : 0x10000);
    if (attacker.side == target.side) {
        return;  // a hit on its own side only knocks back
    }
    // A killing hit ends here, with no latch released and no collision sound reported.
    if (target.applyDamage(&match, damage, 0, true)) {
        match.onUnitKilled(&target, &attacker);
        return;
    }
    if (auto* sticky = static_cast<CompSticky*>(target.getComponent(CompSticky::TYPE))) {
        // A surviving sticky target lets go of its attacker, unless it is flagged to stay armed or
        // its joint is of kind 1.
        if ((sticky->liveWord(CompSticky::FLAGS) & CompSticky::FLAG_STAY_ARMED) == 0 &&
            sticky->liveWord(CompSticky::JOINT_KIND) != 1u) {
            sticky->releaseLatchOn(match.world, &attacker);
        }
    }
    match.listener().onCollisionSound(&attacker, &target, damage, 0);
}

// Stops only what is seen of the swing. Taking the attack out of the list and setting the recovery
// are left to the caller.
void AttackQueue::cancel(GameObject* attacker)
{
    if (attacker->unitAnimation != nullptr) {
        static_cast<CompUnitAnimation*>(attacker->unitAnimation)->stopAction();
    }
    if (auto* fighter = static_cast<CompFighter*>(attacker->getComponent(CompFighter::TYPE))) {
        fighter->stopSwing();
    }
}

void AttackQueue::onObjectRemoved(Match& match, GameObject* object)
{
    // Called from anywhere, a landing hit among others: the units are looked at afresh.
    m_candidatesFresh = false;
    for (size_t i = 0; i < m_attacks.size();) {
        PendingAttack& attack = m_attacks[i];
        if (attack.attacker != object && attack.target != object) {
            ++i;
            continue;
        }
        // Only an attacker with an animation looks for another target.
        if (attack.attacker->unitAnimation != nullptr) {
            // Only a lost target can be replaced; when the attacker itself is the removed object,
            // the attack goes.
            if (attack.target == object && retarget(match, attack)) {
                ++i;
                continue;
            }
            static_cast<CompUnitAnimation*>(attack.attacker->unitAnimation)->stopAction();
            attack.attacker->ticksSinceHit = MISSED_TICKS_SINCE_HIT;
        }
        m_attacks.erase(m_attacks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Trackers are told after the queue has let go of the object, so no attack refers to it by
    // then.
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        m_listeners[i]->onUnitRemoved(object);
    }
}

// Running animations and swings are not stopped, and trackers have to be added again to hear of
// later removals.
void AttackQueue::clear()
{
    m_candidatesFresh = false;
    m_attacks.clear();
    m_listeners.clear();
}

void AttackQueue::addListener(UnitTracker* tracker)
{
    // Not checked for duplicates: a tracker added twice is told twice, and removeListener() takes
    // out one entry per call.
    m_listeners.push_back(tracker);
}

void AttackQueue::removeListener(UnitTracker* tracker)
{
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), tracker);
    if (it != m_listeners.end()) {
        m_listeners.erase(it);
    }
}

// Pointers are written as positions in the objects list, so the reader must be given a list in the
// same order. Listeners are not part of the state.
void AttackQueue::writeState(b2StateStream& stream, const std::vector<GameObject*>& objects) const
{
    stream.WriteInt32(static_cast<int32_t>(m_attacks.size()));
    for (const PendingAttack& attack : m_attacks) {
        stream.WriteInt32(attack.countdown);
        stream.WriteInt32(attack.soundTick);
        stream.WriteInt32(attack.critical);
        stream.WriteInt32(attackObjectIndex(objects, attack.attacker));
        stream.WriteInt32(attackObjectIndex(objects, attack.target));
    }
}

void AttackQueue::readState(b2StateStream& stream, const std::vector<GameObject*>& objects)
{
    const int32_t count = stream.ReadInt32();
    // Checked before any record is read, in 64 bits so that a huge count cannot wrap. A count of 3
    // needs at least 60 bytes left in the stream.
    if (count < 0 || static_cast<int64_t>(count) * kAttackRecordBytes > stream.GetRemaining()) {
        stream.SetFailed();
        return;
    }
    for (int32_t n = 0; n < count && !stream.HasFailed(); ++n) {
        PendingAttack attack{};
        attack.countdown = stream.ReadInt32();
        attack.soundTick = stream.ReadInt32();
        attack.critical = stream.ReadInt32();
        const int32_t attacker = stream.ReadInt32();
        const int32_t target = stream.ReadInt32();
        const int32_t size = static_cast<int32_t>(objects.size());
        // Both ends of an attack must exist, since tick() uses them without a null test; the -1 of
        // an unlisted object is refused here as well.
        if (attacker < 0 || attacker >= size || target < 0 || target >= size || objects[attacker] == nullptr ||
            objects[target] == nullptr) {
            stream.SetFailed();
            return;
        }
        attack.attacker = objects[attacker];
        attack.target = objects[target];
        // Records are added to those already queued, so clear the queue first if the state is to
        // replace it. Those read before a failure stay in.
        m_attacks.push_back(attack);
    }
}

} // namespace kv
