/*
 * Sets off a b2Explosion around one unit and checks what ExplosionListener does to the bodies it
 * reports: push, damage or the slippery flag. The fixture loads a small battle config, places the
 * exploder at the origin on side 0, and lets each test place targets and choose the listener's
 * mode before calling blast. Effects show up in body velocities, health, the listener's hit set
 * and the recorded timed effects. The level damage factor is checked separately, without a world.
 */
#include "battle/common/BattleStats.h"
#include "battle/objects/GameObjectFactory.h"
#include "battle/world/ExplosionListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Explosion.h"
#include "support/BattleWorldFixture.h"
#include "support/RecordingBattleListeners.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Blasts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Unit 1 deals area damage; everything else keeps the defaults.
        const std::string text = R"({"Units": [{}, {"Levels": {"DamageArea": 100}}]})";
        ASSERT_TRUE(kv::BattleConfig::load(text.data(), static_cast<int32_t>(text.size())));
        scene.world.setTimedEffectSink(&effects);
        exploder = scene.addBody(battletest::BattleWorld::BOX, 0, 0, 2, 0);
        exploder->unitType = 1;
        exploder->level = 3;
    }
    // The config is global, so the area damage loaded in SetUp would otherwise carry over into
    // later tests.
    void TearDown() override { kv::BattleConfig::resetDefaults(); }

    // The default health is far above the damage dealt, so a hit can be read as a plain difference
    // and the target does not die.
    kv::GameObject* target(float x, int8_t side, int32_t health = 10000000)
    {
        kv::GameObject* o = scene.addBody(battletest::BattleWorld::BOX, x, 0, 2, side);
        o->health = health;
        return o;
    }
    b2Body* bodyOf(kv::GameObject* o) { return static_cast<kv::CompPhysical*>(o->physical)->getBody(); }
    void blast(kv::ExplosionListener& listener)
    {
        // These fields must be in place before Explode, which calls the listener while it runs.
        // The mode and noDamage belong to the test and are left as it set them.
        listener.world = &scene.world;
        listener.exploder = exploder;
        listener.body = bodyOf(exploder);
        listener.maxImpulse = b2Fixed::fromInt(100);
        b2Explosion explosion;
        explosion.Explode(scene.world.physics().world(), b2Fixed(), b2Fixed(), b2Fixed::fromInt(5),
                          b2Fixed::fromInt(4), &listener);
    }

    battletest::BattleWorld scene;
    battletest::RecordingTimedEffects effects;
    kv::GameObject* exploder = nullptr;
};

TEST_F(Blasts, NoDamagePushesEveryFixtureInRangeAndDamagesNone)
{
    kv::GameObject* left = target(-2.0f, 1);
    kv::GameObject* right = target(2.0f, 1);
    kv::GameObject* far = target(20.0f, 1);
    kv::ExplosionListener listener;
    listener.noDamage = 1;
    blast(listener);
    EXPECT_LT(bodyOf(left)->GetLinearVelocity().x.raw(), 0);
    EXPECT_GT(bodyOf(right)->GetLinearVelocity().x.raw(), 0);
    EXPECT_EQ(bodyOf(far)->GetLinearVelocity().x.raw(), 0);
    // The exploder sits at the centre of the blast but is not pushed by it.
    EXPECT_EQ(bodyOf(exploder)->GetLinearVelocity().x.raw(), 0);
    EXPECT_EQ(left->health, 10000000);
    EXPECT_EQ(right->health, 10000000);
    EXPECT_TRUE(listener.hitSet.empty());
}

TEST_F(Blasts, WeldedPiecesOfOneUnitAreDamagedOnceAndOwnSideNotAtAll)
{
    kv::GameObject* unit = target(2.0f, 1);
    kv::GameObject* piece = target(2.5f, 1);
    // After the attachment the piece's root is the unit, so both bodies count as one target for
    // damage.
    kv::attachChildObject(piece, unit);
    ASSERT_EQ(piece->root, unit);
    kv::GameObject* friendly = target(-2.0f, 0);
    kv::ExplosionListener listener;
    blast(listener);
    const int32_t damage = kv::BattleConfig::getUnitLevelStats(1, 3).m_damageArea;
    ASSERT_GT(damage, 0);
    // Damage is taken once although two bodies were hit, and the hit set holds one entry for the
    // pair. The push still applies per body, so the piece moves as well.
    EXPECT_EQ(unit->health, 10000000 - damage);
    EXPECT_EQ(friendly->health, 10000000);
    EXPECT_EQ(listener.hitSet.size(), 1u);
    EXPECT_GT(bodyOf(piece)->GetLinearVelocity().x.raw(), 0);
}

TEST_F(Blasts, SlipperyBlastFlagsEnemiesForTheirDuration)
{
    struct Case {
        int8_t unitType;
        int8_t level;
        int32_t ticks;
    };
    // Level 127 gives a shorter time than level 3, 150 against 186, so it is not treated as a very
    // high level.
    for (const Case& c : {Case{26, 3, 186}, Case{26, 127, 150}, Case{5, 3, 378}, Case{5, 127, 360}}) {
        // The cast makes a failure print a number; an int8_t would be written as a character.
        EXPECT_EQ(kv::ExplosionListener::slipperyTicks(c.unitType, c.level), c.ticks) << int(c.unitType);
    }
    kv::GameObject* enemy = target(2.0f, 1);
    kv::GameObject* friendly = target(-2.0f, 0);
    // Side -5 differs from the exploder's side, yet this object is not treated as an enemy.
    kv::GameObject* ground = target(0.0f, -5);
    exploder->unitType = 26;
    kv::ExplosionListener listener;
    listener.mode = kv::ExplosionListener::MODE_SLIPPERY;
    blast(listener);
    ASSERT_EQ(effects.effects.size(), 1u);
    EXPECT_EQ(effects.effects[0].object, enemy);
    EXPECT_FALSE(effects.effects[0].suspend);
    // Unit type 26 at the level 3 set in SetUp, as in the first case of the table.
    EXPECT_EQ(effects.effects[0].duration, 186);
    EXPECT_NE(enemy->flags & kv::GameObject::FLAG_SLIPPERY, 0u);
    EXPECT_EQ(friendly->flags & kv::GameObject::FLAG_SLIPPERY, 0u);
    EXPECT_EQ(ground->flags & kv::GameObject::FLAG_SLIPPERY, 0u);
    // In this mode the enemy is flagged but not pushed.
    EXPECT_EQ(bodyOf(enemy)->GetLinearVelocity().x.raw(), 0);
}

TEST(LevelDamageFactor, ClampedLevelDifference)
{
    struct Case {
        int32_t attacker, target, factor;
    };
    // Factors are 16.16: one level below gives 0.95, one above 1.2. Nine levels at that rate would
    // give 0.55 and 2.8, but the results are held at 0.8 and 1.4, and level 127 gets no more than
    // level 12.
    for (const Case& c : {Case{3, 12, 52428}, Case{5, 5, 65536}, Case{6, 5, 78643}, Case{12, 3, 91750},
                          Case{127, 3, 91750}, Case{4, 5, 62259}}) {
        EXPECT_EQ(kv::getLevelDamageFactor(0, c.attacker, 0, c.target), c.factor) << c.attacker << " " << c.target;
    }
}

} // namespace
