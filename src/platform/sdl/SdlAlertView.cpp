/*
 * Draws the platform's current alert over the frame and turns pointer presses into button presses.
 * draw() rebuilds the layout and the text images only when a key made of the alert's content, the
 * size and the scale changes. The pointer functions lay the alert out afresh for the size they are
 * given, so hit testing does not wait for a draw. A press is remembered from pointerDown() to
 * pointerUp(), and the button fires on release.
 */
#include "platform/sdl/SdlAlertView.h"

#include "platform/device/DeviceProfile.h"
#include "platform/font/FontUtil.h"
#include "platform/image/ImageBuffer.h"
#include "platform/services/Platform.h"

#include <algorithm>

namespace f {

namespace {

const float kAlertDim[4] = {0.0f, 0.0f, 0.0f, 0.6f};
const float kAlertEdge[4] = {0.55f, 0.62f, 0.78f, 1.0f};
const float kAlertPanel[4] = {0.11f, 0.14f, 0.22f, 1.0f};
const float kAlertTitle[4] = {1.0f, 0.84f, 0.38f, 1.0f};
const float kAlertWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The first button is the one the alert expects.
const float kAlertFirstButton[4] = {0.22f, 0.55f, 0.24f, 1.0f};
const float kAlertOtherButton[4] = {0.28f, 0.34f, 0.48f, 1.0f};

// The separator keeps different splits apart: title "ab" with message "c" must not give the same
// key as "a" with "bc". Size and scale belong to the key because the layout is computed from them.
std::string alertKey(int width, int height) {
    std::string key = Platform::alertTitle() + '\x1f' + Platform::alertMessage();
    for (const AlertButton& b : Platform::alertButtons())
        key += '\x1f' + b.title;
    return key + '\x1f' + std::to_string(width) + 'x' + std::to_string(height) + '@' +
           std::to_string(DeviceProfile::contentScale);
}

}  // namespace

SdlAlertView::~SdlAlertView() = default;

const AlertLayout& SdlAlertView::layoutFor(int width, int height) {
    if (!Platform::isAlertShown()) {
        m_layout = AlertLayout();
        return m_layout;
    }
    std::vector<std::string> labels;
    for (const AlertButton& b : Platform::alertButtons())
        labels.push_back(b.title);
    m_layout.lay(Platform::alertTitle(), Platform::alertMessage(), labels, width, height, DeviceProfile::contentScale);
    return m_layout;
}

bool SdlAlertView::pointerDown(int x, int y, int width, int height) {
    if (!Platform::isAlertShown())
        return false;
    // A press that hits no button is stored too, so the alert also takes the release that follows
    // it.
    m_pressed = layoutFor(width, height).buttonAt(x, y);
    return true;
}

bool SdlAlertView::pointerUp(int x, int y, int width, int height) {
    if (m_pressed == kNoPress)
        return false;
    const int pressed = m_pressed;
    // Cleared before the button is pressed, so code run by the press finds no press pending.
    m_pressed = kNoPress;
    // The release must land on the button that was pressed; sliding off it cancels. The alert may
    // also have gone since the press, and the release is still consumed then.
    if (Platform::isAlertShown() && pressed >= 0 && layoutFor(width, height).buttonAt(x, y) == pressed)
        Platform::pressAlertButton(pressed);
    return true;
}

void SdlAlertView::dropTexts() {
    for (SdlOverlay::Text& t : m_texts)
        SdlOverlay::dropText(t);
    m_texts.clear();
}

void SdlAlertView::uploadTexts() {
    dropTexts();
    // draw() relies on this order: title at 0, message at 1, button i at i + 2.
    std::vector<std::pair<std::string, float>> texts = {{Platform::alertTitle(), m_layout.titleSize},
                                                        {Platform::alertMessage(), m_layout.messageSize}};
    for (const AlertButton& b : Platform::alertButtons())
        texts.emplace_back(b.title, m_layout.buttonSize);
    for (size_t i = 0; i < texts.size(); ++i) {
        // The title and the message wrap; a button's label stays one line.
        const float wrap = i < 2 ? float(m_layout.textWidth) : 0.0f;
        m_texts.push_back(SdlOverlay::makeText(texts[i].first, texts[i].second, wrap));
    }
}

void SdlAlertView::draw(int width, int height) {
    if (!Platform::isAlertShown() || width <= 0 || height <= 0)
        return;
    // Leaving before the key is stored means a failed begin() does not mark the texts as built; a
    // later draw still builds them.
    if (!m_overlay.begin(width, height))
        return;
    const std::string key = alertKey(width, height);
    if (key != m_key) {
        m_key = key;
        // The layout must come first, since uploadTexts() takes its font sizes and wrap width from
        // it.
        layoutFor(width, height);
        uploadTexts();
    }

    const AlertLayout& l = m_layout;
    // At scale 2 the border is 4 pixels; at 0.25 the product truncates to 0 and is raised to 1, so
    // the border never vanishes.
    const int edge = std::max(1, int(2.0f * DeviceProfile::contentScale));
    m_overlay.rect(0, 0, width, height, kAlertDim);
    // Painted larger than the panel and then covered by it, which leaves a frame: with an edge of
    // 4, a panel 300 wide gets a rectangle of 308.
    m_overlay.rect(l.panel.x - edge, l.panel.y - edge, l.panel.w + 2 * edge, l.panel.h + 2 * edge, kAlertEdge);
    m_overlay.rect(l.panel.x, l.panel.y, l.panel.w, l.panel.h, kAlertPanel);
    // The image holds a pad of empty rows above the text.
    const int titlePad = FontUtil::padRows(l.titleSize);
    if (m_texts.size() >= 2) {
        m_overlay.text(m_texts[0], l.panel.x + (l.panel.w - m_texts[0].drawnWidth) / 2, l.title.y - titlePad,
                       kAlertTitle);
        m_overlay.text(m_texts[1], l.message.x, l.message.y - FontUtil::padRows(l.messageSize), kAlertWhite);
    }
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        const AlertLayout::Rect& b = l.buttons[i];
        m_overlay.rect(b.x, b.y, b.w, b.h, i == 0 ? kAlertFirstButton : kAlertOtherButton);
        if (i + 2 < m_texts.size()) {
            const SdlOverlay::Text& label = m_texts[i + 2];
            FontUtil::Size size;
            // Measured again for the height of the text alone. A height of 20 in a button of 60
            // starts 20 down, and the image is then moved up by its pad.
            FontUtil::measure(Platform::alertButtons()[i].title, l.buttonSize, 0.0f, size);
            m_overlay.text(label, b.x + (b.w - label.drawnWidth) / 2,
                           b.y + (b.h - size.height) / 2 - FontUtil::padRows(l.buttonSize), kAlertWhite);
        }
    }
    m_overlay.end();
}

void SdlAlertView::release() {
    dropTexts();
    m_overlay.release();
    // An empty key matches no alert, since alertKey() always adds separators, so the next draw
    // builds the texts again.
    m_key.clear();
}

}  // namespace f
