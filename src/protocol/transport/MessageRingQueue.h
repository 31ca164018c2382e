#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class RawMessage;

// Fixed-capacity ring of owned RawMessages, guarded by its own mutex. It never
// grows: the sending side refuses when full, the receiving side waits for room.
class MessageRingQueue {
public:
    explicit MessageRingQueue(int32_t capacity);
    ~MessageRingQueue(); // frees what is still queued

    MessageRingQueue(const MessageRingQueue&) = delete;
    MessageRingQueue& operator=(const MessageRingQueue&) = delete;

    // False when full (the caller keeps the message).
    bool push(RawMessage* message);
    // Waits while the queue is full and giveUp() is false; giveUp is checked
    // under the queue's mutex right before the push, so a clear() that runs
    // after giveUp became true can never be undone by a late push. False when
    // it gave up (the caller keeps the message).
    bool pushWhenRoom(RawMessage* message, const std::function<bool()>& giveUp);
    // The oldest message (the caller owns it), or null when empty.
    RawMessage* pop();
    // Frees every queued message.
    void clear();
    // Makes a waiting pushWhenRoom look at giveUp again.
    void wakeWaiters();

    int32_t getCount();
    int32_t getCapacity() const { return m_capacity; }

private:
    std::mutex m_mutex;
    std::condition_variable m_room;
    std::vector<RawMessage*> m_entries;
    int32_t m_capacity;
    int32_t m_count;
    int32_t m_readIndex;
    int32_t m_writeIndex;

    void pushLocked(RawMessage* message);
};
