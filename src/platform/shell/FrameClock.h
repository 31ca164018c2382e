#pragma once

namespace f {

// The frame time of the display link: the first tick counts 1/60 s, every
// later one the time since the previous tick, limited to at most 0.05 s and
// then to at least 1/60 s, so a stall never jumps the game ahead and a fast
// display never runs it slower than one step per frame.
class FrameClock {
public:
    static constexpr float kMinStep = 0.016666668f;
    static constexpr float kMaxStep = 0.05f;

    // now: the tick's reading of the clock, later: a fresh reading taken after
    // it (becomes the previous tick time). Returns dt.
    float tick(double now, double later);
    float tick(double now) { return tick(now, now); }

    bool started() const { return m_started; }
    void restart() { m_started = false; }

private:
    double m_previous = 0.0;
    bool m_started = false;
};

}  // namespace f
