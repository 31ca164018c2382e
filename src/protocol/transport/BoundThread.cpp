/*
 * Runs a stored function on a thread; joining in this destructor keeps m_body alive until run()
 * has returned.
 */
#include "protocol/transport/BoundThread.h"

#include <utility>

BoundThread::BoundThread(std::function<void()> body)
    : m_body(std::move(body))
{
}

BoundThread::~BoundThread()
{
    join();
}

void BoundThread::run()
{
    m_body();
}
