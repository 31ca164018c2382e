#include "platform/sdl/SdlGlSurface.h"

#include "platform/device/DeviceProfile.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdio>

namespace f {

namespace {

// The default framebuffer's attachments for the discard extension.
constexpr unsigned kDepthAttachmentExt = 0x1801;
constexpr unsigned kStencilAttachmentExt = 0x1802;

int g_requestedSamples = 4;

static_assert(SdlGlSurface::Centred == int(SDL_WINDOWPOS_CENTERED), "the centred place is SDL's");

void setSurfaceAttributes(bool multisample) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? g_requestedSamples : 0);
}

// A headless window and its context outlive the shell that made them: the
// next headless shell of the process takes them over instead of making new
// ones. Mesa's software
// driver loses a megabyte each time a multisampled context is destroyed, and
// the leak checks of the tests stay on; a process has one shell anyway.
struct KeptGlWindow {
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool headless = false;
    bool requestedMultisample = false;
    bool grantedMultisample = false;
    int samples = 0;
    void (*discard)(unsigned, int, const unsigned*) = nullptr;
};

// One per kind: windowed or headless, with or without multisampling asked.
KeptGlWindow g_keptGlWindows[4];

KeptGlWindow& keptGlWindowFor(bool headless, bool multisample) {
    return g_keptGlWindows[(headless ? 2 : 0) + (multisample ? 1 : 0)];
}

}  // namespace

void SdlGlSurface::setRequestedSamples(int samples) { g_requestedSamples = samples > 1 ? samples : 4; }

void SdlGlSurface::releaseKeptWindow() {
    for (KeptGlWindow& kept : g_keptGlWindows) {
        if (kept.context)
            SDL_GL_DeleteContext(kept.context);
        if (kept.window)
            SDL_DestroyWindow(kept.window);
        kept = KeptGlWindow();
    }
}

bool SdlGlSurface::hasKeptWindow() {
    for (const KeptGlWindow& kept : g_keptGlWindows) {
        if (kept.window)
            return true;
    }
    return false;
}

SdlGlSurface* SdlGlSurface::create(const char* title, int width, int height, bool headless, bool swapInterval,
                                   std::string& error, int x, int y) {
    KeptGlWindow& kept = keptGlWindowFor(headless, DeviceProfile::multisampling);
    SdlGlSurface* surface = new SdlGlSurface();
    surface->m_headless = headless;
    surface->m_requestedMultisample = DeviceProfile::multisampling;
    // A kept multisampled window serves only a request it satisfies.
    const bool keptFits = !DeviceProfile::multisampling || kept.samples >= g_requestedSamples;
    if (kept.window && keptFits) {
        surface->m_window = kept.window;
        surface->m_context = kept.context;
        surface->m_samples = kept.samples;
        surface->m_discard = kept.discard;
        if (!kept.grantedMultisample)
            DeviceProfile::multisampling = false;
        kept = KeptGlWindow();
        SDL_SetWindowSize(surface->m_window, width, height);
        SDL_ShowWindow(surface->m_window);
        SDL_GL_MakeCurrent(surface->m_window, surface->m_context);
        SDL_GL_SetSwapInterval(swapInterval ? 1 : 0);
        // What the window said while it waited belongs to the previous shell.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        glFrontFace(GL_CCW);
        return surface;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!headless)
        flags |= SDL_WINDOW_RESIZABLE;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool multisample = DeviceProfile::multisampling;
        setSurfaceAttributes(multisample);
        surface->m_window =
            SDL_CreateWindow(title, x, y, width, height, flags);
        if (surface->m_window)
            surface->m_context = SDL_GL_CreateContext(surface->m_window);
        if (surface->m_context)
            break;
        error = SDL_GetError();
        if (surface->m_window) {
            SDL_DestroyWindow(surface->m_window);
            surface->m_window = nullptr;
        }
        if (!multisample)
            break;
        // The driver refused the 4-sample framebuffer: run without it.
        DeviceProfile::multisampling = false;
        std::fprintf(stderr, "Failed to make complete framebuffer object %x\n", GL_FRAMEBUFFER_UNSUPPORTED);
    }
    if (!surface->m_context) {
        error = "cannot make an OpenGL ES 2.0 window: " + error;
        delete surface;
        return nullptr;
    }
    SDL_GL_MakeCurrent(surface->m_window, surface->m_context);
    int buffers = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &surface->m_samples);
    if (buffers == 0)
        surface->m_samples = 0;
    if (DeviceProfile::multisampling && surface->m_samples < g_requestedSamples) {
        DeviceProfile::multisampling = false;
        std::fprintf(stderr, "Failed to make complete framebuffer object %x\n", GL_FRAMEBUFFER_UNSUPPORTED);
    }
    if (SDL_GL_SetSwapInterval(swapInterval ? 1 : 0) != 0 && swapInterval)
        std::fprintf(stderr, "No swap interval (%s): frames are paced by the clock only\n", SDL_GetError());
    if (SDL_GL_ExtensionSupported("GL_EXT_discard_framebuffer"))
        surface->m_discard = reinterpret_cast<DiscardFunction>(SDL_GL_GetProcAddress("glDiscardFramebufferEXT"));
    glFrontFace(GL_CCW);
    return surface;
}

SdlGlSurface::~SdlGlSurface() {
    if (!m_window)
        return;
    SDL_GL_MakeCurrent(m_window, m_context);
    m_barView.release();
    m_alertView.release();
    if (!m_headless || m_requestedMultisample != (m_samples > 1)) {
        // A desktop window goes with its shell: the video subsystem then
        // shuts down whole (its session-bus connection included). A window
        // whose multisampling was refused is not what the next shell asking
        // for it should get.
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
        SDL_DestroyWindow(m_window);
        return;
    }
    SDL_HideWindow(m_window);
    SDL_GL_MakeCurrent(m_window, nullptr);
    KeptGlWindow& kept = keptGlWindowFor(m_headless, m_requestedMultisample);
    if (kept.window) {
        SDL_GL_DeleteContext(kept.context);
        SDL_DestroyWindow(kept.window);
    }
    kept.window = m_window;
    kept.context = m_context;
    kept.headless = m_headless;
    kept.requestedMultisample = m_requestedMultisample;
    kept.grantedMultisample = m_samples > 1;
    kept.samples = m_samples;
    kept.discard = m_discard;
}

void SdlGlSurface::layout(int& pixelWidth, int& pixelHeight, float& pointWidth, float& pointHeight) {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    pointWidth = float(w);
    pointHeight = float(h);
    SDL_GL_GetDrawableSize(m_window, &pixelWidth, &pixelHeight);
    // The display's density, before the screen metrics read it.
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(m_window);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0)
        dpi = 0.0f;
    DeviceProfile::contentScale = DeviceProfile::contentScaleFor(pixelWidth, w, dpi);
}

void SdlGlSurface::beginFrame(int pixelWidth, int pixelHeight) {
    SDL_GL_MakeCurrent(m_window, m_context);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pixelWidth, pixelHeight);
}

void SdlGlSurface::drawOverlay(int pixelWidth, int pixelHeight) {
    // The keyboard's send bar sits on the frame; an alert covers both.
    m_barView.draw(pixelWidth, pixelHeight);
    m_alertView.draw(pixelWidth, pixelHeight);
}

void SdlGlSurface::present() {
    if (m_discard) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const unsigned attachments[] = {kDepthAttachmentExt, kStencilAttachmentExt};
        m_discard(GL_FRAMEBUFFER, 2, attachments);
    }
    SDL_GL_SwapWindow(m_window);
}

void SdlGlSurface::finish() {
    SDL_GL_MakeCurrent(m_window, m_context);
    glFinish();
}

}  // namespace f
