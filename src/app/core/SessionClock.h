#pragma once

#include <cstdint>

namespace kv {

// The time steps of the server update, seconds since the last one: the
// connection's (its keep-alives and time-outs) and the battle turn's.
struct SessionStep {
    float connection = 0.0f;
    float turn = 0.0f;
};
void resetSessionClock();
SessionStep takeSessionStep();
// Tests drive the clock; null restores the monotonic clock.
void setSessionClockSource(double (*now)());
// The connection's clock now (seconds): what a wait for a server's answer is
// measured on.
double sessionClockNow();
// Unpaced runs step their battles by game time while the connection stays
// on the clock above (a server answers in real time); null: the same clock.
void setTurnClockSource(double (*now)());

}  // namespace kv
