#pragma once

#include <cstdint>

// Where the tutorial reports its steps (the analytics client sits far above
// the rules). The null form drops every report.
class LogicTutorialAnalytics {
public:
    virtual ~LogicTutorialAnalytics() = default;

    virtual void stepStarted(int32_t step) = 0;
    virtual void stepEnded(int32_t step, bool success, int32_t seconds) = 0;
};
