/*
 * Drives one frame at a time and turns platform touches into touch table calls. A layout stores
 * the drawable's pixel size, which later frames pass to the surface. Each frame ticks the clock,
 * binds the surface, initialises the application once, updates it, draws, then presents, with
 * passes marked around update, drawing and swap. A recorded application error replaces update and
 * render with the fatal error screen, but the frame is still presented and counted.
 */
#include "platform/shell/GLView.h"

#include "foundation/system/AppError.h"
#include "platform/device/DeviceProfile.h"
#include "platform/shell/AppDelegate.h"
#include "platform/shell/AppInterface.h"
#include "platform/shell/FramePasses.h"
#include "platform/shell/RenderSurface.h"
#include "platform/shell/RootViewController.h"
#include "platform/shell/ShellHooks.h"

namespace f {

GLView::GLView(RenderSurface& surface, TouchTable& touches) : m_surface(surface), m_touches(touches) {}

void GLView::layoutSubviews() {
    ViewMetrics metrics;
    m_surface.layout(metrics.pixelWidth, metrics.pixelHeight, metrics.pointWidth, metrics.pointHeight);
    m_pixelWidth = metrics.pixelWidth;
    m_pixelHeight = metrics.pixelHeight;
    shellHooks().updateScreenMetrics(metrics);
}

void GLView::startAnimation() {
    if (m_animating)
        return;
    m_frameRate = DeviceProfile::frameRate();
    m_animating = true;
}

void GLView::stopAnimation() {
    // Waits for the surface on the change from running to stopped; a second stop returns here
    // without another wait.
    if (!m_animating)
        return;
    m_animating = false;
    m_surface.finish();
}

void GLView::drawView(double now, double later) {
    AppInterface* app = AppDelegate::getApp();
    FramePasses::beginFrame();
    // Set before init and update run, so both see this frame's time step.
    frameDeltaTime = m_clock.tick(now, later);
    m_surface.beginFrame(m_pixelWidth, m_pixelHeight);
    if (!m_initialised) {
        if (app)
            app->init();
        m_initialised = true;
    }
    // Read once, after init, so errors recorded during init already show in the first frame. The
    // local copy keeps update and drawing on the same branch even if the list changes in between,
    // and the lock is not held while drawing.
    bool fatal;
    {
        AppError& errors = AppError::instance();
        errors.lock();
        fatal = !errors.getErrors().empty();
        errors.unlock();
    }
    ShellHooks& hooks = shellHooks();
    if (!fatal && app) {
        FramePassScope pass(FramePass::Update);
        app->update();
    }
    {
        // The application's drawing is its interface unless it names its
        // own passes (a 3-D world's) inside.
        FramePassScope pass(FramePass::Ui);
        if (fatal) {
            hooks.drawFatalErrorScreen();
        } else {
            if (app)
                app->render();
            hooks.drawMessageLog();
        }
        m_surface.drawOverlay(m_pixelWidth, m_pixelHeight);
    }
    if (app)
        app->frameDrawn();
    {
        FramePassScope pass(FramePass::Swap);
        m_surface.present();
    }
    FramePasses::endFrame();
    ++m_frames;
}

bool GLView::touchesBlocked() const {
    return RootViewController::edgeGestureActive() || shellHooks().isKeyboardShown();
}

void GLView::touchesBegan(uint64_t key, int x, int y, float pressure) {
    // Without force touch the platform's value is replaced by 1, so the table holds a constant
    // pressure.
    if (!RootViewController::forceTouchAvailable())
        pressure = 1.0f;
    m_touches.began(key, x, y, pressure, touchesBlocked());
}

void GLView::touchesMoved(uint64_t key, int x, int y, float pressure) {
    if (!RootViewController::forceTouchAvailable())
        pressure = 1.0f;
    m_touches.moved(key, x, y, pressure, shellHooks().uiScale(), touchesBlocked());
}

void GLView::touchesEnded(uint64_t key) { m_touches.ended(key); }

void GLView::touchesCancelAll() { m_touches.endAll(); }

}  // namespace f
