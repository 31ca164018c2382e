/*
 * Drops units onto a pickup in a stepped battle and checks who receives its item, how often, and
 * when the pickup leaves. The component keeps its state in two live words: bit 0 of word 0 is set
 * until the item is collected, and word 1 holds the item.
 */
#include "battle/components/types/CompCollectable.h"
#include "battle/match/MatchUnitList.h"
#include "battle/units/UnitUpdate.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/ItemConfig.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "support/UnitBattleFixture.h"

#include <gtest/gtest.h>

namespace {

using battletest::UnitBattle;

// Unit 0 a box; item prototype 1 a pickup (crate, 2 x 2) granting item 7.
kv::LevelSource pickupPrototypes()
{
    kv::LevelSource source;
    source.objects.push_back(battletest::unitPrototype(1, "UNIT0"));
    source.objects.push_back(battletest::pickupPrototype(2, "ITEM1", "crate", 7));
    return source;
}

class CollectableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::BattleConfig::resetDefaults();
        ASSERT_TRUE(b.ready);
    }

    kv::GameObject* placePickup()
    {
        kv::GameObject* pickup = b.layer.spawner().spawnItem(b.match, 1, -4, 1, 0, 0, 0x10000, 0, 0);
        EXPECT_NE(pickup, nullptr);
        return pickup;
    }
    kv::Component* collectable(kv::GameObject* pickup) { return pickup->getComponent(kv::CompCollectable::TYPE); }

    UnitBattle b{pickupPrototypes()};
};

TEST_F(CollectableTest, FirstSideToTouchGetsTheSavedItemOnceAndThePickupGoes)
{
    kv::GameObject* pickup = placePickup();
    // Changing the live item word changes nothing that is granted.
    collectable(pickup)->setLiveWord(kv::CompCollectable::ITEM, 3);
    // One unit of each side lands on it in the same step.
    b.spawn(0, 0, -0.6f, 2.6f, 0.0f, -4.0f);
    b.spawn(1, 0, 0.6f, 2.6f, 0.0f, -4.0f);
    // The expected grant uses item 7 from the prototype, not the 3 written above: its effect value
    // times the mana of one slot.
    const int32_t grant = kv::BattleConfig::getItem(7).m_effectValue * (kv::BattleConfig::getManaTotal() /
                                                                        kv::BattleConfig::getManaSlots());
    // At most 20 steps, so a pickup that is never collected fails the check below instead of
    // looping forever.
    for (int i = 0; i < 20 && (collectable(pickup)->liveWord(0) & 1u) != 0; ++i) {
        b.step();
    }
    EXPECT_EQ(collectable(pickup)->liveWord(0) & 1u, 0u);
    EXPECT_NE(pickup->flags & kv::GameObject::FLAG_REMOVING, 0u);
    const int32_t granted = b.match.players[0].mana + b.match.players[1].mana;
    EXPECT_EQ(granted, std::min(grant, kv::BattleConfig::getManaTotal()));
    // One side still at 0 shows that the item was not paid to both.
    EXPECT_TRUE(b.match.players[0].mana == 0 || b.match.players[1].mana == 0);
    // Collecting only flags the pickup; one more step lets it leave the unit list.
    b.step();
    for (const kv::GameObject* unit : b.units()) {
        EXPECT_NE(unit, pickup);
    }
    EXPECT_EQ(b.units().size(), 2u);
}

TEST_F(CollectableTest, NeutralUnitsAndSceneryNeverCollect)
{
    kv::GameObject* pickup = placePickup();
    b.spawn(-1, 0, 0.0f, 2.6f, 0.0f, -4.0f);
    b.step(30);  // it has landed on the pickup; the ground touches it all along
    EXPECT_NE(collectable(pickup)->liveWord(0) & 1u, 0u);
    EXPECT_EQ(b.match.players[0].mana, 0);
    EXPECT_EQ(b.units().size(), 2u);
    // The neutral unit rests on the pickup: its contact stayed enabled.
    EXPECT_GT(UnitBattle::bodyOf(b.units()[1])->GetPosition().y.raw(), 0x20000);
}

TEST_F(CollectableTest, StateRecordHoldsTheLiveWords)
{
    kv::GameObject* pickup = placePickup();
    kv::Component* c = collectable(pickup);
    // Differs from the 1 that resetData restores, so the 0 read back can only come from the
    // record.
    c->setLiveWord(0, 0);
    uint8_t buffer[8];
    b2StateStream out(buffer, sizeof(buffer));
    c->writeState(out);
    EXPECT_FALSE(out.HasFailed());
    // Word 1 fills bytes 4 to 7 with the high byte first, so item 7 shows up in the last one.
    EXPECT_EQ(buffer[7], 7u);
    c->resetData(nullptr);
    EXPECT_EQ(c->liveWord(0), 1u);
    b2StateStream in(static_cast<const uint8_t*>(buffer), 8);
    c->readState(in);
    EXPECT_EQ(c->liveWord(0), 0u);
    EXPECT_EQ(c->liveWord(1), 7u);
}

} // namespace
