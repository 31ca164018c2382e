/*
 * Shares one counter between four threads that wrap a plain increment in lock and unlock, then
 * takes and releases a lock twice on one thread.
 */
#include "foundation/system/Lockable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Counter : f::Lockable {
    // A plain long, so the total stays exact only while the lock keeps writers apart.
    long value = 0;
};

TEST(LockableTest, LockSerialisesWriters)
{
    Counter counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&counter] {
            for (int i = 0; i < 20000; ++i) {
                EXPECT_TRUE(counter.lock());
                ++counter.value;
                EXPECT_EQ(counter.unlock(), 0);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 4 * 20000 increments; a lost update would leave less.
    EXPECT_EQ(counter.value, 80000);
}

TEST(LockableTest, UnlockReportsSystemResult)
{
    f::Lockable lockable;
    EXPECT_TRUE(lockable.lock());
    EXPECT_EQ(lockable.unlock(), 0);
    // Lock again after release: the mutex is not left held.
    EXPECT_TRUE(lockable.lock());
    EXPECT_EQ(lockable.unlock(), 0);
}

} // namespace
