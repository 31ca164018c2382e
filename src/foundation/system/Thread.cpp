#include "foundation/system/Thread.h"

namespace f {

Thread::Thread()
    : m_state(NotStarted)
    , m_handle()
{
}

Thread::~Thread()
{
    if (m_state != Running)
        return;
    // Wait for the cancelled body to stop rather than detaching it: a detached
    // thread could still be running on this object after it is freed.
    pthread_cancel(m_handle);
    pthread_join(m_handle, nullptr);
    m_state = NotStarted;
}

void Thread::run()
{
}

void* Thread::entry(void* self)
{
    static_cast<Thread*>(self)->run();
    return nullptr;
}

bool Thread::start()
{
    if (m_state == Running)
        return false;
    if (pthread_create(&m_handle, nullptr, &Thread::entry, this) != 0)
        return false;
    m_state = Running;
    return true;
}

int Thread::join()
{
    if (m_state != Running)
        return 0;
    int result = pthread_join(m_handle, nullptr);
    if (result == 0) {
        m_state = NotStarted;
        m_handle = pthread_t();
    }
    return result;
}

} // namespace f
