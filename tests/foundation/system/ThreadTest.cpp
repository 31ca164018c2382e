#include "foundation/system/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <unistd.h>

namespace {

struct Marker : f::Thread {
    std::atomic<int> runs { 0 };
    void run() override { ++runs; }
};

// Blocks forever in a cancellation point once started.
struct Blocker : f::Thread {
    std::atomic<bool>* started;
    explicit Blocker(std::atomic<bool>* flag)
        : started(flag)
    {
    }
    void run() override
    {
        *started = true;
        for (;;)
            pause();
    }
};

TEST(ThreadTest, NewThreadIsNotStarted)
{
    f::Thread thread;
    EXPECT_EQ(thread.getState(), f::Thread::NotStarted);
    thread.run(); // base body does nothing
    EXPECT_EQ(thread.join(), 0);
    EXPECT_EQ(thread.getState(), f::Thread::NotStarted);
}

TEST(ThreadTest, StartRunsBodyOnceAndJoinResets)
{
    Marker marker;
    ASSERT_TRUE(marker.start());
    EXPECT_EQ(marker.getState(), f::Thread::Running);
    EXPECT_FALSE(marker.start()); // already started
    EXPECT_EQ(marker.join(), 0);
    EXPECT_EQ(marker.getState(), f::Thread::NotStarted);
    EXPECT_EQ(marker.runs.load(), 1);

    ASSERT_TRUE(marker.start()); // a joined thread may start again
    EXPECT_EQ(marker.join(), 0);
    EXPECT_EQ(marker.runs.load(), 2);
}

TEST(ThreadTest, DestroyingRunningThreadCancelsAndWaits)
{
    std::atomic<bool> started { false };
    {
        Blocker blocker(&started);
        ASSERT_TRUE(blocker.start());
        while (!started)
            sched_yield();
    }
    // Reaching here means the destructor cancelled and reclaimed the body.
    SUCCEED();
}

} // namespace
