/*
 * Checks how units come into a battle and leave it. Spawning copies a prototype, gives the copy
 * the next id, a level's health, a position and a speed, and for a multi-body unit also spawns the
 * part and joins it to the head. Removal goes the other way: it follows the head's joints to its
 * parts, which are either removed too or become their own root. The tests read the unit list, the
 * root pointers, the flags and the joint components, since these have to agree after both
 * operations.
 */
#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/components/JointCommon.h"
#include "battle/components/LinkRecord.h"
#include "battle/match/MatchUnitList.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2RopeJoint.h"
#include "support/UnitBattleFixture.h"

#include <gtest/gtest.h>

namespace {

using battletest::UnitBattle;

kv::LevelSource spawnPrototypes()
{
    kv::LevelSource source;
    source.objects.push_back(battletest::unitPrototype(1, "UNIT0"));
    kv::LevelObjectSource spinner = battletest::unitPrototype(2, "UNIT1");
    spinner.components[0].words[9] = battletest::floatWord(1.2f);  // spin factor
    source.objects.push_back(spinner);
    return source;
}

TEST(UnitSpawner, UnitCopiesItsPrototypeAndIsPlacedAndLaunched)
{
    kv::BattleConfig::resetDefaults();
    UnitBattle b(spawnPrototypes());
    ASSERT_TRUE(b.ready);
    kv::GameObject* unit = b.spawn(1, 1, 2.0f, 3.0f, 3.0f, 4.0f, 2);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(b.units().size(), 1u);
    EXPECT_EQ(b.units()[0], unit);
    EXPECT_EQ(unit->unitId, 1);
    EXPECT_EQ(b.match.units->nextUnitId(), 2);
    EXPECT_EQ(unit->side, 1);
    EXPECT_EQ(unit->unitType, 1);
    EXPECT_EQ(unit->level, 2);
    EXPECT_EQ(unit->root, unit);
    EXPECT_EQ(unit->health, kv::BattleConfig::getUnitLevelStats(1, 2).m_health);
    EXPECT_EQ(unit->battleIntensity, kv::BattleConfig::getUnit(1).m_battleIntensity);
    // Comparing with the whole mask requires all three bits; a plain non-zero test would pass with
    // just one.
    EXPECT_EQ(unit->flags & 0x80300u, 0x80300u);
    EXPECT_EQ(unit->transform.position[0], 2.0f);
    EXPECT_EQ(unit->previousTransform.position[1], 3.0f);

    b2Body* body = UnitBattle::bodyOf(unit);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FALSE(body->IsSleepingAllowed());
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->GetPosition().x.raw(), 2 * 65536);
    EXPECT_EQ(body->GetLinearVelocity().x.raw(), 3 * 65536);
    // Speed 5 over 6 times the spin factor 1.2, turning backwards on side 1.
    const int64_t sixth = ((int64_t{5 * 65536} << 32) / 0x60000) >> 16;
    // In raw numbers 5/6 is 54613 and the spin factor 1.2 is 78643. The shift rounds down, so the
    // negative product gives -65536 here, while the side 0 unit below gets 65535. Negating one
    // result to get the other would be off by one.
    EXPECT_EQ(body->GetAngularVelocity().raw(), static_cast<int32_t>((sixth * -78643) >> 16));
    EXPECT_NEAR(body->GetAngularVelocity().toFloat(), -(5.0f / 6.0f) * 1.2f, 0.001f);
    // The copy is the unit's own: new components with the prototype's saved words.
    const kv::GameObject* prototype = b.catalogue.unitPrototype(1);
    EXPECT_NE(unit->physical, prototype->physical);
    EXPECT_EQ(unit->physical->savedWord(9), prototype->physical->savedWord(9));

    // A side 0 unit spins forwards; a neutral one gets health but no intensity.
    kv::GameObject* forward = b.spawn(0, 1, -2.0f, 3.0f, 3.0f, 4.0f);
    EXPECT_EQ(UnitBattle::bodyOf(forward)->GetAngularVelocity().raw(), static_cast<int32_t>((sixth * 78643) >> 16));
    EXPECT_EQ(forward->unitId, 2);
    kv::GameObject* neutral = b.spawn(-1, 0, 0.0f, 3.0f);
    EXPECT_EQ(neutral->health, kv::BattleConfig::getUnitLevelStats(0, 0).m_health);
    // The neutral unit was also spawned without a launch speed, so it has no spin either.
    EXPECT_EQ(neutral->battleIntensity, 0.0f);
    EXPECT_EQ(UnitBattle::bodyOf(neutral)->GetAngularVelocity().raw(), 0);
}

// The id counter wraps as a signed 16-bit number: from -1 it goes on to 0 and 1. A type without a
// prototype, negative ones included, returns null, adds no unit and leaves one report per attempt.
TEST(UnitSpawner, IdsWrapAtSixteenBitsAndMissingPrototypesSpawnNothing)
{
    UnitBattle b(spawnPrototypes());
    ASSERT_TRUE(b.ready);
    b.match.units->setNextUnitId(-1);
    EXPECT_EQ(b.spawn(0, 0, 0, 2)->unitId, -1);
    EXPECT_EQ(b.spawn(0, 0, 2, 2)->unitId, 0);
    EXPECT_EQ(b.spawn(0, 0, 4, 2)->unitId, 1);

    const size_t before = b.units().size();
    EXPECT_EQ(b.spawn(0, 7, 0, 2), nullptr);
    EXPECT_EQ(b.spawn(0, -3, 0, 2), nullptr);
    EXPECT_EQ(b.units().size(), before);
    ASSERT_EQ(b.layer.spawner().reportCount(), 2);
    EXPECT_NE(b.layer.spawner().reports()[0].find("unit type 7"), std::string::npos);
}

// The multi-body unit, its head also joined to the part by a spring.
kv::LevelSource multiBodyPrototypes(uint16_t headFlags)
{
    kv::LevelSource source;
    battletest::addMultiBodyUnit(source, 1, headFlags);
    kv::LevelComponentSource spring;
    spring.id = 31;
    spring.type = 5;
    spring.anchor = {0.5f, 4.0f};
    // The link order matters: the head's component comes first and the part's second, and the
    // spawned joint must keep that order with its targets replaced by the new units' own
    // components.
    spring.links = {{0, 1, source.objects[0].components[0].id}, {0, 0, source.objects[1].components[0].id}};
    source.objects[0].components.push_back(spring);
    return source;
}

TEST(UnitSpawner, MultiBodyUnitSpawnsItsPartJoinedAndMirroredForSideOne)
{
    kv::BattleConfig::resetDefaults();
    UnitBattle b(multiBodyPrototypes(0x100));
    ASSERT_TRUE(b.ready);
    kv::GameObject* head = b.spawn(0, 30, 4.0f, 6.0f);
    // A single spawn call adds two units, the head and right after it the part, which takes the
    // next id. The part carries flag 0x10000 for as long as another unit is its root.
    ASSERT_EQ(b.units().size(), 2u);
    kv::GameObject* part = b.units()[1];
    EXPECT_EQ(part->unitType, 72);
    EXPECT_EQ(part->unitId, 2);
    EXPECT_EQ(part->root, head);
    EXPECT_NE(part->flags & 0x10000u, 0u);
    auto* hinge = static_cast<kv::JointCommon*>(head->getComponent(3));
    auto* spring = static_cast<kv::JointCommon*>(head->getComponent(5));
    // Both joints join the head's body to the one part.
    EXPECT_NE(hinge->joint(), nullptr);
    for (kv::JointCommon* joint : {hinge, spring}) {
        ASSERT_EQ(joint->getLinks()->size(), 2u);
        EXPECT_EQ((*joint->getLinks())[0]->target, head->physical);
        EXPECT_EQ((*joint->getLinks())[1]->target, part->physical);
    }
    // The spring's anchor keeps its place relative to the part: (0, 0.2) above it.
    EXPECT_FLOAT_EQ(spring->getAnchorOffset()[0], 4.5f);
    EXPECT_NEAR(spring->getAnchorOffset()[1], 5.0f, 1e-4f);
    EXPECT_EQ(hinge->liveWord(7), battletest::floatWord(0.75f));

    kv::GameObject* mirrored = b.spawn(1, 30, -4.0f, 6.0f);
    // The first pair holds indexes 0 and 1, so the mirrored head is at 2 and its part at 3.
    kv::GameObject* mirroredPart = b.units()[3];
    EXPECT_EQ(mirroredPart->root, mirrored);
    // On side 1 the layout is flipped around the head's own x: the spring anchor lies 0.5 to the
    // right of the first head (4.0 to 4.5) and 0.5 to the left of this one (-4.0 to -4.5). Hinge
    // word 7 changes sign in the same way, from 0.75 to -0.75.
    EXPECT_LT(UnitBattle::bodyOf(mirroredPart)->GetPosition().x.raw(), -4 * 65536);
    kv::Component* mirroredHinge = mirrored->getComponent(3);
    EXPECT_EQ(mirroredHinge->liveWord(7), battletest::floatWord(-0.75f));
    EXPECT_EQ(mirroredHinge->liveWord(3), battletest::floatWord(-0.5f));
    EXPECT_EQ(mirroredHinge->liveWord(4), battletest::floatWord(0.25f));
    EXPECT_FLOAT_EQ(static_cast<kv::JointCommon*>(mirrored->getComponent(5))->getAnchorOffset()[0], -4.5f);
}

// Flag 0x2000 on the head decides the part's fate: without it both units go, with it the part
// stays, becomes its own root and loses flag 0x10000.
TEST(UnitSpawner, RemovingTheHeadRemovesOrReRootsItsParts)
{
    struct Case {
        uint16_t headFlags;
        size_t left;
    };
    for (const Case c : {Case{0x100, 0u}, Case{0x100 | 0x2000, 1u}}) {
        SCOPED_TRACE(c.headFlags);
        UnitBattle b(multiBodyPrototypes(c.headFlags));
        ASSERT_TRUE(b.ready);
        kv::GameObject* head = b.spawn(0, 30, 4.0f, 6.0f);
        kv::GameObject* part = b.units()[1];
        // The rope is a third joint between the same two bodies and belongs to no component.
        // Removal has to cope with reaching one part by several joints, without counting a
        // failure.
        b2RopeJointDef rope;
        rope.bodyA = UnitBattle::bodyOf(head);
        rope.bodyB = UnitBattle::bodyOf(part);
        rope.maxLength = b2Fixed::fromInt(2);
        b.world().physics().world()->CreateJoint(&rope);
        EXPECT_TRUE(b.match.units->removeUnit(&b.world(), head));
        ASSERT_EQ(b.units().size(), c.left);
        if (c.left == 1) {
            EXPECT_EQ(b.units()[0], part);
            EXPECT_EQ(part->root, part);
            EXPECT_EQ(part->flags & 0x10000u, 0u);
        }
        EXPECT_EQ(b.match.units->removalFailures(), 0);
        // Stepping once more runs the world without the removed bodies and joints, in both cases.
        b.step();
    }
}

} // namespace

namespace {

// The head lacks flag 0x2000, so a part that was still joined would go with it. This one survives
// only because no joint leads to it, and it must not keep a root pointer to the removed head.
TEST(UnitSpawner, PartNoLongerJoinedOutlivesItsHeadAsItsOwnRoot)
{
    UnitBattle b(multiBodyPrototypes(0x100));
    ASSERT_TRUE(b.ready);
    kv::GameObject* head = b.spawn(0, 30, 4.0f, 6.0f);
    kv::GameObject* part = b.units()[1];
    ASSERT_EQ(part->root, head);
    // Its joint is gone: the walk cannot reach the part.
    static_cast<kv::JointCommon*>(head->getComponent(3))->destroyJoint(&b.world());
    // Both joints have to go, as either one alone would still lead from the head to the part.
    static_cast<kv::JointCommon*>(head->getComponent(5))->destroyJoint(&b.world());
    EXPECT_TRUE(b.match.units->removeUnit(&b.world(), head));
    ASSERT_EQ(b.units().size(), 1u);
    EXPECT_EQ(part->root, part);
    EXPECT_EQ(part->flags & 0x10000u, 0u);
    b.step(5);
}

} // namespace
