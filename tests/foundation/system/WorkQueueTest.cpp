/*
 * Exercises a work queue's runners without starting their threads. A runner is fetched by index,
 * given a callback and a job, and then run directly, so the outcome can be checked as soon as the
 * call returns. Other tests cover a fresh queue and repeated construction and destruction.
 */
#include "foundation/system/WorkQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the arguments of each execute call in order, so both the number of calls and their values
// can be checked.
struct RecordingCallback : f::WorkQueue::Callback {
    struct Call {
        int kind, first, second;
    };
    std::vector<Call> calls;
    void execute(int kind, int first, int second) override { calls.push_back({ kind, first, second }); }
};

TEST(WorkQueueTest, NewQueueHasFourIdleRunners)
{
    f::WorkQueue queue;
    EXPECT_EQ(queue.getPending(), 0);
    for (int i = 0; i < f::WorkQueue::RunnerCount; ++i) {
        f::WorkQueue::Runner* runner = queue.getRunner(i);
        ASSERT_NE(runner, nullptr);
        EXPECT_EQ(runner->getCallback(), nullptr);
        EXPECT_FALSE(runner->isBusy());
        EXPECT_EQ(runner->getThread().getState(), f::Thread::NotStarted);
    }
    // Valid indexes are 0 to 3; either side gives null.
    EXPECT_EQ(queue.getRunner(-1), nullptr);
    EXPECT_EQ(queue.getRunner(4), nullptr);
}

TEST(WorkQueueTest, IdleQueuesBuildAndDestroyCleanly)
{
    for (int i = 0; i < 3; ++i) {
        auto* queue = new f::WorkQueue();
        delete queue;
    }
    SUCCEED();
}

TEST(WorkQueueTest, RunnerExecutesHeldJobThenFreesSlot)
{
    f::WorkQueue queue;
    RecordingCallback callback;
    f::WorkQueue::Runner* runner = queue.getRunner(2);
    runner->setCallback(&callback);
    runner->setJob(3, -7, 123456);
    EXPECT_TRUE(runner->isBusy());

    // Runs on the test's own thread, so no join is needed before reading calls.
    runner->run();
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0].kind, 3);
    EXPECT_EQ(callback.calls[0].first, -7);
    EXPECT_EQ(callback.calls[0].second, 123456);
    EXPECT_FALSE(runner->isBusy());
    EXPECT_EQ(runner->getThread().getState(), f::Thread::NotStarted);
}

TEST(WorkQueueTest, RunnerWithoutCallbackDropsJob)
{
    f::WorkQueue queue;
    f::WorkQueue::Runner* runner = queue.getRunner(0);
    // With no callback set, run() must still free the slot.
    runner->setJob(1, 2, 3);
    runner->run();
    EXPECT_FALSE(runner->isBusy());
}

} // namespace
