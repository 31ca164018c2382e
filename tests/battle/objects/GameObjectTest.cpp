/*
 * Checks GameObject from its parts up: the limited component list with its cached pointers, damage
 * passed to a root object, the temporary mass boost after spawning, and the saved record. The
 * first two tests and the record tests use bare objects, while the boost tests need a real physics
 * body from BattleWorld. Fixed-point values are compared through their raw 16.16 integers, so
 * rounding is part of what is checked.
 */
#include "battle/components/ComponentFactory.h"
#include "battle/components/Component.h"
#include "battle/objects/GameObject.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "support/BattleWorldFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using kv::GameObject;

TEST(GameObject, NinthComponentIsTheLastAndCachesKeepTheLatest)
{
    kv::ObjectRegistry registry;
    GameObject o;
    std::vector<kv::Component*> made;
    for (int i = 0; i < 10; ++i) {
        // Gives types 0, 0, 27 and then 13 seven times: the repeated type 0 shows that
        // getComponent(0) finds the first one while the physical pointer moves to the latest.
        const int type = i < 2 ? 0 : (i == 2 ? 27 : 13);
        kv::Component* c = kv::createComponent(registry, &o, type, 0, true);
        made.push_back(c);
        EXPECT_EQ(o.addComponent(c), i < 9) << i;
    }
    EXPECT_EQ(o.componentCount(), 9);
    EXPECT_EQ(o.getComponent(0), made[0]);
    EXPECT_EQ(o.physical, made[1]);
    EXPECT_EQ(o.unitAnimation, made[2]);
    EXPECT_EQ(o.categoryMask, (1u << 0) | (1u << 1) | (1u << 5));
    // Nine components are held and 4 still finds nothing, so the argument is not a position in the
    // list.
    EXPECT_EQ(o.getComponent(4), nullptr);
    // The refused one stays the caller's: released through the factory.
    kv::destroyComponent(registry, nullptr, made[9]);
    // Releases the nine attached components; the registry reaches zero only because the refused
    // tenth was destroyed separately before.
    o.destroy(nullptr, &registry, 1);
    EXPECT_EQ(o.componentCount(), 0);
    EXPECT_EQ(o.physical, nullptr);
    EXPECT_EQ(registry.componentCount(), 0u);
}

// The part has no say in its own health: hits on it are taken from head. The result is true only
// for the hit that brings health to zero, so the 30 points that leave 70 return false, and so does
// a further hit on the dead object.
TEST(GameObject, DamageGoesToTheRootAndKillsOnce)
{
    GameObject head;
    GameObject part;
    part.root = &head;
    head.health = 100;
    EXPECT_FALSE(part.applyDamage(nullptr, 0, 0, true));
    EXPECT_FALSE(part.applyDamage(nullptr, 30, 0, true));
    EXPECT_EQ(head.health, 70);
    EXPECT_TRUE(head.damagedByHit);
    head.levelFlags = GameObject::LEVEL_DAMAGE_IMMUNE;
    EXPECT_FALSE(part.applyDamage(nullptr, 500, 0, false));
    EXPECT_EQ(head.health, 70);
    // With 1 as the third argument the hit gets past the immunity that stopped the same 500 above,
    // and 70 - 500 is held at 0 instead of going negative.
    EXPECT_TRUE(part.applyDamage(nullptr, 500, 1, false));
    EXPECT_EQ(head.health, 0);
    EXPECT_FALSE(part.applyDamage(nullptr, 500, 1, false));
    EXPECT_EQ(head.health, 0);
}

TEST(GameObject, SpawnBoostNearlyDoublesTheMassAndEndsAtNinety)
{
    battletest::BattleWorld w;
    GameObject* o = w.addBody(battletest::BattleWorld::BOX, 0, 5, 2);
    b2Body* body = static_cast<kv::CompPhysical*>(o->physical)->getBody();
    const int32_t own = body->GetMass().raw();
    ASSERT_GT(own, 0);
    o->tick(nullptr);
    EXPECT_EQ(o->baseMass.raw(), own);
    // (1 + 89/90) times the own mass, to the 16.16 product's rounding.
    const int32_t q = static_cast<int32_t>(((int64_t(89) << 48) / 0x5A0000) >> 16);
    // q is 64807, so the factor is 130343 / 65536, about 1.989. The product is taken in 64 bits
    // because it would overflow 32.
    EXPECT_EQ(body->GetMass().raw(), static_cast<int32_t>((int64_t(0x10000 + q) * own) >> 16));
    for (int i = 1; i < 90; ++i) {
        o->tick(nullptr);
    }
    EXPECT_EQ(o->age, 90);
    EXPECT_EQ(body->GetMass().raw(), own);
    // Past age 90 the tick must not write the mass any more, so the value found after this reset
    // has to survive one more tick.
    body->ResetMassData();
    const int32_t reset = body->GetMass().raw();
    o->tick(nullptr);
    EXPECT_EQ(body->GetMass().raw(), reset);
    EXPECT_EQ(o->ticksAlive, 91);
    // 91 ticks have run, so the counter stood at 1000 before the first.
    EXPECT_EQ(o->ticksSinceHit, 1091);
}

TEST(GameObject, SpawnBoostKeepsTheInertiaAboutAnOffCentreMassCentre)
{
    // A body standing on its base, its centre 3.0 above its origin (a tower):
    // the boost changes its mass, never its turning about the centre. Moved
    // to the origin with the old mass, the inertia went negative at double
    // mass and the body spun up on the first contact.
    battletest::BattleWorld w;
    GameObject* o = w.addBody(battletest::BattleWorld::BOX, 0, 5, 2);
    b2Body* body = static_cast<kv::CompPhysical*>(o->physical)->getBody();
    b2MassData standing;
    body->GetMassData(&standing);
    standing.center = b2Vec2(b2Fixed(), b2Fixed::fromRaw(3 << 16));
    standing.I = standing.I + standing.mass * b2Fixed::fromRaw(9 << 16);
    body->SetMassData(&standing);
    const int32_t central = body->m_I.raw();
    ASSERT_GT(central, 0);
    for (int i = 0; i < 91; ++i) {
        o->tick(nullptr);
        // The tolerance of 64 raw units is about 0.001 and covers fixed-point rounding; the 91
        // passes include one tick after the boost has ended.
        ASSERT_NEAR(body->m_I.raw(), central, 64) << "age " << o->age;
    }
    EXPECT_EQ(body->GetMass().raw(), standing.mass.raw());
}

TEST(GameObject, StateRecordRoundTripsByteForByte)
{
    GameObject a;
    a.levelFlags = 0x1234;
    a.side = 1;
    a.unitType = 42;
    a.level = -3;
    a.resourceIndex = 77;
    a.name = std::string(300, 'n');  // cut to 255 by the one-byte length
    a.flags = 0x80101;  // reading sets bit 0, so the round trip keeps it
    a.ticksAlive = 5;
    a.ticksSinceHit = 6;
    a.age = 7;
    a.health = -8;
    a.reserved = 9;
    a.initialTransform.position[1] = 2.5f;
    a.initialTransform.rotation[2] = 0.25f;
    a.fixedScale = b2Fixed::fromRaw(0x18000);
    a.baseMass = b2Fixed::fromRaw(12345);

    uint8_t buffer[600];
    b2StateStream out(buffer, sizeof(buffer));
    a.writeState(out);
    ASSERT_FALSE(out.HasFailed());
    EXPECT_EQ(out.GetPosition(), 2 + 3 + 4 + 1 + 255 + 24 + 40 + 8);

    GameObject b;
    b2StateStream in(static_cast<const uint8_t*>(buffer), out.GetPosition());
    b.readState(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(b.name.size(), 255u);
    EXPECT_EQ(b.unitType, 42);
    EXPECT_EQ(b.level, -3);
    // Only initialTransform was set on a, so reading has to fill the live transform from it as
    // well.
    EXPECT_EQ(b.transform.rotation[2], 0.25f);
    uint8_t again[600];
    b2StateStream out2(again, sizeof(again));
    b.writeState(out2);
    ASSERT_EQ(out2.GetPosition(), out.GetPosition());
    EXPECT_EQ(0, std::memcmp(buffer, again, static_cast<size_t>(out.GetPosition())));

    GameObject c;
    // The name's characters start at offset 10, so a 20-byte record ends ten characters into the
    // 255 announced.
    b2StateStream cut(static_cast<const uint8_t*>(buffer), 20);
    c.readState(cut);
    EXPECT_TRUE(cut.HasFailed());
}

TEST(GameObject, EmptyNameWritesOneZeroByte)
{
    GameObject a;
    uint8_t buffer[128];
    b2StateStream out(buffer, sizeof(buffer));
    a.writeState(out);
    // Offset 9 is the name's length byte, and with no characters after it the record is 82 bytes,
    // 255 fewer than the 337 above.
    EXPECT_EQ(buffer[9], 0);
    EXPECT_EQ(out.GetPosition(), 2 + 3 + 4 + 1 + 24 + 40 + 8);
}

} // namespace
