#pragma once

#include "platform/sdl/SdlAlertView.h"
#include "platform/sdl/SdlOverlay.h"
#include "platform/sdl/text/SdlAccessoryBarView.h"
#include "platform/shell/RenderSurface.h"

#include <string>

struct SDL_Window;

namespace f {

// The window's default framebuffer as the view's drawable: an OpenGL ES 2.0
// context (GLX in an X11 window, EGL otherwise) with a 24-bit depth buffer, multisampled (4 samples) when
// the device profile asks, the renderer is a GPU and the driver grants it.
// Before presenting only what is not shown is discarded (depth and stencil),
// never the colour about to be shown.
//
// A display that cannot give that context gets the nearest it can: without
// multisampling, then with 16 depth bits, then with none. Each step down is
// said in one line; without depth bits the frames are drawn into a target of
// the window's size with a depth buffer of its own and copied onto the
// window at the swap, so the world still hides what is behind.
class SdlGlSurface : public RenderSurface {
public:
    // Creates the window and its context; null with the error on failure.
    // Where multisampling was asked but not granted (or the renderer draws
    // in software) the profile's flag goes off.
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
    // Multisampling on a software renderer too (asked for by name, as with
    // --multisampling on); by default a renderer that draws in software gets
    // none: on the CPU it costs half of every frame and of start-up.
    static void setMultisampleInSoftware(bool on);
    // Tests stand in for a display that offers at most this many depth bits
    // (-1: whatever the display has).
    static void setOfferedDepthBits(int bits);
    // Whether GL_RENDERER names a renderer that draws on the CPU.
    static bool isSoftwareRenderer(const char* renderer);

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
    // The depth bits frames are drawn with (the stand-in target's where the
    // window has none).
    int depthBits() const;
    bool softwareRenderer() const { return m_software; }
    // The framebuffer frames go to: 0, the window's, or the stand-in target.
    unsigned frameFramebuffer() const { return m_frame.framebuffer; }

private:
    SdlGlSurface() = default;
    bool open(const char* title, int x, int y, int width, int height, unsigned flags, bool multisample,
              int depthBits, std::string& error);
    void close();
    // The stand-in target at the drawable's size (made or remade).
    bool prepareFrameTarget(int width, int height);
    void releaseFrameTarget();

    struct FrameTarget {
        unsigned framebuffer = 0;
        unsigned colour = 0;
        unsigned depth = 0;
        int width = 0;
        int height = 0;
        int depthBits = 0;
    };
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_samples = 0;
    // The window's own; 0: frames go through m_frame.
    int m_windowDepthBits = 0;
    bool m_software = false;
    FrameTarget m_frame;
    bool m_headless = false;
    bool m_requestedMultisample = false;
    using DiscardFunction = void (*)(unsigned target, int count, const unsigned* attachments);
    DiscardFunction m_discard = nullptr;
    SdlAccessoryBarView m_barView;
    SdlAlertView m_alertView;
    SdlOverlay m_copier;
};

}  // namespace f
