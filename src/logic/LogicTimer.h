#pragma once

#include <cstdint>

// A countdown in logic ticks (20 per second) with an optional end time in
// server seconds.
class LogicTimer {
public:
    static constexpr int32_t TICKS_PER_SECOND = 20;

    LogicTimer();

    void reset();
    // Remaining and total become seconds x 20; the end time is set only when
    // none is known yet.
    void start(int32_t seconds, int32_t timestamp);
    // One tick off; true only on the tick that reaches 0.
    bool tick();
    bool isFinished() const { return m_remainingTicks < 1; }
    // Seconds rounded up, 0 when no tick remains.
    int32_t getRemainingSeconds() const;
    int32_t getTotalSeconds() const;

    int32_t getRemainingTicks() const { return m_remainingTicks; }
    int32_t getTotalTicks() const { return m_totalTicks; }
    int32_t getEndTimestamp() const { return m_endTimestamp; }

private:
    static int32_t ticksToSeconds(int32_t ticks);

    int32_t m_remainingTicks;
    int32_t m_totalTicks;
    int32_t m_endTimestamp;
};
