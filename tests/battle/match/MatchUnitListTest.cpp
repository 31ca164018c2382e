/*
 * Drives a unit list through its whole life and through a save and reload, with real objects from
 * a test world. The list must be created before units are added. Removing a unit takes it out at
 * once and drops its scheduled removal, but the world keeps the object, flagged, until its
 * removals are flushed. The state record stores unit ids and pending removals, with object
 * pointers turned into indexes and back by callbacks.
 */
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "physics/common/b2StateStream.h"
#include "support/BattleWorldFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(MatchUnitList, CreateCountRemoveAndRelease)
{
    battletest::BattleWorld w;
    kv::MatchUnitList list;
    EXPECT_EQ(list.units().capacity(), 0u);
    list.create();
    EXPECT_EQ(list.nextUnitId(), 1);
    EXPECT_GE(list.units().capacity(), 128u);
    EXPECT_EQ(list.countSide(0), 0);

    kv::ObjectTransform t;
    const int8_t sides[] = {0, 1, -1, 0};
    for (int8_t side : sides) {
        kv::GameObject* unit = w.world.createObject(list.units(), battletest::BattleWorld::BOX, t, false, 0);
        unit->side = side;
    }
    EXPECT_EQ(list.countSide(0), 2);
    EXPECT_EQ(list.countSide(-1), 1);
    EXPECT_EQ(list.countSide(5), 0);

    // Both pointers are taken before any removal, because removing a unit changes which unit sits
    // at an index.
    kv::GameObject* first = list.units()[0];
    kv::GameObject* last = list.units()[3];
    // Removed before its scheduled removal comes due: the entry goes with it
    // (the unit update would flag the freed object otherwise).
    EXPECT_TRUE(list.scheduleRemoval(first, 20));
    EXPECT_TRUE(list.scheduleRemoval(last, 20));
    EXPECT_TRUE(list.removeUnit(&w.world, first));
    ASSERT_EQ(list.pendingRemovals().size(), 1u);
    EXPECT_EQ(list.pendingRemovals()[0].unit, last);
    // Nor is a unit out of the list scheduled (an explosive leaves as it dies).
    EXPECT_FALSE(list.scheduleRemoval(first, 0));
    EXPECT_EQ(list.pendingRemovals().size(), 1u);
    EXPECT_FALSE(list.removeUnit(&w.world, first));
    ASSERT_EQ(list.units().size(), 3u);
    // The last unit fills the gap left at index 0, so removal does not keep the list's order and
    // indexes must not be held across it.
    EXPECT_EQ(list.units()[0], last);
    // Read the flags before flushRemovals, since the object leaves the registry there.
    EXPECT_NE(first->flags & kv::GameObject::FLAG_REMOVING, 0u);
    w.world.flushRemovals();
    EXPECT_EQ(w.world.registry().objectCount(), 3u);

    list.releaseAll(&w.world);
    EXPECT_TRUE(list.units().empty());
    EXPECT_EQ(list.nextUnitId(), 0);
    w.world.flushRemovals();
    EXPECT_EQ(w.world.registry().objectCount(), 0u);
    list.destroy();
}

} // namespace

namespace {

TEST(MatchUnitList, StateRecordCarriesIdsAndPendingRemovals)
{
    battletest::BattleWorld w;
    kv::MatchUnitList list;
    list.create();
    kv::ObjectTransform t;
    for (int i = 0; i < 3; ++i) {
        kv::GameObject* unit = w.world.createObject(list.units(), battletest::BattleWorld::BOX, t, false, 0);
        unit->unitId = static_cast<int16_t>(40 + i);
    }
    list.setNextUnitId(43);
    EXPECT_TRUE(list.scheduleRemoval(list.units()[2], 4));
    struct Table {
        static int32_t indexOf(void* context, const kv::GameObject* object)
        {
            const auto& units = static_cast<kv::MatchUnitList*>(context)->units();
            for (size_t i = 0; i < units.size(); ++i) {
                if (units[i] == object) {
                    return static_cast<int32_t>(i);
                }
            }
            return -1;
        }
        static kv::GameObject* at(void* context, int32_t index)
        {
            auto& units = static_cast<kv::MatchUnitList*>(context)->units();
            // The sign test must come first: cast to size_t, an index of -1, which indexOf gives
            // for an unknown object, would become a huge number.
            return index >= 0 && static_cast<size_t>(index) < units.size() ? units[static_cast<size_t>(index)] : nullptr;
        }
    };
    uint8_t buffer[64];
    b2StateStream out(buffer, sizeof(buffer));
    list.writeState(out, &Table::indexOf, &list);
    ASSERT_FALSE(out.HasFailed());
    // The 24 bytes fit a 2-byte next id, a 4-byte count, three 2-byte unit ids, a 4-byte count and
    // 8 bytes for the one pending removal.
    EXPECT_EQ(out.GetPosition(), 2 + 4 + 6 + 4 + 8);

    // Wiping the ids and the pending list makes the checks below depend on what readState
    // restores, not on values left from before.
    for (kv::GameObject* unit : list.units()) {
        unit->unitId = 0;
    }
    list.pendingRemovals().clear();
    b2StateStream in(static_cast<const uint8_t*>(buffer), out.GetPosition());
    list.readState(in, &Table::at, &list);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(list.nextUnitId(), 43);
    EXPECT_EQ(list.units()[1]->unitId, 41);
    ASSERT_EQ(list.pendingRemovals().size(), 1u);
    EXPECT_EQ(list.pendingRemovals()[0].unit, list.units()[2]);
    EXPECT_EQ(list.pendingRemovals()[0].countdown, 4);

    // A count past the bytes left fails the stream and appends nothing.
    buffer[2] = 0x7F;
    // Offset 2 is the first byte of the first count. With 0x7F there the count is at least 127 in
    // either byte order, while only 18 bytes follow it.
    b2StateStream bad(static_cast<const uint8_t*>(buffer), out.GetPosition());
    list.pendingRemovals().clear();
    list.readState(bad, &Table::at, &list);
    EXPECT_TRUE(bad.HasFailed());
    EXPECT_TRUE(list.pendingRemovals().empty());
    list.releaseAll(&w.world);
}

} // namespace
