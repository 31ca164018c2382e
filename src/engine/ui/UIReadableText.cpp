#include "engine/ui/UIReadableText.h"

#include <cmath>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/GfxState.h"

namespace f {
namespace Ui {

namespace {

float g_readablePixels = 0.0f;
float g_smallestDrawn = 0.0f;

float readableUiScale() { return g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f; }

}  // namespace

void setReadableTextPixels(float pixels) { g_readablePixels = std::isfinite(pixels) && pixels > 0.0f ? pixels : 0.0f; }

float readableTextPixels() { return g_readablePixels; }

void makeReadable(BitmapFont& font, float& sx, float& sy)
{
    if (g_readablePixels <= 0.0f || !(sy > 0.0f)) {
        return;
    }
    const float digit = font.digitHeight();
    if (!(digit > 0.0f)) {
        return;
    }
    // Pixels to UI units.
    const float floor = g_readablePixels * readableUiScale();
    const float height = sy * digit;
    if (height < floor) {
        const float k = floor / height;
        sx *= k;
        sy *= k;
    }
}

void noteTextDrawn(BitmapFont& font, float sy, float frameScale)
{
    const float pixels = sy * font.digitHeight() * std::fabs(frameScale) / readableUiScale();
    if (pixels > 0.0f && std::isfinite(pixels) && (g_smallestDrawn <= 0.0f || pixels < g_smallestDrawn)) {
        g_smallestDrawn = pixels;
    }
}

float takeSmallestTextPixels()
{
    const float smallest = g_smallestDrawn;
    g_smallestDrawn = 0.0f;
    return smallest;
}

}  // namespace Ui
}  // namespace f
