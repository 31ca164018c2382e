/*
 * Owns the one current graphics platform and the process-wide words around it: screen metrics, the
 * render state object, the texture binding record, the blend mode and the list of disposable
 * objects. GfxPlatform::create must run before createGfxState, which asks the current platform for
 * the state object. destroyCurrent ends graphics, after which GL objects still held elsewhere are
 * forgotten without GL calls.
 */
#include "engine/gfx/GfxPlatform.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/gfx/GfxDisposable.h"
#include "engine/gfx/GfxPlatformDummy.h"
#include "engine/gfx/GfxPlatformGLES.h"
#include "engine/gfx/GfxReport.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/TextureOffscreen.h"
#include "foundation/system/AppError.h"

namespace f {

ScreenMetrics g_screenMetrics;
GfxStateImpl* g_gfxState = nullptr;

namespace {
GfxPlatform* g_platform = nullptr;
int32_t g_platformType = kGfxDummy;
bool g_graphicsAlive = false;
int32_t g_boundTextures[4] = {-1, -1, -1, -1};
int32_t g_blendMode = 0;
std::vector<GfxCacheDisposableItem*> g_disposables;
std::set<std::string> g_reportedGfxFaults;
}  // namespace

void reportGfxOnce(const char* key, const char* text) {
    // insert().second is false for a key already in the set, so a fault met in every frame gives
    // one message until resetGfxReports.
    if (!g_reportedGfxFaults.insert(key).second) return;
    AppError::instance().addMessage(AppError::KindError, text);
}

void resetGfxReports() { g_reportedGfxFaults.clear(); }

int32_t* textureBindingCache() { return g_boundTextures; }

// -1 matches no GL name, so the next bind on units 0 to 3 reaches GL.
void resetTextureBindingCache() { std::fill(std::begin(g_boundTextures), std::end(g_boundTextures), -1); }

int32_t& currentBlendMode() { return g_blendMode; }

void registerDisposable(GfxCacheDisposableItem* item) { g_disposables.push_back(item); }

void unregisterDisposable(GfxCacheDisposableItem* item) {
    auto it = std::find(g_disposables.begin(), g_disposables.end(), item);
    if (it != g_disposables.end()) g_disposables.erase(it);
}

const std::vector<GfxCacheDisposableItem*>& disposableItems() { return g_disposables; }

// Forgets the pointers without deleting the objects; the list does not own them.
void clearDisposables() { g_disposables.clear(); }

// Type 1 whose init() fails runs on past the branches to OpenGL ES, and the type word becomes 0.
// Type 7, for example, gives the dummy with type word 7.
GfxPlatform* GfxPlatform::create(int32_t type) {
    // A second call replaces the platform: the old one is no one's.
    delete g_platform;
    g_platform = nullptr;
    g_graphicsAlive = true;
    if (type == kGfxMetal) {
        g_platformType = kGfxMetal;
        GfxPlatform* native = new GfxPlatform_Metal();
        // Made current before init() runs, so it has to be taken back when init() fails.
        g_platform = native;
        if (native->init()) return native;
        delete native;
        g_platform = nullptr;
    } else if (type != kGfxOpenGLES) {
        g_platformType = type;
        g_platform = new GfxPlatform_Dummy();
        return g_platform;
    }
    g_platformType = kGfxOpenGLES;
    g_platform = new GfxPlatform_GLES();
    return g_platform;
}

GfxPlatform* GfxPlatform::current() { return g_platform; }

int32_t GfxPlatform::typeWord() { return g_platformType; }

bool GfxPlatform::graphicsAlive() { return g_graphicsAlive; }

void GfxPlatform::destroyCurrent() {
    delete g_platform;
    g_platform = nullptr;
    // From here on, releasing a texture or mesh clears its names but makes no GL call.
    g_graphicsAlive = false;
    g_platformType = kGfxDummy;
    resetTextureBindingCache();
    g_blendMode = 0;
}

int32_t& offscreenRenderDepth() {
    static int32_t depth = 0;
    return depth;
}

// uiScale is UI units per pixel: 1136 x 640 pixels at 0.5 give 568 x 320 units and an aspect of
// 1.775. A height of 0 gives an aspect of 0 instead of a division by zero.
void setScreenSize(int32_t pixelWidth, int32_t pixelHeight, float uiScale) {
    ScreenMetrics& m = g_screenMetrics;
    m.pixelWidth = pixelWidth;
    m.pixelHeight = pixelHeight;
    m.pixelWidthF = static_cast<float>(pixelWidth);
    m.pixelHeightF = static_cast<float>(pixelHeight);
    m.uiScale = uiScale;
    m.uiWidth = m.pixelWidthF * uiScale;
    m.uiHeight = m.pixelHeightF * uiScale;
    m.aspect = pixelHeight != 0 ? m.pixelWidthF / m.pixelHeightF : 0.0f;
}

GfxStateImpl* createGfxState(uint8_t clearFlags) {
    GfxPlatform* platform = GfxPlatform::current();
    if (!platform) return nullptr;
    // The old state goes first, because its destructor may reset the shared binding record and
    // blend mode, which must not happen under the new state.
    delete g_gfxState;
    g_gfxState = platform->createGfxState(clearFlags);
    if (g_gfxState) g_gfxState->setClearColor(g_screenMetrics.clearColor);
    return g_gfxState;
}

void destroyGfxState() {
    delete g_gfxState;
    g_gfxState = nullptr;
}

}  // namespace f
