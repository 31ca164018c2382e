/*
 * Turns clock readings into a bounded frame step, remembering only the previous reading.
 */
#include "platform/shell/FrameClock.h"

#include "platform/shell/AppInterface.h"

namespace f {

float frameDeltaTime = FrameClock::kMinStep;

float FrameClock::tick(double now, double later) {
    if (!m_started) {
        m_previous = now - double(kMinStep);
        m_started = true;
    }
    float dt = float(now - m_previous);
    m_previous = later;
    if (dt > kMaxStep)
        dt = kMaxStep;
    // Written as a negation so that a NaN step also becomes kMinStep.
    if (!(dt >= kMinStep))  // also a clock that went back
        dt = kMinStep;
    return dt;
}

}  // namespace f
