/*
 * Loads EGL and OpenGL ES at run time, builds one offscreen context on Mesa's software renderer
 * and reads its pixels back as images. The first use runs the whole set-up in a fixed order:
 * environment variables, libraries, function pointers, display, config, surface, context, then a
 * state reset. The function pointers sit in one process-wide table, while the display, surface and
 * context handles belong to the single instance. GL functions are looked up by name at each use,
 * so nothing here links against a GL library. The reset and the pixel reads do nothing useful
 * until a context exists, and they check for that first.
 */
#include "support/gfx/HeadlessGl.h"

// With prototypes off, the headers give only types, constants and function pointer types, so a
// direct call to an EGL function fails to compile instead of adding a link dependency.
#define EGL_EGL_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLES_PROTOTYPES 0
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kvtest {

namespace {

// The GL libraries stay loaded to the end of the process: unloading Mesa's
// modules would turn their live allocations into leaks for LeakSanitizer.
constexpr int kKeepLoaded = RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE;

// Filled step by step during set-up; an entry stays null when set-up stopped before reaching it,
// which is why the lookup by name tests the library handle and getProcAddress before using them.
struct HeadlessEgl {
    void* egl = nullptr;
    void* gles = nullptr;
    PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLGETCONFIGSPROC getConfigs = nullptr;
    PFNEGLGETCONFIGATTRIBPROC getConfigAttrib = nullptr;
    PFNEGLCREATEPBUFFERSURFACEPROC createPbufferSurface = nullptr;
    PFNEGLBINDAPIPROC bindApi = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
    PFNEGLGETERRORPROC getError = nullptr;
};

HeadlessEgl& headlessEgl() {
    static HeadlessEgl egl;
    return egl;
}

// Keeps Mesa's own EGL library and its software driver loaded too: they
// come in through dlopen inside libEGL, beside the library it was found in.
void keepMesaModulesLoaded() {
    // The handle is deliberately never closed. A null result just ends the extra loading, and
    // set-up carries on.
    void* mesa = dlopen("libEGL_mesa.so.0", kKeepLoaded);
    dlopen("libglapi.so.0", kKeepLoaded);
    if (!mesa) return;
    link_map* map = nullptr;
    if (dlinfo(mesa, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return;
    std::string dir = map->l_name;
    // Cuts the file name off the loaded path: "/usr/lib/libEGL_mesa.so.0" becomes "/usr/lib", and
    // the first driver tried is then "/usr/lib/dri/swrast_dri.so".
    dir = dir.substr(0, dir.rfind('/'));
    for (const char* driver : {"/dri/swrast_dri.so", "/dri/kms_swrast_dri.so"}) {
        // The result is ignored because either driver file may be absent, depending on how Mesa is
        // installed.
        dlopen((dir + driver).c_str(), kKeepLoaded);
    }
}

// Gives null for a missing symbol; create() tests all the pointers together after the last lookup.
template <typename T>
T eglSymbol(const char* name) {
    return reinterpret_cast<T>(dlsym(headlessEgl().egl, name));
}

}  // namespace

// The static initialiser runs once, so a failed set-up is not tried again: later calls return the
// same object with ok() false and the same error.
HeadlessGl& HeadlessGl::instance() {
    static HeadlessGl* context = new HeadlessGl();  // never destroyed: the context outlives every test
    return *context;
}

HeadlessGl::HeadlessGl() { ok_ = create(); }

// Each failing step stores its message in error_ and returns false. The handles are stored only
// once the context exists, so an earlier failure leaves context_ null and the other methods return
// early on it.
bool HeadlessGl::create() {
    // One rendering thread per process: the test shards run side by side.
    setenv("LP_NUM_THREADS", "1", 0);
    // These variables must be set before EGL starts, since it reads them while loading and
    // initialising. The last argument 0 keeps a value the caller's environment already has.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // Mesa's software rasteriser even where a GPU is present: goldens are
    // made with it.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Set only when the file can be read, because the variable replaces the normal vendor search
    // and a missing file would leave EGL with no vendor.
    if (access("/usr/share/glvnd/egl_vendor.d/50_mesa.json", R_OK) == 0)
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/usr/share/glvnd/egl_vendor.d/50_mesa.json", 0);

    HeadlessEgl& egl = headlessEgl();
    egl.egl = dlopen("libEGL.so.1", kKeepLoaded);
    egl.gles = dlopen("libGLESv2.so.2", kKeepLoaded);
    if (!egl.egl || !egl.gles) {
        error_ = "cannot load libEGL.so.1 / libGLESv2.so.2 (install libegl1, libgles2, libegl-mesa0, libgl1-mesa-dri)";
        return false;
    }
    keepMesaModulesLoaded();

    egl.getProcAddress = eglSymbol<PFNEGLGETPROCADDRESSPROC>("eglGetProcAddress");
    egl.initialize = eglSymbol<PFNEGLINITIALIZEPROC>("eglInitialize");
    egl.getConfigs = eglSymbol<PFNEGLGETCONFIGSPROC>("eglGetConfigs");
    egl.getConfigAttrib = eglSymbol<PFNEGLGETCONFIGATTRIBPROC>("eglGetConfigAttrib");
    egl.createPbufferSurface = eglSymbol<PFNEGLCREATEPBUFFERSURFACEPROC>("eglCreatePbufferSurface");
    egl.bindApi = eglSymbol<PFNEGLBINDAPIPROC>("eglBindAPI");
    egl.createContext = eglSymbol<PFNEGLCREATECONTEXTPROC>("eglCreateContext");
    egl.makeCurrent = eglSymbol<PFNEGLMAKECURRENTPROC>("eglMakeCurrent");
    egl.getError = eglSymbol<PFNEGLGETERRORPROC>("eglGetError");
    if (!egl.getProcAddress || !egl.initialize || !egl.getConfigs || !egl.getConfigAttrib ||
        !egl.createPbufferSurface || !egl.bindApi || !egl.createContext || !egl.makeCurrent || !egl.getError) {
        error_ = "libEGL lacks a core EGL function";
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(egl.getProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error_ = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // The display is tested as well as the entry point, since eglGetProcAddress may return a
    // pointer even for a function the implementation does not support.
    if (display == EGL_NO_DISPLAY || !egl.initialize(display, &major, &minor)) {
        error_ = "no surfaceless EGL display (Mesa's EGL missing?)";
        return false;
    }

    // An RGBA8 pbuffer config for ES 2, with depth and stencil when offered.
    EGLint count = 0;
    // The first call, with no array, only asks for the number of configs; the second fills the
    // array. With none, the loop is skipped and the "no RGBA8" error follows.
    egl.getConfigs(display, nullptr, 0, &count);
    std::vector<EGLConfig> configs(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0) egl.getConfigs(display, configs.data(), count, &count);
    EGLConfig chosen = nullptr;
    int bestScore = -1;
    for (EGLConfig config : configs) {
        // A failed query leaves 0, which reads as a missing feature in the tests below.
        auto attrib = [&](EGLint name) {
            EGLint value = 0;
            egl.getConfigAttrib(display, config, name, &value);
            return value;
        };
        if (!(attrib(EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT) || !(attrib(EGL_RENDERABLE_TYPE) & EGL_OPENGL_ES2_BIT))
            continue;
        if (attrib(EGL_RED_SIZE) != 8 || attrib(EGL_GREEN_SIZE) != 8 || attrib(EGL_BLUE_SIZE) != 8 ||
            attrib(EGL_ALPHA_SIZE) != 8)
            continue;
        // Depth outweighs stencil: both give 3, depth alone 2, stencil alone 1 and neither 0,
        // which still beats the starting -1. On a tie the first config listed stays.
        int score = (attrib(EGL_DEPTH_SIZE) >= 16 ? 2 : 0) + (attrib(EGL_STENCIL_SIZE) >= 8 ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            chosen = config;
        }
    }
    if (!chosen) {
        error_ = "no RGBA8 pbuffer config for OpenGL ES 2";
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLSurface surface = egl.createPbufferSurface(display, chosen, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        error_ = "cannot create the pbuffer surface";
        return false;
    }
    // eglCreateContext makes a context for the API bound on the calling thread, so this comes
    // first.
    egl.bindApi(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = egl.createContext(display, chosen, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        error_ = "cannot create an OpenGL ES 2 context";
        return false;
    }
    // Stored before the next step because makeCurrent() works from these members.
    display_ = display;
    surface_ = surface;
    context_ = context;
    if (!makeCurrent()) {
        error_ = "cannot make the context current";
        return false;
    }
    if (!proc("glClear") || !proc("glReadPixels")) {
        error_ = "the context has no GL entry points";
        return false;
    }
    resetState();
    return true;
}

void* HeadlessGl::proc(const char* name, void*) {
    HeadlessEgl& egl = headlessEgl();
    if (!egl.egl || !name) return nullptr;
    // Core functions from libGLESv2; the extensions only through EGL.
    if (void* symbol = dlsym(egl.gles, name)) return symbol;
    return egl.getProcAddress ? reinterpret_cast<void*>(egl.getProcAddress(name)) : nullptr;
}

bool HeadlessGl::makeCurrent() {
    if (!context_) return false;
    return headlessEgl().makeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

// The context and its GL objects survive this; makeCurrent() attaches them again.
void HeadlessGl::releaseCurrent() {
    if (context_) headlessEgl().makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

namespace {
template <typename F>
F glEntry(const char* name) {
    return reinterpret_cast<F>(HeadlessGl::proc(name));
}
}  // namespace

void HeadlessGl::resetState() {
    if (!context_) return;
    makeCurrent();
    auto bindFramebuffer = glEntry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    auto bindBuffer = glEntry<PFNGLBINDBUFFERPROC>("glBindBuffer");
    auto bindTexture = glEntry<PFNGLBINDTEXTUREPROC>("glBindTexture");
    auto activeTexture = glEntry<PFNGLACTIVETEXTUREPROC>("glActiveTexture");
    auto useProgram = glEntry<PFNGLUSEPROGRAMPROC>("glUseProgram");
    auto disable = glEntry<PFNGLDISABLEPROC>("glDisable");
    auto disableArray = glEntry<PFNGLDISABLEVERTEXATTRIBARRAYPROC>("glDisableVertexAttribArray");
    auto bindVertexArray = glEntry<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
    // Must come before the element buffer and attribute array calls: those settings belong to the
    // bound vertex array, so otherwise they would change a test's object and not the default one.
    // The function is an extension, hence the null test.
    if (bindVertexArray) bindVertexArray(0);
    bindFramebuffer(GL_FRAMEBUFFER, 0);
    glEntry<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")(GL_RENDERBUFFER, 0);
    bindBuffer(GL_ARRAY_BUFFER, 0);
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    useProgram(0);
    // Counts down so that unit 0 is the active one at the end, as in a new context.
    for (int unit = 7; unit >= 0; --unit) {
        activeTexture(GL_TEXTURE0 + unit);
        bindTexture(GL_TEXTURE_2D, 0);
    }
    for (GLuint index = 0; index < 8; ++index) disableArray(index);
    // Dithering is the exception among these: a new context has it on, and here it is turned off
    // as well.
    for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_DITHER,
                       GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE})
        disable(cap);
    glEntry<PFNGLBLENDEQUATIONPROC>("glBlendEquation")(GL_FUNC_ADD);
    glEntry<PFNGLBLENDFUNCPROC>("glBlendFunc")(GL_ONE, GL_ZERO);
    glEntry<PFNGLCULLFACEPROC>("glCullFace")(GL_BACK);
    glEntry<PFNGLDEPTHFUNCPROC>("glDepthFunc")(GL_LESS);
    glEntry<PFNGLDEPTHMASKPROC>("glDepthMask")(GL_TRUE);
    // The write masks have to be open, and the scissor test off, before the clear below, because
    // glClear obeys both.
    glEntry<PFNGLCOLORMASKPROC>("glColorMask")(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEntry<PFNGLCLEARCOLORPROC>("glClearColor")(0, 0, 0, 0);
    glEntry<PFNGLCLEARDEPTHFPROC>("glClearDepthf")(1);
    glEntry<PFNGLLINEWIDTHPROC>("glLineWidth")(1);
    glEntry<PFNGLPIXELSTOREIPROC>("glPixelStorei")(GL_PACK_ALIGNMENT, 4);
    glEntry<PFNGLPIXELSTOREIPROC>("glPixelStorei")(GL_UNPACK_ALIGNMENT, 4);
    glEntry<PFNGLSCISSORPROC>("glScissor")(0, 0, kWidth, kHeight);
    glEntry<PFNGLVIEWPORTPROC>("glViewport")(0, 0, kWidth, kHeight);
    glEntry<PFNGLCLEARPROC>("glClear")(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Drop errors left by the previous test.
    auto getError = glEntry<PFNGLGETERRORPROC>("glGetError");
    // Each call returns and clears one recorded error. The limit of 16 keeps the loop from running
    // forever if an error keeps coming back.
    for (int i = 0; i < 16 && getError() != GL_NO_ERROR; ++i) {
    }
}

// Reads whatever framebuffer is bound on the calling thread and does not make the context current
// itself. Without a context, with a size of zero or less, or when allocation fails, the result is
// a default image.
f::ImageBuffer HeadlessGl::readPixels(int width, int height) const {
    f::ImageBuffer image;
    image.width = width;
    image.height = height;
    image.format = 0;
    if (!context_ || width <= 0 || height <= 0 || !image.allocate()) return f::ImageBuffer{};
    // Packs rows without padding, so the buffer holds exactly width * 4 bytes a row; the value
    // resetState() sets is put back after the read.
    glEntry<PFNGLPIXELSTOREIPROC>("glPixelStorei")(GL_PACK_ALIGNMENT, 1);
    glEntry<PFNGLREADPIXELSPROC>("glReadPixels")(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glEntry<PFNGLPIXELSTOREIPROC>("glPixelStorei")(GL_PACK_ALIGNMENT, 4);
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in: at height 180, row 0 trades with 179 and the last swap is 89
    // with 90. With an odd height the middle row stays in place.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = image.pixels.data() + row * static_cast<size_t>(y);
        uint8_t* bottom = image.pixels.data() + row * static_cast<size_t>(height - 1 - y);
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return image;
}

f::ImageBuffer HeadlessGl::readScreen() const {
    if (!context_) return f::ImageBuffer{};
    GLint bound = 0;
    // The binding is remembered and put back, so a test drawing into its own framebuffer can read
    // the screen midway and go on drawing there.
    glEntry<PFNGLGETINTEGERVPROC>("glGetIntegerv")(GL_FRAMEBUFFER_BINDING, &bound);
    auto bindFramebuffer = glEntry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    bindFramebuffer(GL_FRAMEBUFFER, 0);
    f::ImageBuffer image = readPixels(kWidth, kHeight);
    bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return image;
}

}  // namespace kvtest
