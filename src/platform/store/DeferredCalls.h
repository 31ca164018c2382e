#pragma once

#include <functional>

namespace f {

// Calls that stand-ins of phone services deliver later on the main thread,
// as the phone's services call back from its run loop: never inside the call
// that caused them. The shell's frame pump runs them once per event poll.
class DeferredCalls {
public:
    // Safe from any thread.
    static void post(std::function<void()> call);
    // Runs the calls posted before this run began, in order; calls they post
    // wait for the next run. Returns how many ran.
    static int run();
    static int pending();
    // Drops every waiting call (tests).
    static void clear();
};

}  // namespace f
