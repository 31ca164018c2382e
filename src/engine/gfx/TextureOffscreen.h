#pragma once

#include <cstdint>

#include "engine/gfx/GfxDisposable.h"
#include "platform/image/ImageBuffer.h"

namespace f {

// A render-to-texture target that can drop and rebuild its GPU objects with
// the graphics context. Flags: bit 0 depth buffer, bit 1 linear
// minification, bit 2 GPU objects released, bit 3 rendered into since they
// were made, bit 4 nearest magnification (a target drawn back pixel for
// pixel: the same picture as linear, for a quarter of the software
// renderer's sampling).
class TextureOffscreen : public GfxCacheDisposableItem {
public:
    enum Flags : uint8_t { kDepth = 1, kLinear = 2, kReleased = 4, kRendered = 8, kExactMag = 16 };
    struct Size {
        int32_t w = 0, h = 0;
    };

    virtual void init(int32_t width, int32_t height, uint8_t flags) = 0;
    virtual void destroy() = 0;
    virtual void beginRender(Size size, const float clearColour[4]) = 0;
    virtual void endRender() = 0;
    virtual void bindFramebuffer() = 0;
    virtual void bindAsTexture(uint32_t unit) = 0;
    // The target's pixels as RGBA, rows bottom-up as GL stores them; empty
    // when there is nothing to read.
    virtual ImageBuffer readPixels() { return ImageBuffer{}; }

    float width = 0;
    float height = 0;
    int32_t lastUse = 0;
    uint8_t flags = 0;
};

// How many targets are being rendered into now (0: draws reach the screen).
int32_t& offscreenRenderDepth();

}  // namespace f
