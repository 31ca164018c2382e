#pragma once

namespace f {

// Anything with a body that can be run.
class Runnable {
public:
    Runnable() = default;
    virtual ~Runnable();

    Runnable(const Runnable&) = delete;
    Runnable& operator=(const Runnable&) = delete;

    virtual void run() = 0;
};

} // namespace f
