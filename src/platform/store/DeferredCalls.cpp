/*
 * Holds posted calls in one process-wide queue until run executes them. The mutex covers only the
 * queue itself; calls execute outside it.
 */
#include "platform/store/DeferredCalls.h"

#include <deque>
#include <mutex>
#include <utility>

namespace f {

namespace {

struct DeferredCallQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
};

DeferredCallQueue& deferredCallQueue() {
    static DeferredCallQueue queue;
    return queue;
}

}  // namespace

void DeferredCalls::post(std::function<void()> call) {
    // An empty function would throw when run.
    if (!call)
        return;
    DeferredCallQueue& queue = deferredCallQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.calls.push_back(std::move(call));
}

int DeferredCalls::run() {
    std::deque<std::function<void()>> batch;
    {
        DeferredCallQueue& queue = deferredCallQueue();
        std::lock_guard<std::mutex> lock(queue.mutex);
        // Taking the whole batch out lets calls post more without deadlock, and leaves those for
        // the next run.
        batch.swap(queue.calls);
    }
    int ran = 0;
    for (auto& call : batch) {
        call();
        ++ran;
    }
    return ran;
}

int DeferredCalls::pending() {
    DeferredCallQueue& queue = deferredCallQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return int(queue.calls.size());
}

void DeferredCalls::clear() {
    // Declared before the lock, so it is destroyed after the unlock: whatever the calls captured
    // is released outside the mutex.
    std::deque<std::function<void()>> dropped;
    DeferredCallQueue& queue = deferredCallQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    dropped.swap(queue.calls);
}

}  // namespace f
