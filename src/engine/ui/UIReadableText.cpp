/*
 * Keeps a minimum height for text digits and a record of the smallest digits drawn. The floor is
 * stored with the drawable size it was set under, so makeReadable, which reads it through
 * readableTextPixels, changes nothing after a resize. The font observer and noteTextDrawn feed one
 * running minimum, which takeSmallestTextPixels returns and resets.
 */
#include "engine/ui/UIReadableText.h"

#include <cmath>
#include <cstdint>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDrawAudit.h"

namespace f {
namespace Ui {

namespace {

float g_readablePixels = 0.0f;
// The drawable the floor was set for: another one has none until set again.
int32_t g_readableFor[2] = {0, 0};
float g_smallestDrawn = 0.0f;

float readableUiScale() { return g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f; }

void noteDrawnPixels(float pixels)
{
    // Zero stands for nothing noted yet, so the first valid height is taken although it is not
    // below zero.
    if (pixels > 0.0f && std::isfinite(pixels) && (g_smallestDrawn <= 0.0f || pixels < g_smallestDrawn)) {
        g_smallestDrawn = pixels;
    }
}

void observeDrawnText(const BitmapFont::DrawnText& text)
{
    noteDrawnPixels(text.digitPixels);
    auditDrawnText(text);
}

// Every text a font draws on the screen is noted, whoever draws it.
const bool g_observing = (BitmapFont::setDrawnTextObserver(observeDrawnText), true);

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

void makeReadable(BitmapFont& font, float& sx, float& sy, float frameScale)
{
    const float readable = readableTextPixels();
    // The negated comparison also turns away a NaN scale.
    if (readable <= 0.0f || !(sy > 0.0f)) {
        return;
    }
    const float digit = font.digitHeight();
    if (!(digit > 0.0f)) {
        return;
    }
    // Pixels to UI units of the text's own frame.
    const float frame = std::isfinite(frameScale) && frameScale > 0.0f ? frameScale : 1.0f;
    // With 12 readable pixels, a UI scale of 2 and a frame scale of 0.5 the floor is 12 * 2 / 0.5
    // = 48 units, which noteTextDrawn converts back to 12 pixels.
    const float floor = readable * readableUiScale() / frame;
    const float height = sy * digit;
    if (height < floor) {
        const float k = floor / height;
        sx *= k;
        sy *= k;
    }
}

void noteTextDrawn(BitmapFont& font, float sy, float frameScale)
{
    (void)g_observing;
    noteDrawnPixels(sy * font.digitHeight() * std::fabs(frameScale) / readableUiScale());
}

float takeSmallestTextPixels()
{
    const float smallest = g_smallestDrawn;
    g_smallestDrawn = 0.0f;
    return smallest;
}

}  // namespace Ui
}  // namespace f
