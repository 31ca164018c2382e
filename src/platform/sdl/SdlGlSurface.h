#pragma once

#include "platform/sdl/SdlAlertView.h"
#include "platform/sdl/text/SdlAccessoryBarView.h"
#include "platform/shell/RenderSurface.h"

#include <string>

struct SDL_Window;

namespace f {

// The window's default framebuffer as the view's drawable: an OpenGL ES 2.0
// context over EGL, multisampled (4 samples) when the device profile asks and
// the driver grants it. Before presenting only what is not shown is
// discarded (depth and stencil), never the colour about to be shown.
class SdlGlSurface : public RenderSurface {
public:
    // Creates the window and its context; null with the error on failure. A
    // refused multisampled window or context is retried without
    // multisampling, which turns the profile's flag off.
    // SDL's value for a window centred on its display.
    static constexpr int Centred = 0x2FFF0000;
    // x, y: the window's place on the desktop.
    static SdlGlSurface* create(const char* title, int width, int height, bool headless, bool swapInterval,
                                std::string& error, int x = Centred, int y = Centred);
    // A headless window is hidden and kept with its context for the next
    // headless shell of the process that asks for the same multisampling; a
    // desktop window is destroyed.
    ~SdlGlSurface() override;

    // Samples asked for when multisampling (4; tests ask for impossible
    // counts to see the fallback).
    static void setRequestedSamples(int samples);

    // Destroys the kept windows and contexts.
    static void releaseKeptWindow();
    static bool hasKeptWindow();

    void layout(int& pixelWidth, int& pixelHeight, float& pointWidth, float& pointHeight) override;
    void beginFrame(int pixelWidth, int pixelHeight) override;
    void drawOverlay(int pixelWidth, int pixelHeight) override;
    void present() override;
    void finish() override;

    SDL_Window* window() const { return m_window; }
    SdlAlertView& alertView() { return m_alertView; }
    bool multisampled() const { return m_samples > 1; }
    int samples() const { return m_samples; }
    bool canDiscard() const { return m_discard != nullptr; }

private:
    SdlGlSurface() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_samples = 0;
    bool m_headless = false;
    bool m_requestedMultisample = false;
    using DiscardFunction = void (*)(unsigned target, int count, const unsigned* attachments);
    DiscardFunction m_discard = nullptr;
    SdlAccessoryBarView m_barView;
    SdlAlertView m_alertView;
};

}  // namespace f
