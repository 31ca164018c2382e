/*
 * Passes owned message pointers between threads through a ring whose indices and count change only
 * under one mutex. A successful push gives the message to the queue, and pop gives it to the
 * caller. Taking messages out signals m_room, which is what pushWhenRoom sleeps on.
 */
#include "protocol/transport/MessageRingQueue.h"

#include "protocol/transport/RawMessage.h"

MessageRingQueue::MessageRingQueue(int32_t capacity)
    : m_entries(static_cast<size_t>(capacity > 0 ? capacity : 1), nullptr)
    , m_capacity(capacity > 0 ? capacity : 1)
    , m_count(0)
    , m_readIndex(0)
    , m_writeIndex(0)
{
}

MessageRingQueue::~MessageRingQueue()
{
    clear();
}

void MessageRingQueue::pushLocked(RawMessage* message)
{
    m_entries[static_cast<size_t>(m_writeIndex)] = message;
    // The index wraps at the capacity: with 4 slots, writing slot 3 moves it back to 0. Callers
    // must have checked for room, or the oldest entry would be overwritten.
    m_writeIndex = (m_writeIndex + 1) % m_capacity;
    ++m_count;
}

bool MessageRingQueue::push(RawMessage* message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count == m_capacity)
        return false;
    pushLocked(message);
    return true;
}

bool MessageRingQueue::pushWhenRoom(RawMessage* message, const std::function<bool()>& giveUp)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_room.wait(lock, [&] { return m_count < m_capacity || giveUp(); });
    // The wait may end with room and giveUp both true, and then giving up wins. giveUp runs with
    // the mutex held, so it must not call back into this queue.
    if (giveUp())
        return false;
    pushLocked(message);
    return true;
}

RawMessage* MessageRingQueue::pop()
{
    RawMessage* message = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count == 0)
            return nullptr;
        message = m_entries[static_cast<size_t>(m_readIndex)];
        m_entries[static_cast<size_t>(m_readIndex)] = nullptr;
        m_readIndex = (m_readIndex + 1) % m_capacity;
        --m_count;
    }
    m_room.notify_all();
    return message;
}

void MessageRingQueue::clear()
{
    std::vector<RawMessage*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (m_count > 0) {
            dropped.push_back(m_entries[static_cast<size_t>(m_readIndex)]);
            m_entries[static_cast<size_t>(m_readIndex)] = nullptr;
            m_readIndex = (m_readIndex + 1) % m_capacity;
            --m_count;
        }
    }
    // The messages are deleted after the lock is released, so other threads do not wait for their
    // destructors.
    for (RawMessage* message : dropped)
        delete message;
    m_room.notify_all();
}

void MessageRingQueue::wakeWaiters()
{
    // Taking the mutex orders this after any waiter's last look at giveUp.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_room.notify_all();
}

int32_t MessageRingQueue::getCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}
