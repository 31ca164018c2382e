#pragma once

namespace f {

// What the view asks of the graphics back end: the drawable's size, binding
// it for a frame and presenting it. The SDL back end implements it over a GL
// context; the null back end records the calls so the frame loop runs in
// tests without a window.
class RenderSurface {
public:
    virtual ~RenderSurface() = default;

    // (Re)allocates the drawable storage; reports the size in pixels and in
    // points.
    virtual void layout(int& pixelWidth, int& pixelHeight, float& pointWidth, float& pointHeight) = 0;
    // Makes the context current, binds the drawable and sets the viewport.
    virtual void beginFrame(int pixelWidth, int pixelHeight) = 0;
    // Draws what the platform itself shows over the frame (an alert).
    virtual void drawOverlay(int pixelWidth, int pixelHeight)
    {
        (void)pixelWidth;
        (void)pixelHeight;
    }
    // Resolves, discards what is not shown and presents.
    virtual void present() = 0;
    // Waits for all pending rendering (the loop stops).
    virtual void finish() = 0;
};

}  // namespace f
