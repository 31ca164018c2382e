#include "battle/match/LevelAdvantage.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;

TEST(LevelAdvantage, TableByClampedLead)
{
    kv::BattleConfig::resetDefaults();
    EXPECT_EQ(kv::levelAdvantageFactor(0, 3, 0, 3), 65536);
    EXPECT_EQ(kv::levelAdvantageFactor(0, 4, 0, 3), 78643);
    EXPECT_EQ(kv::levelAdvantageFactor(0, 3, 0, 4), 62259);
    EXPECT_EQ(kv::levelAdvantageFactor(0, 20, 0, 3), 91750);
    EXPECT_EQ(kv::levelAdvantageFactor(0, 3, 0, 20), 52428);
    EXPECT_EQ(kv::levelAdvantageFactor(0, 127, 0, 127), 65536);
}

// The limit works on the square root of the speed: 4.0 (root 2.0) is cut
// to the minimum factor 0.98999, 1.0 (root 1.0) is under 1.25 and kept;
// the damping is cleared either way; a static body keeps its velocity.
TEST(MatchBodyRules, LimitSpeedUsesRootOfSpeed)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 2), MicroObject("box", 3.0f, 5.0f, 1)});
    b2Body* body = MicroBattle::bodyOf(objects[0]);
    body->SetLinearDamping(b2Fixed::fromInt(1));
    body->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(4), b2Fixed()));
    kv::Match::limitSpeed(body, 81920, 64880);
    EXPECT_EQ(body->GetLinearDamping().raw(), 0);
    EXPECT_EQ(body->GetLinearVelocity().x.raw(), static_cast<int32_t>((4ll * 65536 * 64880) >> 16));
    body->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(1), b2Fixed()));
    kv::Match::limitSpeed(body, 81920, 64880);
    EXPECT_EQ(body->GetLinearVelocity().x.raw(), 65536);
    b2Body* kinematic = MicroBattle::bodyOf(objects[1]);
    kinematic->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(9), b2Fixed()));
    // Any moving body is scaled: root 3.0, k = (1/256) / 3.0 = 85 raw.
    kv::Match::limitSpeed(kinematic, 0x100, 0);
    EXPECT_EQ(kinematic->GetLinearVelocity().x.raw(), 9 * 85);
}

// Near the side's target the lane height plus 1.5, from 9.0 away lane 3's
// plus 1.0, a linear blend between.
TEST(MatchBodyRules, HoverHeightBlendsByDistance)
{
    MicroBattle battle;
    battle.match.lanes[0].aboveGround = 2 * 65536;
    battle.match.lanes[3].aboveGround = 6 * 65536;
    // No key objects: the target is (0, -25) and lane 0 serves.
    EXPECT_EQ(battle.match.getHoverHeight(0, 1), 0x38000);
    EXPECT_EQ(battle.match.getHoverHeight(9 * 65536, 1), 7 * 65536);
    EXPECT_EQ(battle.match.getHoverHeight(-20 * 65536, 1), 7 * 65536);
    // Halfway: half of 3.5 and half of 7.0.
    EXPECT_EQ(battle.match.getHoverHeight(4 * 65536 + 0x8000, 0), 0x54000);
}

// Above ground nearer than the height a dynamic body gets
// min(gain × (height − distance − damping × vy), max) × mass upwards.
TEST(MatchBodyRules, HoverForceBelowHeightOnly)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 2.0f, 2), MicroObject("slab", 0, 0, 0)});
    b2Body* body = MicroBattle::bodyOf(objects[0]);
    // The ray passes objects: the ground is a body of its own.
    b2BodyDef def;
    b2Body* ground = battle.match.world->physics().world()->CreateBody(&def);
    b2PolygonShape slab;
    slab.SetAsBox(b2Fixed::fromInt(20), b2Fixed::fromRaw(0x8000));
    ground->CreateFixture(&slab, b2Fixed());
    // The slab's top is at 0.5: the box centre is 1.5 above it.
    body->m_force = b2Vec2();
    battle.match.applyHoverForce(body, 65536, 0, 100 * 65536, 65536);
    EXPECT_EQ(body->m_force.y.raw(), 0);
    battle.match.applyHoverForce(body, 2 * 65536, 0, 100 * 65536, 65536);
    const int32_t mass = body->GetMass().raw();
    EXPECT_NEAR(body->m_force.y.toFloat(), 0.5f * mass / 65536.0f, 0.01f);
    body->m_force = b2Vec2();
    battle.match.applyHoverForce(body, 2 * 65536, 0, 0x4000, 65536);
    EXPECT_EQ(body->m_force.y.raw(), static_cast<int32_t>((0x4000ll * mass) >> 16));
}

// Walking gravity: none at or below the line over the target, growing with
// the height above it; none past the enemy leader.
TEST(MatchBodyRules, WalkGravity)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, -25.0f, 2), MicroObject("box", 0, 10.0f, 2),
                                MicroObject("box", 20.0f, -20.0f, 2), MicroObject("box", -5.0f, 0, 0, "LEADER0")});
    battle.match.updateWalkGravity(MicroBattle::bodyOf(objects[0]), 1);
    EXPECT_EQ(MicroBattle::bodyOf(objects[0])->GetGravityScale().raw(), 0);
    // Far above the line: 0.3 × 2.0 for a light body.
    battle.match.updateWalkGravity(MicroBattle::bodyOf(objects[1]), 1);
    EXPECT_EQ(MicroBattle::bodyOf(objects[1])->GetGravityScale().raw(), (19660ll * 0x20000) >> 16);
    // 20.0 from the target the line is 4.3 above it; 0.7 above the line
    // gives the least factor 0.5: 0.3 × 0.5.
    battle.match.updateWalkGravity(MicroBattle::bodyOf(objects[2]), 1);
    EXPECT_EQ(MicroBattle::bodyOf(objects[2])->GetGravityScale().raw(), (19660 * 0x8000) >> 16);
    // Team 1 walking on past team 0's leader (x below it) floats.
    battle.match.teams[0].leaders.leader = objects[3];
    objects[3]->transform.position[0] = 25.0f;
    battle.match.updateWalkGravity(MicroBattle::bodyOf(objects[2]), 1);
    EXPECT_EQ(MicroBattle::bodyOf(objects[2])->GetGravityScale().raw(), 0);
}

} // namespace
