/*
 * Turns the drawable's pixel size into a world view and an interface view and hands them on.
 * computeClientViews writes its result through its out parameter alone; updateScreenMetrics stores
 * that result as the current views, then passes the interface scale and projection to the engine's
 * screen record and the size to the battle camera. The remaining functions are lookups for the
 * main font's icons and palette and hold no changing state.
 */
#include "app/data/ClientScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIReadableText.h"
#include "platform/device/DeviceProfile.h"
#include "visual/world/BattleWorld.h"

namespace kv {

namespace {

// Starts with a size of 0 x 0, so the first valid drawable counts as a resize.
ClientViews g_clientViews;

// Indexed by icon byte; -1 marks an icon without a frame.
const int32_t kTextIconFrames[TextIconCount] = {-1, 218, 267, 246, 194, 285, 67, 65, 266, 273, -1, 314, 135, -1, -1, -1};

// Thirteen rows are written out; the language fills the other seven of the twenty with zeros,
// alpha included.
const float kMainFontPalette[PaletteSize][4] = {
    {1.0f, 1.0f, 1.0f, 1.0f},
    {0.113725f, 0.631373f, 0.803922f, 1.0f},
    {0.764706f, 0.360784f, 0.117647f, 1.0f},
    {0.725490f, 0.388235f, 1.0f, 1.0f},
    {1.0f, 0.0f, 0.0f, 1.0f},
    {0.917647f, 0.572549f, 0.019608f, 1.0f},
    {0.203922f, 0.592157f, 0.933333f, 1.0f},
    {0.552941f, 1.0f, 0.219608f, 1.0f},
    {0.137255f, 0.588235f, 0.054902f, 1.0f},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {1.0f, 0.784314f, 0.705882f, 1.0f},
    {0.988235f, 0.843137f, 0.039216f, 1.0f},
};

}  // namespace

bool computeClientViews(float W, float H, int32_t h, ClientViews& out)
{
    if (!(W > 0.0f) || !(H > 0.0f) || h <= 0) {
        return false;
    }
    // Heights of 767 to 769 keep scale 1. A height of 1080 gives 769 / 1080 = 0.712, and 720 gives
    // 767 / 720 = 1.065.
    float s = h <= 766 ? 767.0f / H : (h <= 769 ? 1.0f : 769.0f / H);
    const float r = H / W;
    float c = 0.0f;
    // c is taken off the 48 degree world view. At r = 0.5 it is 46.6 - 41.36 = 5.24, so the view
    // is 42.76 degrees; it falls to about 0 at the limit of this branch, which avoids a jump
    // there.
    if (r < 0.5633803f) {
        c = std::fmaf(r, -82.715f, 46.6f);
    } else if (r > 0.6666667f) {
        c = r * 3.99f;
    }
    const float a = W / H;
    // Narrower screens get a larger scale, up to 1.3: 1024 x 768 has a = 1.333, which gives -0.9 +
    // 2.2 = 1.3 and a scaled height of 998.4 instead of 768.
    if (a < 1.77f) {
        s = s * std::min(std::max(a * -0.675f + 2.2f, 1.0f), 1.3f);
    }
    ClientView view;
    view.width = W;
    view.height = H;
    view.pixelWidth = static_cast<int32_t>(W);
    view.pixelHeight = static_cast<int32_t>(H);
    view.scaledWidth = W * s;
    view.scaledHeight = H * s;
    view.scale = s;
    view.aspect = a;
    out.world = view;
    out.world.fovDegrees = 48.0f - c;
    out.world.nearDistance = 16.0f;
    out.world.farDistance = 80.0f;
    // The factor is pi / 360: it halves the angle and turns it into radians in one step.
    out.world.minusTanHalfFov = -std::tan((48.0f - c) * 0.008726646f);
    out.ui = view;
    out.ui.fovDegrees = 45.0f;
    out.ui.nearDistance = 1.0f;
    out.ui.farDistance = 80.0f;
    out.ui.minusTanHalfFov = -0.41421357f;
    return true;
}

bool updateScreenMetrics(int32_t pixelWidth, int32_t pixelHeight)
{
    ClientViews views;
    if (!computeClientViews(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight), pixelHeight, views)) {
        return false;
    }
    // Compared before the stored views are overwritten on the next line, otherwise no change would
    // ever be seen.
    const bool resized = views.world.pixelWidth != g_clientViews.world.pixelWidth ||
                         views.world.pixelHeight != g_clientViews.world.pixelHeight;
    g_clientViews = views;
    f::setScreenSize(pixelWidth, pixelHeight, views.ui.scale);
    f::Ui::setReadableTextPixels(readableTextPixels(pixelHeight, f::DeviceProfile::contentScale));
    // The battle camera frames the field for this drawable's aspect.
    setBattleViewport(views.world.width, views.world.height);
    // Runs after setBattleViewport, so the camera is framed with the new size.
    if (resized) {
        reframeBattleCamera();
    }
    f::ScreenMetrics& m = f::g_screenMetrics;
    m.fovDegrees = views.ui.fovDegrees;
    m.aspect = views.ui.aspect;
    m.nearDistance = views.ui.nearDistance;
    m.farDistance = views.ui.farDistance;
    m.minusTanHalfFov = views.ui.minusTanHalfFov;
    return true;
}

float readableTextPixels(int32_t pixelHeight, float contentScale)
{
    // 12 pixels read at arm's length on an ordinary display; the layouts were
    // made for about 768 lines, so a smaller window scales its text down with
    // everything else.
    constexpr float kReadablePixels = 12.0f;
    // 720 lines or more give 1, 450 lines give 270 / 540 = 0.5 and so 6 pixels at content scale 1,
    // and 180 lines or fewer give 0. A content scale below 1 counts as 1.
    const float share = std::clamp((static_cast<float>(pixelHeight) - 180.0f) / 540.0f, 0.0f, 1.0f);
    return kReadablePixels * std::max(contentScale, 1.0f) * share;
}

const ClientViews& clientViews() { return g_clientViews; }

int32_t textIconFrame(int32_t icon)
{
    return icon >= 0 && icon < TextIconCount ? kTextIconFrames[icon] : -1;
}

float textIconWidth(float frameWidth, float frameHeight, float height)
{
    if (!(frameHeight > 0.0f)) {
        return 0.0f;
    }
    return (frameWidth * 0.5f) * (height / (frameHeight * 0.5f));
}

const float (&mainFontPalette())[PaletteSize][4] { return kMainFontPalette; }

}  // namespace kv
