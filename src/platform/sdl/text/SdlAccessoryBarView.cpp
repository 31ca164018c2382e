/*
 * Paints the send bar over the finished frame. A call to draw() finds the shown bar, works out how
 * many pixels a point spans, and asks the bar to draw itself, which comes back through the painter
 * interface to drawBar(). The scale and the drawing flag set by draw() are what drawBar() relies
 * on. Both text textures are kept between frames and rebuilt when their key changes.
 */
#include "platform/sdl/text/SdlAccessoryBarView.h"

#include <cmath>

#include "platform/font/FontUtil.h"

namespace f {
namespace {

const float kBarStrip[4] = {KeyboardNativeTextfield::kBackgroundGrey, KeyboardNativeTextfield::kBackgroundGrey,
                            KeyboardNativeTextfield::kBackgroundGrey, 1.0f};
const float kBarTextView[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kBarText[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float kBarButton[4] = {0.8f, 0.8f, 0.8f, 1.0f};
// The system tint of a plain button's title.
const float kBarButtonTitle[4] = {0.0f, 0.48f, 1.0f, 1.0f};

int barPixels(float points, float scale) { return int(std::lround(points * scale)); }

}  // namespace

SdlAccessoryBarView::SdlAccessoryBarView() { AccessoryBarPainter::setCurrent(this); }

SdlAccessoryBarView::~SdlAccessoryBarView() {
    // A view made later may have taken the painter's place, and that one must stay installed.
    if (AccessoryBarPainter::current() == this)
        AccessoryBarPainter::setCurrent(nullptr);
}

void SdlAccessoryBarView::draw(int pixelWidth, int pixelHeight) {
    const KeyboardNativeTextfield* bar = KeyboardNativeTextfield::shownBar();
    const float screenPoints = KeyboardNativeTextfield::screenWidth();
    if (bar == nullptr || screenPoints <= 0 || !m_overlay.begin(pixelWidth, pixelHeight))
        return;
    // A 1600 pixel drawable over an 800 point screen gives 2, so the 16 point text is made 32
    // pixels high. The check above has already ruled out a division by zero.
    m_pixelsPerPoint = float(pixelWidth) / screenPoints;
    m_drawing = true;
    bar->draw();
    m_drawing = false;
    m_overlay.end();
}

void SdlAccessoryBarView::drawBar(const KeyboardNativeTextfield& bar) {
    // Only inside draw(), where the overlay's state is set.
    if (!m_drawing)
        return;
    const float scale = m_pixelsPerPoint;
    const BarRect strip = bar.frame();
    const BarRect view = bar.textViewFrame();
    const BarRect button = bar.sendButtonFrame();
    m_overlay.rect(barPixels(strip.x, scale), barPixels(strip.y, scale), barPixels(strip.width, scale),
                   barPixels(strip.height, scale), kBarStrip);
    m_overlay.rect(barPixels(view.x, scale), barPixels(view.y, scale), barPixels(view.width, scale),
                   barPixels(view.height, scale), kBarTextView);
    m_overlay.rect(barPixels(button.x, scale), barPixels(button.y, scale), barPixels(button.width, scale),
                   barPixels(button.height, scale), kBarButton);

    const float textPixels = kTextPoints * scale;
    const std::string text = bar.textUtf8();
    // The separator keeps text and size apart: without it "a1" at size 6 and "a" at size 16 would
    // give the same key, and the old texture would stay. The size is in the key because a resized
    // window needs new textures for the same text.
    const std::string key = text + '\x1f' + std::to_string(textPixels);
    if (key != m_textKey) {
        m_textKey = key;
        SdlOverlay::dropText(m_text);
        SdlOverlay::dropText(m_send);
        m_text = SdlOverlay::makeText(text, textPixels, 0.0f);
        m_send = SdlOverlay::makeText(KeyboardNativeTextfield::kSendTitle, textPixels, 0.0f);
    }
    // Height comes from a fixed sample, not from the bar's text, so the line does not shift up or
    // down with the letters typed.
    FontUtil::Size size;
    FontUtil::measure("Ag", textPixels, 0.0f, size);
    const int pad = FontUtil::padRows(textPixels);
    const int viewY = barPixels(view.y, scale);
    const int viewHeight = barPixels(view.height, scale);
    // A text longer than the view is cut at its edge, never drawn over the button.
    m_overlay.clip(barPixels(view.x, scale), viewY, barPixels(view.width, scale), viewHeight);
    m_overlay.text(m_text, barPixels(view.x + 5.0f, scale), viewY + (viewHeight - size.height) / 2 - pad, kBarText);
    m_overlay.noClip();
    const int buttonX = barPixels(button.x, scale);
    const int buttonWidth = barPixels(button.width, scale);
    m_overlay.text(m_send, buttonX + (buttonWidth - m_send.drawnWidth) / 2,
                   barPixels(button.y, scale) + (barPixels(button.height, scale) - size.height) / 2 - pad,
                   kBarButtonTitle);
}

void SdlAccessoryBarView::release() {
    SdlOverlay::dropText(m_text);
    SdlOverlay::dropText(m_send);
    // A key made by drawBar() holds at least the separator, so an empty one cannot match and the
    // next draw makes both textures again.
    m_textKey.clear();
    m_overlay.release();
}

}  // namespace f
