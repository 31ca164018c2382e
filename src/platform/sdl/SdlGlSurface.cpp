#include "platform/sdl/SdlGlSurface.h"

#include "platform/device/DeviceProfile.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace f {

namespace {

// The default framebuffer's attachments for the discard extension.
constexpr unsigned kDepthAttachmentExt = 0x1801;
constexpr unsigned kStencilAttachmentExt = 0x1802;

int g_requestedSamples = 4;
bool g_multisampleInSoftware = false;
int g_offeredDepthBits = -1;
// The depth the frames want; a display without it gets 16 bits, then none.
constexpr int kDepthBits = 24;

// GL_OES_depth24's renderbuffer format.
constexpr unsigned kDepthComponent24Oes = 0x81A6;

static_assert(SdlGlSurface::Centred == int(SDL_WINDOWPOS_CENTERED), "the centred place is SDL's");

void setSurfaceAttributes(bool multisample, int depthBits) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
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
    // The renderer draws in software.
    bool software = false;
    int samples = 0;
    int depthBits = 0;
    void (*discard)(unsigned, int, const unsigned*) = nullptr;
};

// One per kind: windowed or headless, with or without multisampling asked.
KeptGlWindow g_keptGlWindows[4];

KeptGlWindow& keptGlWindowFor(bool headless, bool multisample) {
    return g_keptGlWindows[(headless ? 2 : 0) + (multisample ? 1 : 0)];
}

bool contains(const char* text, const char* part) { return text != nullptr && std::strstr(text, part) != nullptr; }

}  // namespace

void SdlGlSurface::setRequestedSamples(int samples) { g_requestedSamples = samples > 1 ? samples : 4; }

void SdlGlSurface::setMultisampleInSoftware(bool on) { g_multisampleInSoftware = on; }

void SdlGlSurface::setOfferedDepthBits(int bits) { g_offeredDepthBits = bits; }

bool SdlGlSurface::isSoftwareRenderer(const char* renderer) {
    // Mesa's llvmpipe and softpipe, its old swrast, Google's SwiftShader.
    return contains(renderer, "llvmpipe") || contains(renderer, "softpipe") ||
           contains(renderer, "Software Rasterizer") || contains(renderer, "SwiftShader");
}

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

bool SdlGlSurface::open(const char* title, int x, int y, int width, int height, unsigned flags, bool multisample,
                        int depthBits, std::string& error) {
    if (g_offeredDepthBits >= 0 && depthBits > g_offeredDepthBits) {
        error = "no config with " + std::to_string(depthBits) + " depth bits";
        return false;
    }
    setSurfaceAttributes(multisample, depthBits);
    m_window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (m_window)
        m_context = SDL_GL_CreateContext(m_window);
    if (m_context)
        return true;
    error = SDL_GetError();
    close();
    return false;
}

void SdlGlSurface::close() {
    if (m_context) {
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
}

SdlGlSurface* SdlGlSurface::create(const char* title, int width, int height, bool headless, bool swapInterval,
                                   std::string& error, int x, int y) {
    KeptGlWindow& kept = keptGlWindowFor(headless, DeviceProfile::multisampling);
    SdlGlSurface* surface = new SdlGlSurface();
    surface->m_headless = headless;
    surface->m_requestedMultisample = DeviceProfile::multisampling;
    // A kept multisampled window serves only a request it satisfies; on a
    // software renderer the profile's request is answered without.
    const bool leftOut = kept.software && !g_multisampleInSoftware;
    const bool keptFits =
        !DeviceProfile::multisampling || (leftOut ? kept.samples <= 1 : kept.samples >= g_requestedSamples);
    if (kept.window && keptFits) {
        surface->m_window = kept.window;
        surface->m_context = kept.context;
        surface->m_samples = kept.samples;
        surface->m_discard = kept.discard;
        surface->m_software = kept.software;
        surface->m_windowDepthBits = kept.depthBits;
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
    const bool asked = DeviceProfile::multisampling;
    if (asked && !g_multisampleInSoftware) {
        // Which renderer it is shows only in a context: a plain one first,
        // kept where the renderer draws in software, hidden until then.
        std::string probeError;
        if (surface->open(title, x, y, width, height, flags | SDL_WINDOW_HIDDEN, false, kDepthBits, probeError)) {
            SDL_GL_MakeCurrent(surface->m_window, surface->m_context);
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            if (isSoftwareRenderer(renderer)) {
                surface->m_software = true;
                DeviceProfile::multisampling = false;
                std::printf("display: %s draws in software: no multisampling (--multisampling on asks for it)\n",
                            renderer);
                std::fflush(stdout);
                SDL_ShowWindow(surface->m_window);
            } else {
                surface->close();
            }
        }
    }
    // Then the nearest the display gives: the context asked for, without
    // multisampling, with 16 depth bits, with none.
    struct Rung {
        bool multisample;
        int depthBits;
    };
    const Rung rungs[] = {{true, kDepthBits}, {false, kDepthBits}, {false, 16}, {false, 0}};
    for (const Rung& rung : rungs) {
        if (surface->m_context || (rung.multisample && !DeviceProfile::multisampling))
            continue;
        if (surface->open(title, x, y, width, height, flags, rung.multisample, rung.depthBits, error))
            break;
        if (rung.multisample) {
            // The driver refused the 4-sample framebuffer: run without it.
            DeviceProfile::multisampling = false;
            std::fprintf(stderr, "Failed to make complete framebuffer object %x\n", GL_FRAMEBUFFER_UNSUPPORTED);
        }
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
    surface->m_software = isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    surface->m_windowDepthBits = depth;
    if (depth < kDepthBits) {
        if (depth > 0)
            std::printf("display: no %d-bit depth buffer: drawing with %d bits\n", kDepthBits, int(depth));
        else
            std::printf("display: no depth buffer: frames are drawn into a target with one of its own and copied "
                        "to the window\n");
        std::fflush(stdout);
    }
    if (SDL_GL_SetSwapInterval(swapInterval ? 1 : 0) != 0 && swapInterval)
        std::fprintf(stderr, "No swap interval (%s): frames are paced by the clock only\n", SDL_GetError());
    if (SDL_GL_ExtensionSupported("GL_EXT_discard_framebuffer"))
        surface->m_discard = reinterpret_cast<DiscardFunction>(SDL_GL_GetProcAddress("glDiscardFramebufferEXT"));
    glFrontFace(GL_CCW);
    return surface;
}

int SdlGlSurface::depthBits() const {
    if (m_windowDepthBits > 0)
        return m_windowDepthBits;
    return m_frame.framebuffer != 0 ? m_frame.depthBits : 0;
}

bool SdlGlSurface::prepareFrameTarget(int width, int height) {
    if (m_frame.framebuffer != 0 && m_frame.width == width && m_frame.height == height)
        return true;
    releaseFrameTarget();
    if (width <= 0 || height <= 0)
        return false;
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &m_frame.colour);
    glBindTexture(GL_TEXTURE_2D, m_frame.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    const bool deep = SDL_GL_ExtensionSupported("GL_OES_depth24");
    glGenRenderbuffers(1, &m_frame.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_frame.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, deep ? kDepthComponent24Oes : GL_DEPTH_COMPONENT16, width, height);
    glGenFramebuffers(1, &m_frame.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frame.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_frame.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_frame.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::printf("display: the frame target is incomplete: drawing without depth\n");
        std::fflush(stdout);
        releaseFrameTarget();
        return false;
    }
    m_frame.width = width;
    m_frame.height = height;
    m_frame.depthBits = deep ? 24 : 16;
    return true;
}

void SdlGlSurface::releaseFrameTarget() {
    if (m_frame.framebuffer != 0 || m_frame.colour != 0 || m_frame.depth != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_frame.framebuffer);
        glDeleteRenderbuffers(1, &m_frame.depth);
        glDeleteTextures(1, &m_frame.colour);
    }
    m_frame = FrameTarget();
    SdlOverlay::setFrameFramebuffer(0);
}

SdlGlSurface::~SdlGlSurface() {
    if (!m_window)
        return;
    SDL_GL_MakeCurrent(m_window, m_context);
    m_barView.release();
    m_alertView.release();
    m_copier.release();
    releaseFrameTarget();
    // A window left without multisampling because the renderer draws in
    // software answers the next such request the same way.
    const bool asAsked =
        m_requestedMultisample == (m_samples > 1) || (m_software && !g_multisampleInSoftware && m_samples <= 1);
    if (!m_headless || !asAsked) {
        // A desktop window goes with its shell: the video subsystem then
        // shuts down whole (its session-bus connection included). A window
        // whose multisampling was refused is not what the next shell asking
        // for it should get.
        close();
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
    kept.software = m_software;
    kept.samples = m_samples;
    kept.depthBits = m_windowDepthBits;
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
    // Without depth bits in the window the frame goes to the stand-in
    // target (remade at a new size); failing that, to the window as it is.
    if (m_windowDepthBits == 0 && prepareFrameTarget(pixelWidth, pixelHeight))
        SdlOverlay::setFrameFramebuffer(m_frame.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frame.framebuffer);
    glViewport(0, 0, pixelWidth, pixelHeight);
}

void SdlGlSurface::drawOverlay(int pixelWidth, int pixelHeight) {
    // The keyboard's send bar sits on the frame; an alert covers both.
    m_barView.draw(pixelWidth, pixelHeight);
    m_alertView.draw(pixelWidth, pixelHeight);
}

void SdlGlSurface::present() {
    if (m_frame.framebuffer != 0 && m_copier.begin(m_frame.width, m_frame.height)) {
        m_copier.copyToWindow(m_frame.colour);
        m_copier.end();
    }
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
