/*
 * Checks how LogicCardPool stores weighted entries, answers indexes outside its range and makes
 * copies. The first test follows one pool through growth, init, clone and clear; the second
 * filters a pool by the units a home owns and adds packed bonuses to the weights.
 */
#include "support/StaticDataFixture.h"

#include "foundation/data/tables/LogicCardPool.h"
#include "foundation/util/LogicIntArray.h"

#include <gtest/gtest.h>

#include <memory>

using namespace statictest;

TEST(LogicCardPool, InitialValuesAndGrowth)
{
    LogicCardPool pool;
    EXPECT_EQ(pool.getMinCards(), 1);
    EXPECT_EQ(pool.getMaxCards(), 1);
    EXPECT_EQ(pool.getExtraChance(), 50);
    EXPECT_EQ(pool.getEntryCount(), 0);
    EXPECT_EQ(pool.getCapacity(), 0);
    EXPECT_EQ(pool.getEntry(0), nullptr);

    pool.addEntry(4);
    // Storage grows in steps of five here: 0, then 5 with the first entry, then 10 with the sixth.
    EXPECT_EQ(pool.getCapacity(), 5);
    EXPECT_EQ(pool.getEntry(0)->m_weight, 100);
    EXPECT_EQ(pool.getEntry(0)->m_group, 0);
    for (int32_t i = 0; i < 5; ++i) {
        pool.addEntry(10 + i, i, 2);
    }
    EXPECT_EQ(pool.getCapacity(), 10);
    EXPECT_EQ(pool.getEntryCount(), 6);
    EXPECT_EQ(pool.getUnitAt(5), 14);
    EXPECT_EQ(pool.getUnitAt(6), -1);
    EXPECT_EQ(pool.getUnitAt(-1), -1);
    EXPECT_TRUE(pool.contains(12));
    EXPECT_FALSE(pool.contains(15));

    pool.init(3, 2, 4, 30);
    // init changes the card limits and the chance but keeps the entries, and its first argument 3
    // does not shrink the capacity of 10.
    EXPECT_EQ(pool.getCapacity(), 10);
    EXPECT_EQ(pool.getMinCards(), 2);
    EXPECT_EQ(pool.getMaxCards(), 4);
    EXPECT_EQ(pool.getExtraChance(), 30);

    std::unique_ptr<LogicCardPool> copy(pool.clone());
    EXPECT_EQ(copy->getEntryCount(), 6);
    // Entry 3 was added with i = 2, which is also its weight.
    EXPECT_EQ(copy->getEntry(3)->m_weight, 2);
    EXPECT_EQ(copy->getMaxCards(), 4);

    pool.clear();
    EXPECT_EQ(pool.getEntryCount(), 0);
    EXPECT_EQ(pool.getCapacity(), 0);
    EXPECT_EQ(pool.getMinCards(), 1);
    EXPECT_EQ(pool.getExtraChance(), 50);
    // The copy still reads unit 4 after the source was cleared, so it holds its own entries.
    EXPECT_EQ(copy->getUnitAt(0), 4);
}

TEST(LogicCardPool, CloneOwnedKeepsOwnedCardsWithTheirBonus)
{
    LogicCardPool pool;
    pool.init(5, 2, 5, 40);
    pool.addEntry(1, 10, 0);
    pool.addEntry(2, 20, 1);
    pool.addEntry(3, 30, 1);
    pool.addEntry(-1, 40, 2);
    LogicIntArray bonuses;
    // Each word packs the unit in the upper 16 bits and its bonus in the lower 16.
    bonuses.add((3 << 16) | 7);
    bonuses.add((3 << 16) | 9);            // only the first word of a unit counts
    bonuses.add(static_cast<int32_t>(0xFFFF0000u | 0xFFFFu)); // unit -1, bonus 65535
    bonuses.add((2 << 16) | 0);

    const TestHome home({1, 3, -1}, 0);
    std::unique_ptr<LogicCardPool> owned(pool.cloneOwned(home, &bonuses));
    ASSERT_EQ(owned->getEntryCount(), 3);
    EXPECT_EQ(owned->getCapacity(), 4);
    EXPECT_EQ(owned->getMinCards(), 2);
    // The maximum of 5 drops to the 3 entries kept, while the minimum is copied as it is.
    EXPECT_EQ(owned->getMaxCards(), 3);
    EXPECT_EQ(owned->getExtraChance(), 40);
    EXPECT_EQ(owned->getEntry(0)->m_weight, 10);
    EXPECT_EQ(owned->getEntry(1)->m_unit, 3);
    // Weight 30 plus the first bonus 7 gives 37; the later 9 is ignored.
    EXPECT_EQ(owned->getEntry(1)->m_weight, 37);
    EXPECT_EQ(owned->getEntry(1)->m_group, 1);
    EXPECT_EQ(owned->getEntry(2)->m_weight, 40 + 65535);

    std::unique_ptr<LogicCardPool> none(pool.cloneOwned(TestHome({}, 0), nullptr));
    EXPECT_EQ(none->getEntryCount(), 0);
    EXPECT_EQ(none->getMaxCards(), 0);
    // Even with a maximum of 0 the minimum stays 2.
    EXPECT_EQ(none->getMinCards(), 2);
}
