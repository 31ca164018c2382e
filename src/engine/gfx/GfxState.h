#pragma once

#include <cstdint>

namespace f {

// The render-state object: blend, culling, depth, scissor, viewport, clear
// and line width. One exists while graphics are set up (g_gfxState).
class GfxStateImpl {
public:
    virtual ~GfxStateImpl() = default;
    // 0 off; 1 alpha; 2 additive; 3 premultiplied; 4 multiply; 5 reverse
    // subtract. Others are stored and change nothing else.
    virtual void setBlendMode(int32_t mode) = 0;
    // 0 off; 1 back faces; 2 front faces.
    virtual void setCullMode(int32_t mode) = 0;
    // 0 off; 1 less-or-equal; 2 greater-or-equal; 3 less; writes as given.
    virtual void setDepthTest(int32_t mode, bool write) = 0;
    virtual void setDepthWrite(bool on) = 0;
    // UI units, origin top left.
    virtual bool setScissor(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // Pixels, GL origin bottom left.
    virtual void setScissorPixels(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void disableScissor() = 0;
    // Pixels, origin top left.
    virtual void setViewport(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void resetViewport() = 0;
    virtual void setClearColor(const float rgba[4]) = 0;
    virtual void clear() = 0;
    virtual void clearDepth() = 0;
    virtual void setLineWidth(float width) = 0;
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
    };
    virtual Rect getScissorRect() const = 0;
};

// The screen and default camera record every drawing part reads. The UI
// size is the logical size and uiScale the UI units per pixel
// (pixel = UI unit / uiScale).
struct ScreenMetrics {
    float pixelWidthF = 0;
    float pixelHeightF = 0;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    float uiWidth = 0;
    float uiHeight = 0;
    float uiScale = 1.0f;
    float fovDegrees = 0;
    float aspect = 0;
    float nearDistance = 0;
    float farDistance = 0;
    float minusTanHalfFov = 0;
    float clearColor[4] = {1, 1, 1, 1};
    float viewWidthPoints = 0;
    float viewHeightPoints = 0;
};

extern ScreenMetrics g_screenMetrics;
extern GfxStateImpl* g_gfxState;

// Sets the pixel and UI sizes together (UI size = pixel size x uiScale).
void setScreenSize(int32_t pixelWidth, int32_t pixelHeight, float uiScale);

// Creates the render-state object through the current platform, gives it
// the screen metrics' clear colour and stores it in g_gfxState.
GfxStateImpl* createGfxState(uint8_t clearFlags);
// Deletes it (resetting the texture-binding cache and the blend mode).
void destroyGfxState();

}  // namespace f
