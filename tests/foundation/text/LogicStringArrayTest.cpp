/*
 * Checks a growable string array: how capacity grows, how removal closes gaps, and what an index
 * out of range returns. Contents are compared as bytes after operations that may move the
 * elements.
 */
#include "foundation/text/LogicStringArray.h"
#include "support/ByteText.h"
#include "foundation/text/String.h"

#include <gtest/gtest.h>

#include <string>

namespace {
} // namespace

TEST(LogicStringArrayTest, GrowsToFiveThenDoubles) {
    LogicStringArray a(0);
    EXPECT_EQ(a.getCapacity(), 0);
    a.add(String("x"));
    EXPECT_EQ(a.getCapacity(), 5);
    // Four more make five, which fills the array; the sixth add doubles it to 10.
    for (int i = 0; i < 4; ++i) a.add(String("y"));
    EXPECT_EQ(a.getCapacity(), 5);
    a.add(String("z"));
    EXPECT_EQ(a.getCapacity(), 10);
    EXPECT_EQ(a.size(), 6);
    EXPECT_EQ(kvtest::bytesOf(a.get(0)), "x");
    EXPECT_EQ(kvtest::bytesOf(a.get(5)), "z");

    LogicStringArray sized(3);
    EXPECT_EQ(sized.getCapacity(), 3);
    EXPECT_EQ(sized.size(), 0);
}

TEST(LogicStringArrayTest, AddingOwnElementWhileGrowing) {
    LogicStringArray a(1);
    a.add(String("a long enough text"));
    // Capacity 1 is already full, so this add must grow the array while its argument comes from
    // the array itself.
    a.add(a.get(0));
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(kvtest::bytesOf(a.get(1)), "a long enough text");
}

TEST(LogicStringArrayTest, RemoveShiftsLaterItems) {
    LogicStringArray a(4);
    for (const char* t : {"a", "b", "c", "d"}) a.add(String(t));
    EXPECT_EQ(kvtest::bytesOf(a.remove(1)), "b");
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(kvtest::bytesOf(a.get(0)), "a");
    EXPECT_EQ(kvtest::bytesOf(a.get(1)), "c");
    EXPECT_EQ(kvtest::bytesOf(a.get(2)), "d");
    // Index 2 is now the last item, so nothing shifts.
    EXPECT_EQ(kvtest::bytesOf(a.remove(2)), "d");
    // A bad index yields an empty string and leaves the size alone.
    EXPECT_EQ(a.remove(5).getByteLength(), 0);
    EXPECT_EQ(a.remove(-1).getByteLength(), 0);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a.get(7).getByteLength(), 0);
}

TEST(LogicStringArrayTest, EnsureCapacityOnlyGrows) {
    LogicStringArray a(2);
    a.add(String("keep"));
    a.ensureCapacity(1);
    EXPECT_EQ(a.getCapacity(), 2);
    a.ensureCapacity(9);
    EXPECT_EQ(a.getCapacity(), 9);
    EXPECT_EQ(kvtest::bytesOf(a.get(0)), "keep");
}
