#pragma once

#include "foundation/system/Runnable.h"
#include "foundation/system/Thread.h"

namespace f {

// A fixed pool of four worker slots that hand jobs to a callback object.
class WorkQueue {
public:
    static constexpr int RunnerCount = 4;

    // Consumer of jobs: three integers, the job's kind and two arguments.
    class Callback {
    public:
        Callback() = default;
        virtual ~Callback();

        Callback(const Callback&) = delete;
        Callback& operator=(const Callback&) = delete;

        virtual void execute(int kind, int first, int second) = 0;
    };

    class Runner : public Runnable {
    public:
        Runner();
        ~Runner() override;

        // Executes the held job on the callback, then frees the slot.
        void run() override;

        void setCallback(Callback* callback) { m_callback = callback; }
        Callback* getCallback() const { return m_callback; }
        // Hands the runner a job; it is busy until run() has executed it.
        void setJob(int kind, int first, int second);
        bool isBusy() const { return m_busy != 0; }
        Thread& getThread() { return m_thread; }

    private:
        Thread m_thread;
        Callback* m_callback; // not owned
        int m_kind;
        int m_first;
        int m_second;
        int m_busy;
    };

    WorkQueue();
    virtual ~WorkQueue();

    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Null outside 0..RunnerCount-1.
    Runner* getRunner(int index);
    int getPending() const { return m_pending; }

private:
    struct Job {
        int kind;
        int first;
        int second;
    };

    Runner m_runners[RunnerCount];
    int m_pending;
    Job* m_jobs; // owned
};

} // namespace f
