#pragma once

#include "platform/shell/AppDelegate.h"
#include "platform/shell/GLView.h"
#include "platform/shell/RenderSurface.h"
#include "platform/shell/RootViewController.h"

namespace f {

// A drawable without GL: a fixed size, and counts of the calls.
class NullRenderSurface : public RenderSurface {
public:
    int width = 1334;
    int height = 750;
    float pointWidth = 1334;
    float pointHeight = 750;
    int layouts = 0;
    int begins = 0;
    int presents = 0;
    int finishes = 0;

    void layout(int& pixelWidth, int& pixelHeight, float& points, float& pointsHigh) override;
    void beginFrame(int pixelWidth, int pixelHeight) override;
    void present() override;
    void finish() override;
};

// The shell without SDL: the same view, controller and delegate over a null
// drawable, driven by hand. step() runs one frame when the display link is
// on, on a clock that advances exactly 1/60 s per step.
class NullShell {
public:
    explicit NullShell(TouchTable& touches = TouchTable::instance());

    void launch(const AppDelegate::LaunchOptions& options = AppDelegate::LaunchOptions());
    // Advances the clock one step and runs a frame when animating; false
    // after termination.
    bool step();
    // Runs a frame at the given clock reading (seconds) when animating.
    void frameAt(double seconds);
    double clock() const { return m_clock; }

    NullRenderSurface surface;
    GLView view;
    RootViewController controller;
    AppDelegate delegate;

private:
    double m_clock = 0.0;
    long m_steps = 0;
};

}  // namespace f
