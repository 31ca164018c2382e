/*
 * Ties one pthread mutex to the object's lifetime; it must be unlocked by the time the object is
 * destroyed.
 */
#include "foundation/system/Lockable.h"

namespace f {

Lockable::Lockable()
{
    pthread_mutex_init(&m_mutex, nullptr);
}

Lockable::~Lockable()
{
    pthread_mutex_destroy(&m_mutex);
}

bool Lockable::lock()
{
    pthread_mutex_lock(&m_mutex);
    return true;
}

int Lockable::unlock()
{
    return pthread_mutex_unlock(&m_mutex);
}

} // namespace f
