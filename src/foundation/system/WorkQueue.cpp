#include "foundation/system/WorkQueue.h"

namespace f {

WorkQueue::Callback::~Callback() = default;

WorkQueue::Runner::Runner()
    : m_callback(nullptr)
    , m_kind(0)
    , m_first(0)
    , m_second(0)
    , m_busy(0)
{
}

WorkQueue::Runner::~Runner() = default;

void WorkQueue::Runner::setJob(int kind, int first, int second)
{
    m_kind = kind;
    m_first = first;
    m_second = second;
    m_busy = 1;
}

void WorkQueue::Runner::run()
{
    // A runner without a consumer just drops the job.
    if (m_callback)
        m_callback->execute(m_kind, m_first, m_second);
    m_busy = 0;
}

WorkQueue::WorkQueue()
    : m_pending(0)
    , m_jobs(nullptr)
{
}

// The runners are destroyed after this body, last one first.
WorkQueue::~WorkQueue()
{
    delete[] m_jobs;
    m_jobs = nullptr;
}

WorkQueue::Runner* WorkQueue::getRunner(int index)
{
    if (index < 0 || index >= RunnerCount)
        return nullptr;
    return &m_runners[index];
}

} // namespace f
