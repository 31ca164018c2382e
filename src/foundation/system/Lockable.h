#pragma once

#include <pthread.h>

namespace f {

// Holder of one plain (non-recursive) mutex. Classes with shared state
// derive from it; every user locks, works and unlocks within one call.
class Lockable {
public:
    Lockable();
    virtual ~Lockable();

    Lockable(const Lockable&) = delete;
    Lockable& operator=(const Lockable&) = delete;

    // Blocks until the mutex is held.
    bool lock();
    // Returns the operating system's result (0 on success).
    int unlock();

private:
    pthread_mutex_t m_mutex;
};

} // namespace f
