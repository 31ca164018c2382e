/*
 * Tests the bounded message queue and the counting signal, both alone and between two threads.
 * Messages are raw pointers whose ownership moves with success: a push that returns true hands the
 * message to the queue, pop() hands it back, and after a refused push the caller still has to
 * delete it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "protocol/transport/CountingSignal.h"
#include "protocol/transport/MessageRingQueue.h"
#include "protocol/transport/RawMessage.h"

namespace {

RawMessage* message(int32_t type)
{
    return new RawMessage(type, 0, nullptr, 0);
}

TEST(MessageRingQueueTest, KeepsOrderAcrossTheWrapAndRefusesWhenFull)
{
    MessageRingQueue queue(3);
    int32_t next = 0;
    int32_t expected = 0;
    for (int round = 0; round < 4; ++round) {
        while (queue.getCount() < 3)
            ASSERT_TRUE(queue.push(message(next++)));
        RawMessage* extra = message(-1);
        EXPECT_FALSE(queue.push(extra));
        delete extra;
        // Two of three leave in each round, so one stays behind and the start position shifts:
        // round two holds 2, 3, 4. After four rounds nine went in and eight came out.
        for (int k = 0; k < 2; ++k) {
            RawMessage* popped = queue.pop();
            ASSERT_NE(popped, nullptr);
            EXPECT_EQ(popped->getType(), expected++);
            delete popped;
        }
    }
    queue.clear(); // frees the rest (the leak check sees it)
    EXPECT_EQ(queue.getCount(), 0);
    EXPECT_EQ(queue.pop(), nullptr);
}

TEST(MessageRingQueueTest, FullQueueMakesThePusherWaitUntilRoomOrGiveUp)
{
    MessageRingQueue queue(1);
    ASSERT_TRUE(queue.push(message(1)));

    std::atomic<bool> pushed{false};
    std::thread pusher([&] {
        pushed = queue.pushWhenRoom(message(2), [] { return false; });
    });
    // Works whether or not the pusher is already waiting, since the queue holds message 1 until
    // this pop.
    RawMessage* first = queue.pop(); // makes room: the waiting push goes in
    pusher.join();
    EXPECT_TRUE(pushed);
    EXPECT_EQ(first->getType(), 1);
    delete first;

    std::atomic<bool> stop{false};
    bool result = true;
    RawMessage* refused = message(3);
    std::thread giver([&] { result = queue.pushWhenRoom(refused, [&] { return stop.load(); }); });
    // The flag has to be set before the wake-up, or a woken waiter could test it too early and
    // sleep again.
    stop = true;
    queue.wakeWaiters();
    giver.join();
    EXPECT_FALSE(result);
    delete refused;
    RawMessage* second = queue.pop();
    EXPECT_EQ(second->getType(), 2);
    delete second;
}

TEST(CountingSignalTest, EachPostLetsOneWaitThrough)
{
    CountingSignal signal;
    std::atomic<int> passed{0};
    std::thread waiter([&] {
        for (int k = 0; k < 3; ++k) {
            signal.wait();
            ++passed;
        }
    });
    // Posts may run ahead of the waits; they have to be counted, or the join below would hang.
    for (int k = 0; k < 3; ++k)
        signal.post();
    waiter.join();
    EXPECT_EQ(passed.load(), 3);
}

} // namespace
