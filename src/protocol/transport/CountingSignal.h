#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// A counting semaphore: every post lets exactly one wait through.
class CountingSignal {
public:
    CountingSignal();

    CountingSignal(const CountingSignal&) = delete;
    CountingSignal& operator=(const CountingSignal&) = delete;

    void post();
    void wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int32_t m_counter;
};
