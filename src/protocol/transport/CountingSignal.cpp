/*
 * Counts posts under a mutex and lets each wait consume one, so a post made before the wait still
 * counts.
 */
#include "protocol/transport/CountingSignal.h"

CountingSignal::CountingSignal()
    : m_counter(0)
{
}

void CountingSignal::post()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counter;
    }
    m_condition.notify_one();
}

void CountingSignal::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return m_counter > 0; });
    --m_counter;
}
