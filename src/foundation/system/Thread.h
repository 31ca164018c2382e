#pragma once

#include <pthread.h>

namespace f {

// Holder of one operating-system thread whose body is run().
//
// A derived class that starts its thread must join() it in its own
// destructor: by the time ~Thread runs, the derived part is gone.
class Thread {
public:
    enum State { NotStarted = 0, Running = 1 };

    Thread();
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread body; the base one does nothing.
    virtual void run();

    // Starts run() on a new thread. False when already started or when the
    // system refuses to create a thread.
    bool start();
    // Waits for a started thread to finish; the object may then start again.
    // Returns 0, or the system's error.
    int join();

    int getState() const { return m_state; }

private:
    static void* entry(void* self);

    int m_state;
    pthread_t m_handle;
};

} // namespace f
