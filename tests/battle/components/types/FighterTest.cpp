/*
 * Plays out a CompFighter swing in a running match: when it strikes, whom it hurts or only pushes,
 * and when it ends. startFight has to come first, since it sets up the match and the damage that
 * the other helpers and checks rely on. The fighter and the bystanders are then placed at the same
 * height above the ground, startSwing begins a swing and run advances the ticks. A digest test
 * plays the same fight twice.
 */
#include "battle/components/types/BehaviourMatch.h"
#include "battle/components/types/CompFighter.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "support/ComponentRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using behaviourtest::BehaviourMatch;
using behaviourtest::LayeredResources;
using kv::CompFighter;

class Fighter : public BehaviourMatch {
protected:
    // The battle on the built-in rules, then unit 1 made to deal area damage.
    void startFight()
    {
        startBattle();
        // The position in the array is the unit number, so the empty first entry only holds the
        // place of unit 0.
        const std::string text = R"({"Units": [{}, {"Levels": {"DamageArea": 100}}]})";
        ASSERT_TRUE(kv::BattleConfig::load(text.data(), static_cast<int32_t>(text.size())));
    }
    void TearDown() override
    {
        BehaviourMatch::TearDown();
        // The rules are static and outlive the fixture, so unit 1's area damage would otherwise
        // carry over into later tests.
        kv::BattleConfig::resetDefaults();
    }
    CompFighter* fighter(uint32_t flags)
    {
        // groundTop is 16.16 fixed point, hence the division by 65536.
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        fighterUnit = addUnit(LayeredResources::BOX, 0.0f, groundY + 2.0f, 0, 1, 0);
        auto* c = addBehaviour<CompFighter>(fighterUnit, 33, flags);
        finish(fighterUnit);
        return c;
    }
    kv::GameObject* bystander(float x, int8_t side, int bodyType)
    {
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        kv::GameObject* o = addUnit(LayeredResources::BOX, x, groundY + 2.0f, side, 5, bodyType);
        // Set before finish, while the unit is still being put together. Without gravity a dynamic
        // bystander stays level with the fighter and does not fall out of reach.
        static_cast<kv::CompPhysical*>(o->physical)->saved().gravityScale = 0.0f;
        finish(o);
        return o;
    }
    kv::GameObject* fighterUnit = nullptr;
};

TEST_F(Fighter, SwingDamagesAnEnemyOncePushesAFriendAndEndsByItself)
{
    startFight();
    CompFighter* c = fighter(1 | CompFighter::FLAG_SWING);
    kv::GameObject* enemy = bystander(1.5f, 1, 0);
    // The friend is dynamic (2), because the push is checked through its velocity. The static
    // enemy (0) is checked by health alone.
    kv::GameObject* friendUnit = bystander(-1.0f, 0, 2);
    const int32_t damage = kv::BattleConfig::getUnitLevelStats(1, fighterUnit->level).m_damageArea;
    ASSERT_GT(damage, 0);
    const int32_t enemyHealth = enemy->health;
    const int32_t friendHealth = friendUnit->health;
    c->startSwing();
    run(25);
    EXPECT_EQ(enemy->health, enemyHealth);  // the wind-up strikes nothing
    run(16);
    EXPECT_EQ(enemy->health, enemyHealth - damage);
    EXPECT_EQ(friendUnit->health, friendHealth);
    EXPECT_NE(bodyOf(friendUnit)->GetLinearVelocity().x.raw(), 0);
    EXPECT_EQ(c->swinging(), 1);

    kv::GameObject bare;
    CompFighter copy(&bare, false);
    // Both struck units are remembered, also the friend that lost no health. The record is taken
    // at tick 41, while the swing and its list are still live.
    EXPECT_EQ(c->hitIds().count(static_cast<int16_t>(enemy->id)), 1u);
    EXPECT_EQ(c->hitIds().count(static_cast<int16_t>(friendUnit->id)), 1u);
    // Each id takes 2 bytes after a fixed 36, so two ids would make a record of 40.
    EXPECT_EQ(battletest::roundTripRecord(*c, copy), 36u + 2u * c->hitIds().size());
    EXPECT_EQ(copy.hitIds(), c->hitIds());

    // Tick 42 ends the swing without a further call, and the enemy has still been hurt just once.
    run(1);
    EXPECT_EQ(c->swinging(), 0);
    EXPECT_EQ(enemy->health, enemyHealth - damage);
}

TEST_F(Fighter, WithoutTheSwingFlagNothingIsStruck)
{
    startFight();
    CompFighter* c = fighter(1);
    kv::GameObject* enemy = bystander(1.5f, 1, 0);
    const int32_t health = enemy->health;
    c->startSwing();
    // Longer than the 42 ticks of a full swing, so a late strike would show as well.
    run(50);
    EXPECT_EQ(enemy->health, health);
}

// A fighter swinging every 45 ticks among enemies and friends, 300 ticks:
// every unit body and health at every tick.
TEST_F(Fighter, MicroBattleDigest)
{
    auto play = [this]() {
        startFight();
        CompFighter* c = fighter(1 | CompFighter::FLAG_SWING);
        for (int i = 0; i < 4; ++i) {
            // The four stand at -2.0, -0.7, 0.6 and 1.9, on sides 0, 1, 0 and 1.
            bystander(-2.0f + 1.3f * static_cast<float>(i), static_cast<int8_t>(i & 1), 2);
        }
        Fnv1a<uint64_t> h;
        for (int tick = 0; tick < 300; ++tick) {
            // Starts a swing at ticks 0, 45 and so on up to 270, seven in all. Each has ended
            // after 42 ticks, before the next begins.
            if (tick % 45 == 0) {
                c->startSwing();
            }
            run(1);
            foldUnits(h);
        }
        const uint64_t digest = h.value();
        // The match and the rules are cleared inside the lambda, so that the second play starts
        // from the same state as the first.
        match.stop();
        kv::BattleConfig::resetDefaults();
        return digest;
    };
    const uint64_t first = play();
    // Equal digests from two plays in one process show that nothing carries over. The constant
    // then pins the result itself.
    EXPECT_EQ(play(), first);
    EXPECT_EQ(first, 2672700005803264222ull);
}

} // namespace
