#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONObject;

// A countdown in logic ticks (20 per second) with an optional end time in
// server seconds. Tick counts saturate at the int32 range instead of wrapping,
// so a huge time never turns into a finished (or negative) timer.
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
    // Jumps ahead by seconds (or to the server time when both end time and
    // timestamp are known); true when finished afterwards.
    bool fastForward(int32_t seconds, int32_t timestamp);
    // Remaining ticks from the end time, capped by the total.
    void adjustToTimestamp(int32_t timestamp);

    int32_t getRemainingTicks() const { return m_remainingTicks; }
    int32_t getTotalTicks() const { return m_totalTicks; }
    int32_t getEndTimestamp() const { return m_endTimestamp; }

    // Remaining, total, end time as VInts.
    void encode(ChecksumEncoder& encoder) const;
    // False on a read error; the timer then stays as it was.
    bool decode(ByteStream& stream);
    // New object (caller owns): empty for an idle timer, else "ticks",
    // "remaining", "timestamp".
    LogicJSONObject* saveToJSON() const;
    // Resets, then reads the keys that are present; null leaves it reset.
    void loadFromJSON(const LogicJSONObject* object);

    // seconds x 20, saturated to the int32 range.
    static int32_t secondsToTicks(int32_t seconds);

private:
    static int32_t ticksToSeconds(int32_t ticks);

    int32_t m_remainingTicks;
    int32_t m_totalTicks;
    int32_t m_endTimestamp;
};
