/*
 * Drives the view and delegate by hand on a clock the caller advances, with a surface that only
 * counts calls and reports fixed sizes.
 */
#include "platform/null/NullShell.h"

#include "platform/store/DeferredCalls.h"

namespace f {

void NullRenderSurface::layout(int& pixelWidth, int& pixelHeight, float& points, float& pointsHigh) {
    ++layouts;
    pixelWidth = width;
    pixelHeight = height;
    points = pointWidth;
    pointsHigh = pointHeight;
}

void NullRenderSurface::beginFrame(int, int) { ++begins; }

void NullRenderSurface::present() { ++presents; }

void NullRenderSurface::finish() { ++finishes; }

NullShell::NullShell(TouchTable& touches) : view(surface, touches), delegate(view, controller) {}

void NullShell::launch(const AppDelegate::LaunchOptions& options) { delegate.didFinishLaunching(options); }

bool NullShell::step() {
    if (delegate.isTerminated())
        return false;
    ++m_steps;
    // Multiplying instead of summing keeps the steps exact over long runs.
    m_clock = double(m_steps) / 60.0;
    // Runs even while the view is not animating, and before the frame, so the frame sees what the
    // calls changed.
    DeferredCalls::run();
    if (view.isAnimating())
        view.drawView(m_clock);
    return true;
}

void NullShell::frameAt(double seconds) {
    // The step count is untouched: after three steps and frameAt(10), the next step() sets the
    // clock to 4/60.
    m_clock = seconds;
    if (view.isAnimating())
        view.drawView(seconds);
}

}  // namespace f
