/*
 * Checks how kv::AttackQueue turns contacts into delayed attacks, and which contacts checkStomp
 * accepts as stomps. A queue test places units through the MeleeMatch base, queues an attack
 * directly or through an impact or contact, then ticks the queue until the countdown is spent and
 * the hit lands. Results are read from the pending attacks, from the units' health, flags and body
 * forces, and from the HitSounds listener that SetUp hooks to the match.
 */
#include "battle/components/UnitTracker.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompFighter.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/units/MeleeHits.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorldListener.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Fixture.h"
#include "tests/battle/units/MeleeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using meleetest::MeleeMatch;

// Records calls in order without owning the objects, so a test that restarts the match has to
// clear the lists it reads.
class HitSounds : public kv::GameWorldListener {
public:
    void onCollisionSound(kv::GameObject* attacker, kv::GameObject* target, int32_t damage, int) override
    {
        hits.push_back({attacker, target, damage});
    }
    void onUnitDied(kv::Match*, kv::GameObject* victim, kv::GameObject* killer) override
    {
        // Hit is reused here with shifted roles: the victim sits in attacker, the killer in
        // target, and damage is a plain 0.
        deaths.push_back({victim, killer, 0});
    }
    void onImpact(int, int, kv::GameWorld*, const float[3], kv::GameObject* object) override
    {
        impacts.push_back(object);
    }
    struct Hit {
        kv::GameObject* attacker;
        kv::GameObject* target;
        int32_t damage;
    };
    std::vector<Hit> hits;
    std::vector<Hit> deaths;
    std::vector<kv::GameObject*> impacts;  // explosions
};

class Tracker : public kv::UnitTracker {
public:
    void onUnitRemoved(kv::GameObject* unit) override { removed.push_back(unit); }
    std::vector<kv::GameObject*> removed;
};

class AttackQueueTest : public MeleeMatch {
protected:
    void SetUp() override
    {
        MeleeMatch::SetUp();
        match.setListener(&heard);
    }
    kv::AttackQueue& queue() { return units.queue; }
    // The impact record the attacker's side of a contact would get.
    static kv::ContactEvent impact(kv::GameObject* attacker, float pointY)
    {
        kv::ContactEvent e;
        e.kind = kv::ContactEvent::BEGIN;
        e.pointCount = 1;
        e.fixtureA = bodyOf(attacker)->GetFixtureList();
        e.setWorldManifold().points[0] =
            b2Vec2(bodyOf(attacker)->GetPosition().x, b2Fixed::fromRaw(static_cast<int32_t>(pointY * 65536)));
        return e;
    }
    // Knockback force x of a hit of 4.0 impulse at factor 1.0, scaled.
    static int32_t knockback(int32_t scale)
    {
        // A scale of 0x10000 is 1.0 and keeps the impulse at 0x40000 (4.0); 0x20000, used for
        // critical hits, doubles it to 0x80000.
        const int64_t impulse = (static_cast<int64_t>(scale) * 0x40000) >> 16;
        // For scale 0x10000, 0x4CCC0000 * 0x40000 >> 32 is 0x13330, about 1.2, and times 0x3C0000
        // (60.0) gives 4718400 raw, just under 72.0. Both products need 64 bits before they are
        // shifted back.
        return static_cast<int32_t>((((0x4CCC0000LL * impulse) >> 32) * 0x3C0000) >> 16);
    }

    HitSounds heard;
};

// Each row starts with an empty hit list, so only point and velocity decide. The speed limit is
// inclusive: -0x80000 (8.0) counts, while -0x7FFFF, one raw step slower, does not. Sideways speed
// counts too, but not while the unit is rising.
TEST(CheckStomp, FallsFastOntoATargetOncePerSixtyTicks)
{
    const b2Vec2 body(b2Fixed(), b2Fixed::fromInt(2));
    const b2Vec2 below(b2Fixed(), b2Fixed::fromInt(1));
    struct Case {
        const char* what;
        b2Vec2 point;
        int32_t vx, vy;
        bool stomp;
    } cases[] = {
        {"falling at 8.0", below, 0, -0x80000, true},
        {"sliding sideways fast", below, 0x90000, 0, true},
        {"just too slow", below, 0, -0x7FFFF, false},
        {"rising at 1.0", below, 0x90000, 0x10000, false},
        {"contact above the body", b2Vec2(b2Fixed(), b2Fixed::fromInt(3)), 0, -0x90000, false},
    };
    for (const Case& c : cases) {
        std::vector<kv::CompPhysical::RecentHit> hits;
        const int32_t v[2] = {c.vx, c.vy};
        EXPECT_EQ(kv::checkStomp(100, c.point, body, v, hits, 7), c.stomp) << c.what;
        EXPECT_EQ(hits.size(), c.stomp ? 1u : 0u) << c.what;
    }

    // One target: again only 61 ticks later; another target meanwhile.
    std::vector<kv::CompPhysical::RecentHit> hits;
    const int32_t v[2] = {0, -0x90000};
    EXPECT_TRUE(kv::checkStomp(100, below, body, v, hits, 7));
    // 60 ticks after the first stomp is still refused. The refusal must not renew the entry
    // either: if it were stamped 160, the call at 161 below would fail.
    EXPECT_FALSE(kv::checkStomp(160, below, body, v, hits, 7));
    EXPECT_TRUE(kv::checkStomp(160, below, body, v, hits, 8));
    EXPECT_TRUE(kv::checkStomp(161, below, body, v, hits, 7));
    // The expired entry went, the stomp of 8 stayed behind the new one.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].unitId, 8);
    EXPECT_EQ(hits[1].unitId, 7);
}

// Follows one attack queued with countdown 5, sound tick 3 and critical 0. Five ticks bring the
// countdown to 0 with health untouched; the sixth lands the hit and drops the attack.
TEST_F(AttackQueueTest, WindsUpWithTheAttachSoundThenHits)
{
    kv::GameObject* a = unit(1, 0, 0.0f);
    kv::GameObject* t = unit(1, 1, 1.0f);
    queue().queueAttack(a, t, 5, 3, 0);
    // The time since the last hit restarts when the attack is queued, not when it lands.
    EXPECT_EQ(a->ticksSinceHit, 0);
    for (int i = 0; i < 5; ++i) {
        queue().tick(match);
        // Ticking the queue does not advance the match tick, which the recorded sound carries, so
        // the test moves it by hand.
        ++match.tick;
    }
    // Countdown 5, 4, then 3 on the third waiting tick (tick 2 from 0).
    const std::vector<battletest::RecordingBattleSounds::Played> expected = {
        {2, battletest::RecordingBattleSounds::ATTACH, 1}};
    EXPECT_EQ(sounds.played, expected);
    ASSERT_EQ(queue().attacks().size(), 1u);
    EXPECT_EQ(queue().attacks()[0].countdown, 0);
    EXPECT_EQ(t->health, stats(1).m_health);
    queue().tick(match);
    EXPECT_TRUE(queue().attacks().empty());
    EXPECT_EQ(t->health, stats(1).m_health - stats(1).m_damageUnit);
    ASSERT_EQ(heard.hits.size(), 1u);
    EXPECT_EQ(heard.hits[0].damage, stats(1).m_damageUnit);
    EXPECT_EQ(bodyOf(t)->m_force.x.raw(), knockback(0x10000));
}

// A new unit holds the next-critical flag and its first impact spends it: that attack is critical
// with twice the knockback, the second one is plain. Each case uses a fresh target, so forces and
// damage do not add up.
TEST_F(AttackQueueTest, ImpactQueuesTheCriticalFirstAttackThenPlainOnes)
{
    struct Case {
        bool critical;
        int32_t damage;
        int32_t force;
    } cases[] = {
        {true, stats(1).m_damageUnitCritical, knockback(0x20000)},
        {false, stats(1).m_damageUnit, knockback(0x10000)},
    };
    kv::GameObject* a = unit(1, 0, 0.0f);
    a->ticksSinceHit = 1000;
    for (const Case& c : cases) {
        kv::GameObject* t = unit(1, 1, 1.0f);
        const int32_t before = t->health;
        if (!c.critical) {
            // Queueing the first attack reset the counter, so the second case has to open the hit
            // interval again.
            a->ticksSinceHit = 1000;
        }
        EXPECT_TRUE(queue().tryImpactHit(match, *a, *t, impact(a, 0.0f)));
        EXPECT_EQ(a->flags & kv::AttackQueue::FLAG_NEXT_CRITICAL, 0u);
        ASSERT_EQ(queue().attacks().size(), 1u);
        EXPECT_EQ(queue().attacks()[0].critical, c.critical ? 1 : 0);
        EXPECT_EQ(queue().attacks()[0].countdown, 5);
        for (int i = 0; i < 6; ++i) {
            queue().tick(match);
        }
        EXPECT_EQ(before - t->health, c.damage) << c.critical;
        EXPECT_EQ(bodyOf(t)->m_force.x.raw(), c.force) << c.critical;
        // Away from side 0 and upward by the same amount.
        EXPECT_EQ(bodyOf(t)->m_force.y.raw(), c.force) << c.critical;
    }
    // Within the hit interval an impact is still a hit but queues nothing.
    kv::GameObject* t = unit(1, 1, 1.0f);
    EXPECT_TRUE(queue().tryImpactHit(match, *a, *t, impact(a, 0.0f)));
    EXPECT_TRUE(queue().attacks().empty());
}

// Impact hits and melee contacts follow different rules, so both are tried on the same attacker.
// The order matters: queueing an attack restarts the attacker's interval, so the refusals that
// depend on the units come before it.
TEST_F(AttackQueueTest, WhoMayHitWhom)
{
    kv::GameObject* a = unit(1, 0, 0.0f);
    kv::GameObject* enemy = unit(1, 1, 1.0f);
    kv::GameObject* friendUnit = unit(1, 0, 1.0f);
    kv::GameObject* untouchable = unit(3, 1, 2.0f);
    kv::GameObject* pacifist = unit(4, 0, 3.0f);
    kv::GameObject* scenery = unit(1, -2, 4.0f);
    a->ticksSinceHit = 1000;
    pacifist->ticksSinceHit = 1000;
    // Impacts: not on friends (unless Type 3), never by a unit without Attack.
    EXPECT_FALSE(queue().tryImpactHit(match, *a, *friendUnit, impact(a, 0.0f)));
    EXPECT_FALSE(queue().tryImpactHit(match, *a, *scenery, impact(a, 0.0f)));
    EXPECT_FALSE(queue().tryImpactHit(match, *pacifist, *enemy, impact(pacifist, 0.0f)));
    // A Type 2 target takes impact damage but no attack.
    EXPECT_TRUE(queue().tryImpactHit(match, *a, *untouchable, impact(a, 0.0f)));
    EXPECT_TRUE(queue().attacks().empty());
    // Touching: a friend may be attacked; a slippery attacker may not.
    EXPECT_FALSE(queue().tryMeleeContact(match, *a, *untouchable));
    a->flags |= kv::GameObject::FLAG_SLIPPERY;
    EXPECT_FALSE(queue().tryMeleeContact(match, *a, *enemy));
    a->flags &= ~kv::GameObject::FLAG_SLIPPERY;
    EXPECT_TRUE(queue().tryMeleeContact(match, *a, *friendUnit));
    ASSERT_EQ(queue().attacks().size(), 1u);
    EXPECT_EQ(queue().attacks()[0].critical, 0);
    // The friend is knocked back but not hurt, and no hit is heard.
    for (int i = 0; i < 6; ++i) {
        queue().tick(match);
    }
    EXPECT_EQ(friendUnit->health, stats(1).m_health);
    EXPECT_NE(bodyOf(friendUnit)->m_force.y.raw(), 0);
    EXPECT_TRUE(heard.hits.empty());
    // The attack just started: no other before the hit interval.
    EXPECT_FALSE(queue().tryMeleeContact(match, *a, *enemy));
}

// Both passes move the target out of reach during the wind-up. With another enemy at 2.9 the
// attack goes on against it; without one it is dropped, although an enemy stands behind the
// attacker at -1.5 in both passes.
TEST_F(AttackQueueTest, TargetOutOfReachIsReplacedOrTheAttackDropped)
{
    for (bool another : {true, false}) {
        // A restart clears away the units of the previous pass, which could otherwise be picked as
        // targets; the sound recorder then has to be set again.
        match.stop();
        match.start(false, true);
        match.world->setSounds(&sounds);
        kv::GameObject* a = unit(2, 0, 0.0f);  // long reach: 2.0 across, 3.0 up
        kv::GameObject* t = unit(1, 1, 2.0f);
        kv::GameObject* behind = unit(1, 1, -1.5f);
        kv::GameObject* other = another ? unit(1, 1, 2.9f) : nullptr;
        auto* animation = static_cast<kv::CompUnitAnimation*>(addComponent(a, 27));
        units.queue.clear();
        queue().queueAttack(a, t, 8, 4, 0);
        EXPECT_EQ(animation->runtime().playing, 1);
        queue().tick(match);
        ASSERT_EQ(queue().attacks().size(), 1u);
        bodyOf(t)->SetTransform(b2Vec2(b2Fixed::fromInt(6), b2Fixed::fromRaw(0x8000)), b2Fixed());
        queue().tick(match);
        if (another) {
            ASSERT_EQ(queue().attacks().size(), 1u);
            EXPECT_EQ(queue().attacks()[0].target, other);
        } else {
            EXPECT_TRUE(queue().attacks().empty());
            EXPECT_EQ(a->ticksSinceHit, kv::AttackQueue::MISSED_TICKS_SINCE_HIT);
            EXPECT_EQ(animation->runtime().playing, 0);
        }
        (void)behind;  // an enemy behind the attacker is never taken
    }
}

TEST_F(AttackQueueTest, RetargetAfterAHitLandedSeesTheUnitsAsTheHitLeftThem)
{
    // In one tick: a retarget, then a detonating fighter's hit that takes it
    // out of the unit list, then a retarget next to where it stood.
    kv::GameObject* far = unit(1, 0, -6.0f);
    kv::GameObject* farTarget = unit(1, 1, -5.0f);
    kv::GameObject* near = unit(1, 0, 2.0f);
    kv::GameObject* nearTarget = unit(1, 1, 2.8f);
    kv::GameObject* bomber = unit(1, 1, 3.0f);
    addComponent(bomber, kv::CompFighter::TYPE)
        ->setLiveWord(kv::CompFighter::FIGHT_FLAGS, kv::CompFighter::FLAG_DETONATE);
    addComponent(bomber, kv::CompExplosive::TYPE);
    for (kv::GameObject* o : {far, near}) {
        // Component 27 is the unit animation; without it an attack goes with its target instead of
        // looking for a new one.
        addComponent(o, 27);
    }
    units.queue.clear();
    queue().queueAttack(far, farTarget, 8, 4, 0);
    // The countdown of 1 becomes 0 in the first tick, so this hit lands in the second, the same
    // tick in which both other attacks have lost their targets.
    queue().queueAttack(bomber, near, 1, 0, 0);
    queue().queueAttack(near, nearTarget, 8, 4, 0);
    queue().tick(match);
    ASSERT_EQ(queue().attacks().size(), 3u);
    for (kv::GameObject* gone : {farTarget, nearTarget}) {
        const b2Vec2 p = bodyOf(gone)->GetPosition();
        bodyOf(gone)->SetTransform(b2Vec2(p.x, p.y + b2Fixed::fromInt(8)), b2Fixed());
    }
    queue().tick(match);
    const auto& list = match.units->units();
    ASSERT_EQ(std::find(list.begin(), list.end(), bomber), list.end());
    for (const kv::AttackQueue::PendingAttack& attack : queue().attacks()) {
        EXPECT_NE(attack.target, bomber);
    }
}

// The blast needs both the detonate flag and the explosive component; with only one of them the
// attack is a normal hit. When it does blow up, the attacker leaves the unit list, releases the
// friend it holds and pushes the bystander.
TEST_F(AttackQueueTest, DetonatingFighterBlowsUpLettingGoWhenItsHitLands)
{
    struct Case {
        bool detonate;
        bool explosive;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        match.stop();
        match.start(false, true);
        match.world->setSounds(&sounds);
        heard.impacts.clear();
        heard.hits.clear();
        kv::GameObject* a = unit(1, 0, 0.0f);
        kv::GameObject* held = unit(1, 0, -1.0f);
        kv::GameObject* t = unit(1, 1, 1.0f);
        kv::GameObject* bystander = unit(1, 1, 2.5f);
        addComponent(a, kv::CompFighter::TYPE)
            ->setLiveWord(kv::CompFighter::FIGHT_FLAGS, c.detonate ? kv::CompFighter::FLAG_DETONATE : 0u);
        if (c.explosive) {
            addComponent(a, kv::CompExplosive::TYPE);
        }
        auto* sticky = static_cast<kv::CompSticky*>(addComponent(a, kv::CompSticky::TYPE));
        ASSERT_TRUE(sticky->attach(&match, held, bodyOf(held), bodyOf(held)->GetPosition(),
                                   b2Vec2(-b2_fixedOne, b2Fixed()), 0));
        units.queue.clear();
        queue().queueAttack(a, t, 0, 0, 0);
        queue().tick(match);
        const bool blows = c.detonate && c.explosive;
        const auto& list = match.units->units();
        EXPECT_EQ(std::find(list.begin(), list.end(), a) == list.end(), blows);
        EXPECT_EQ(heard.impacts, blows ? std::vector<kv::GameObject*>{a} : std::vector<kv::GameObject*>{});
        EXPECT_EQ(sticky->latches().empty(), blows);
        // The attacker stands at 0 and the bystander at 2.5, so a blast drives it toward positive
        // x; an ordinary hit on t leaves it still.
        EXPECT_EQ(bodyOf(bystander)->GetLinearVelocity().x.raw() > 0, blows);
        // The hit itself still lands after the blast.
        ASSERT_EQ(heard.hits.size(), 1u);
        // At most, not equal: the blast may take health from the target on top of the hit.
        EXPECT_LE(t->health, stats(1).m_health - stats(1).m_damageUnit);
    }
}

// With t gone, a turns to u because it has an animation. Once u leaves as well, both attacks end,
// and only a gets the missed value; b keeps the 0 set when its attack was queued.
TEST_F(AttackQueueTest, LeavingObjectsDropOrRetargetAttacksAndTellTrackers)
{
    kv::GameObject* a = unit(1, 0, 0.0f);
    kv::GameObject* b = unit(1, 0, 2.5f);
    kv::GameObject* t = unit(1, 1, 1.0f);
    kv::GameObject* u = unit(1, 1, 1.5f);
    addComponent(a, 27);
    Tracker first;
    Tracker second;
    queue().addListener(&first);
    queue().addListener(&second);
    // Registering twice counts twice and one removal takes back one of them, so first stays
    // registered and must hear each removal a single time.
    queue().addListener(&first);
    queue().removeListener(&first);
    queue().queueAttack(a, t, 5, 3, 0);
    queue().queueAttack(b, u, 5, 3, 0);  // b has no animation: its attack goes with its target
    // Taken off the unit list first, so that a's search for a new target does not find t again.
    match.units->removeUnit(nullptr, t);
    queue().onObjectRemoved(match, t);
    ASSERT_EQ(queue().attacks().size(), 2u);
    EXPECT_EQ(queue().attacks()[0].target, u);
    queue().onObjectRemoved(match, u);
    EXPECT_TRUE(queue().attacks().empty());
    EXPECT_EQ(a->ticksSinceHit, kv::AttackQueue::MISSED_TICKS_SINCE_HIT);
    EXPECT_EQ(b->ticksSinceHit, 0);
    EXPECT_EQ(second.removed, (std::vector<kv::GameObject*>{t, u}));
    EXPECT_EQ(first.removed, second.removed);
    match.world->destroyObject(t);
}

// BEGIN with a point is an impact and spends the next-critical flag even when there is no other
// unit. IMPACT goes the melee way and leaves the flag alone. Without points nothing happens.
TEST_F(AttackQueueTest, ContactsRouteToImpactHitsOrMeleeContact)
{
    struct Case {
        const char* what;
        uint8_t kind;
        int32_t points;
        bool withOther;
        size_t attacks;   // queued by the contact
        bool critical;    // the next-critical flag left on the attacker
    } cases[] = {
        {"impact with the other: a critical attack", kv::ContactEvent::BEGIN, 1, true, 1, false},
        {"impact on terrain: the critical chance goes", kv::ContactEvent::BEGIN, 1, false, 0, false},
        {"sensor or end without points: nothing", kv::ContactEvent::END, 0, true, 0, true},
        {"solved again: a plain attack", kv::ContactEvent::IMPACT, 1, true, 1, true},
    };
    for (const Case& c : cases) {
        units.queue.clear();
        kv::GameObject* a = unit(1, 0, 0.0f);
        kv::GameObject* t = unit(1, 1, 1.0f);
        a->ticksSinceHit = 1000;
        kv::ContactEvent e = impact(a, 0.0f);
        e.kind = c.kind;
        e.pointCount = c.points;
        units.queue.onImpact(match, *a, c.withOther ? t : nullptr, e);
        ASSERT_EQ(queue().attacks().size(), c.attacks) << c.what;
        if (c.attacks != 0) {
            EXPECT_EQ(queue().attacks()[0].critical, c.kind == kv::ContactEvent::BEGIN ? 1 : 0) << c.what;
        }
        EXPECT_EQ((a->flags & kv::AttackQueue::FLAG_NEXT_CRITICAL) != 0, c.critical) << c.what;
    }
}

TEST_F(AttackQueueTest, RecordRoundTripsAndRefusesBadIndices)
{
    kv::GameObject* a = unit(1, 0, 0.0f);
    kv::GameObject* t = unit(1, 1, 1.0f);
    queue().queueAttack(a, t, 5, 3, 1);
    queue().queueAttack(t, a, 7, 2, 0);
    // Objects are stored as indices into this table: t is 0 and a is 1, the reverse of the order
    // in which they were created.
    const std::vector<kv::GameObject*> table = {t, a};
    uint8_t buffer[128];
    b2StateStream out(buffer, sizeof(buffer));
    queue().writeState(out, table);
    ASSERT_FALSE(out.HasFailed());
    EXPECT_EQ(out.GetPosition(), 4 + 2 * 20);

    kv::AttackQueue copy;
    b2StateStream in(static_cast<const uint8_t*>(buffer), out.GetPosition());
    copy.readState(in, table);
    ASSERT_FALSE(in.HasFailed());
    ASSERT_EQ(copy.attacks().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& x = copy.attacks()[i];
        const auto& y = queue().attacks()[i];
        EXPECT_EQ(std::vector<int32_t>({x.countdown, x.soundTick, x.critical}),
                  std::vector<int32_t>({y.countdown, y.soundTick, y.critical}));
        EXPECT_EQ(x.attacker, y.attacker);
        EXPECT_EQ(x.target, y.target);
    }

    // An object outside the table, a count beyond the bytes: refused, nothing kept.
    kv::AttackQueue refused;
    b2StateStream shortTable(static_cast<const uint8_t*>(buffer), out.GetPosition());
    // With t alone in the table only index 0 is valid, while both attacks also refer to a at index
    // 1.
    refused.readState(shortTable, {t});
    EXPECT_TRUE(shortTable.HasFailed());
    EXPECT_TRUE(refused.attacks().empty());
    // The count is stored high byte first, so this turns 2 into 127; that would take 2540 bytes
    // where only 40 follow.
    buffer[3] = 0x7F;
    b2StateStream tooMany(static_cast<const uint8_t*>(buffer), out.GetPosition());
    refused.readState(tooMany, table);
    EXPECT_TRUE(tooMany.HasFailed());
    EXPECT_TRUE(refused.attacks().empty());
}

} // namespace
