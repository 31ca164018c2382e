#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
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

    kv::GameObject* first = list.units()[0];
    kv::GameObject* last = list.units()[3];
    EXPECT_TRUE(list.removeUnit(&w.world, first));
    EXPECT_FALSE(list.removeUnit(&w.world, first));
    ASSERT_EQ(list.units().size(), 3u);
    EXPECT_EQ(list.units()[0], last);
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
