#include "engine/ui/UIReadableText.h"

#include <cmath>
#include <cstdint>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/GfxState.h"

namespace f {
namespace Ui {

namespace {

float g_readablePixels = 0.0f;
// The drawable the floor was set for: another one has none until set again.
int32_t g_readableFor[2] = {0, 0};
float g_smallestDrawn = 0.0f;

float readableUiScale() { return g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f; }

}  // namespace

void setReadableTextPixels(float pixels)
{
    g_readablePixels = std::isfinite(pixels) && pixels > 0.0f ? pixels : 0.0f;
    g_readableFor[0] = g_screenMetrics.pixelWidth;
    g_readableFor[1] = g_screenMetrics.pixelHeight;
}

float readableTextPixels()
{
    const bool same = g_readableFor[0] == g_screenMetrics.pixelWidth && g_readableFor[1] == g_screenMetrics.pixelHeight;
    return same ? g_readablePixels : 0.0f;
}

void makeReadable(BitmapFont& font, float& sx, float& sy)
{
    const float readable = readableTextPixels();
    if (readable <= 0.0f || !(sy > 0.0f)) {
        return;
    }
    const float digit = font.digitHeight();
    if (!(digit > 0.0f)) {
        return;
    }
    // Pixels to UI units.
    const float floor = readable * readableUiScale();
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
