#pragma once

#include <functional>

#include "foundation/system/Thread.h"

// A thread whose body is a bound function; joined by its destructor.
class BoundThread : public f::Thread {
public:
    explicit BoundThread(std::function<void()> body);
    ~BoundThread() override;

    void run() override;

private:
    std::function<void()> m_body;
};
