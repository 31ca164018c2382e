#pragma once

#include "platform/shell/FrameClock.h"
#include "platform/shell/TouchTable.h"

namespace f {

class RenderSurface;

// The one rendering view: runs the frame step while the display link is on,
// lays the drawable out and feeds platform touches into the touch table.
class GLView {
public:
    GLView(RenderSurface& surface, TouchTable& touches);

    // Drawable size, then the screen metrics of the layers above.
    void layoutSubviews();

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_animating; }
    // Frames a second while animating: 30 on tier 0, else 60.
    int frameRate() const { return m_frameRate; }

    // One frame at clock reading now (seconds); later is a fresh reading
    // taken after it (the same for a stepped clock).
    void drawView(double now, double later);
    void drawView(double now) { drawView(now, now); }

    bool isInitialised() const { return m_initialised; }
    int getWidth() const { return m_pixelWidth; }
    int getHeight() const { return m_pixelHeight; }
    long frameCount() const { return m_frames; }

    // Touches in pixels; key tells platform touches apart. The flags of the
    // edge gesture and the keyboard decide whether they are taken.
    void touchesBegan(uint64_t key, int x, int y, float pressure);
    void touchesMoved(uint64_t key, int x, int y, float pressure);
    void touchesEnded(uint64_t key);
    // The window lost focus: every touch still down ends.
    void touchesCancelAll();

    TouchTable& touches() { return m_touches; }

private:
    RenderSurface& m_surface;
    TouchTable& m_touches;
    FrameClock m_clock;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    int m_frameRate = 60;
    long m_frames = 0;
    bool m_animating = false;
    bool m_initialised = false;

    bool touchesBlocked() const;
};

}  // namespace f
