/*
 * Exercises LogicArrayList with integers, strings and pointers, and its bool counterpart. Growth
 * is pinned exactly: an empty list goes to 5 and then doubles, and a reserved one doubles from its
 * own size. Indexes outside the list are part of the contract: inserting clamps, reading and
 * removing give a default value, and setting does nothing.
 */
#include "logic/LogicArrayList.h"
#include "logic/LogicBoolArray.h"

#include <gtest/gtest.h>

#include <string>

TEST(LogicStaticDataArrayList, GrowsToFiveThenDoubles)
{
    LogicArrayList<int32_t> list;
    EXPECT_EQ(list.getCapacity(), 0);
    const int32_t capacities[] = {5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 20};
    for (int32_t i = 0; i < 11; ++i) {
        list.add(i * 3);
        EXPECT_EQ(list.getCapacity(), capacities[i]) << i;
        EXPECT_EQ(list.size(), i + 1);
    }
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(list.get(i), i * 3);
    }

    LogicArrayList<int32_t> reserved(3);
    EXPECT_EQ(reserved.getCapacity(), 3);
    for (int32_t i = 0; i < 4; ++i) {
        reserved.add(i);
    }
    EXPECT_EQ(reserved.getCapacity(), 6);
    // A request below the current capacity, even a negative one, never shrinks the list.
    reserved.ensureCapacity(2);
    EXPECT_EQ(reserved.getCapacity(), 6);
    reserved.ensureCapacity(-5);
    EXPECT_EQ(reserved.getCapacity(), 6);
}

TEST(LogicStaticDataArrayList, InsertRemoveAndBounds)
{
    LogicArrayList<std::string> list;
    list.add(0, "b");
    list.add(0, "a");
    list.add(2, "d");
    list.add(2, "c");
    // Indexes outside the list clamp to its ends.
    list.add(-4, "start");
    list.add(99, "end");
    const char* const expected[] = {"start", "a", "b", "c", "d", "end"};
    ASSERT_EQ(list.size(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list.get(i), expected[i]);
    }
    EXPECT_EQ(list.indexOf("c"), 3);
    EXPECT_EQ(list.indexOf("x"), -1);

    EXPECT_EQ(list.remove(0), "start");
    // Removing "start" moved the rest down by one, so "end" is now at 4. Once it is gone, the same
    // index is outside.
    EXPECT_EQ(list.remove(4), "end");
    EXPECT_EQ(list.remove(4), "");
    EXPECT_EQ(list.remove(-1), "");
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list.get(0), "a");
    EXPECT_EQ(list.get(4), "");
    EXPECT_EQ(list.get(-1), "");

    list.set(1, "B");
    list.set(7, "ignored");
    list.set(-1, "ignored");
    EXPECT_EQ(list.get(1), "B");
    EXPECT_EQ(list.indexOf("ignored"), -1);

    // Adding an element of the list itself while it regrows.
    LogicArrayList<std::string> self;
    for (int i = 0; i < 5; ++i) {
        self.add(std::string(40, static_cast<char>('a' + i)));
    }
    // The list is full at 5, so this add regrows it while the argument comes from its own storage.
    self.add(self.get(0));
    // Inserting at 2 moves the source element from 4 to 5. The value must be the 'e' string from
    // before the move.
    self.add(2, self.get(4));
    EXPECT_EQ(self.size(), 7);
    EXPECT_EQ(self.get(6), std::string(40, 'a'));
    EXPECT_EQ(self.get(2), std::string(40, 'e'));

    LogicArrayList<std::string> copy(list);
    const LogicArrayList<std::string>& alias = copy;
    // Assigning a list to itself must keep its elements.
    copy = alias;
    // Clearing also gives up the capacity, and the copy must keep its own elements.
    list.clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.getCapacity(), 0);
    ASSERT_EQ(copy.size(), 4);
    EXPECT_EQ(copy.get(3), "d");
    list = copy;
    EXPECT_EQ(list.get(1), "B");
}

TEST(LogicStaticDataArrayList, PointerListsReadNullOutside)
{
    int values[3] = {1, 2, 3};
    LogicArrayList<int*> list;
    for (int& v : values) {
        list.add(&v);
    }
    EXPECT_EQ(list.get(2), &values[2]);
    EXPECT_EQ(list.get(3), nullptr);
    EXPECT_EQ(list.remove(1), &values[1]);
    EXPECT_EQ(list.get(1), &values[2]);
}

TEST(LogicStaticDataArrayList, BoolArray)
{
    LogicBoolArray flags;
    for (int32_t i = 0; i < 6; ++i) {
        flags.add(i % 2 == 0);
    }
    // The sixth flag outgrows 5, as in the other lists.
    EXPECT_EQ(flags.getCapacity(), 10);
    EXPECT_TRUE(flags.get(4));
    EXPECT_FALSE(flags.get(5));
    EXPECT_FALSE(flags.get(6));
    flags.set(5, true);
    EXPECT_TRUE(flags.get(5));
    EXPECT_EQ(flags.indexOf(false), 1);
}
