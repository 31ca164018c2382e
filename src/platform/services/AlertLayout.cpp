/*
 * Computes the alert's geometry by trial: the texts are measured at a scale, the panel is added up
 * from them, and if it does not fit the whole is tried again at a smaller scale. Rectangles are
 * filled in only for the accepted try, from top to bottom. Drawing and hit testing can then share
 * the same result, with buttonAt() reading the rectangles that lay() stored.
 */
#include "platform/services/AlertLayout.h"

#include "platform/font/FontUtil.h"

#include <algorithm>
#include <cmath>

namespace f {

namespace {

// Panel measures at scale 1, in pixels.
constexpr float kAlertPanelWidth = 640.0f;
constexpr float kAlertPadding = 28.0f;
constexpr float kAlertGap = 18.0f;
constexpr float kAlertButtonHeight = 52.0f;
constexpr float kAlertButtonMinWidth = 160.0f;
constexpr float kAlertButtonInset = 24.0f;
// Kept free around the panel.
constexpr float kAlertMargin = 12.0f;
// Smaller than this the text is not worth drawing.
constexpr float kAlertSmallestScale = 0.25f;

FontUtil::Size alertMeasure(const std::string& text, float size, float wrap) {
    FontUtil::Size out;
    // Empty or unmeasurable text gets size zero, which lay() takes as a sign to leave out the gap
    // under the title.
    if (text.empty() || !FontUtil::measure(text, size, wrap, out))
        out = FontUtil::Size{};
    return out;
}

}  // namespace

bool AlertLayout::lay(const std::string& titleText, const std::string& messageText,
                      const std::vector<std::string>& labels, int width, int height, float contentScale) {
    *this = AlertLayout();
    // The reset comes first, so a refused size also drops the rectangles of an earlier layout.
    if (width <= 0 || height <= 0)
        return false;
    float k = std::isfinite(contentScale) && contentScale > 0.0f ? contentScale : 1.0f;
    for (int attempt = 0;; ++attempt) {
        const float pad = kAlertPadding * k;
        const float gap = kAlertGap * k;
        // A drawable 1000 wide at scale 1 gives a 640 panel and a text width of 640 - 56 = 584.
        // The outer margin does not shrink with the scale.
        const int panelW = int(std::min(kAlertPanelWidth * k, float(width) - 2.0f * kAlertMargin));
        textWidth = std::max(1, int(float(panelW) - 2.0f * pad));
        titleSize = TitleSize * k;
        messageSize = MessageSize * k;
        buttonSize = ButtonSize * k;
        const FontUtil::Size t = alertMeasure(titleText, titleSize, float(textWidth));
        const FontUtil::Size m = alertMeasure(messageText, messageSize, float(textWidth));
        std::vector<int> widths;
        int row = 0;
        for (const std::string& label : labels) {
            const FontUtil::Size b = alertMeasure(label, buttonSize, 0.0f);
            // A label 200 wide needs 200 + 48 = 248 at scale 1, while a short one gets the minimum
            // of 160.
            widths.push_back(std::max(int(kAlertButtonMinWidth * k), b.width + int(2.0f * kAlertButtonInset * k)));
            row += widths.back() + (row > 0 ? int(gap) : 0);
        }
        // Two minimum buttons need 160 + 18 + 160 = 338 and fit beside each other in 584. Three
        // short ones need 516 and still fit; four need 694 and are stacked.
        const bool sideBySide = row <= textWidth;
        const int buttonH = int(kAlertButtonHeight * k);
        const int count = int(labels.size());
        const int buttonsH = count == 0 ? 0 : sideBySide ? buttonH : count * buttonH + (count - 1) * int(gap);
        const int panelH = int(2.0f * pad) + t.height + (t.height > 0 ? int(gap) : 0) + m.height +
                           (count > 0 ? int(gap * 1.5f) : 0) + buttonsH;
        const float room = float(height) - 2.0f * kAlertMargin;
        const bool widest = std::all_of(widths.begin(), widths.end(), [&](int w) { return w <= textWidth; });
        // At most five retries follow the first try. When they are used up, or the scale is at its
        // lower limit, the layout is accepted as it stands.
        if ((float(panelH) > room || !widest) && k > kAlertSmallestScale && attempt < 5) {
            // Too big for the drawable: everything shrinks together.
            k = std::max(kAlertSmallestScale, k * std::min(0.9f, room / float(panelH)));
            continue;
        }
        panel = Rect{(width - panelW) / 2, (height - panelH) / 2, panelW, panelH};
        int y = panel.y + int(pad);
        title = Rect{panel.x + int(pad), y, textWidth, t.height};
        y += t.height + (t.height > 0 ? int(gap) : 0);
        message = Rect{panel.x + int(pad), y, textWidth, m.height};
        y += m.height + (count > 0 ? int(gap * 1.5f) : 0);
        if (sideBySide) {
            // The row is centred in the panel.
            int x = panel.x + (panelW - row) / 2;
            for (int w : widths) {
                buttons.push_back(Rect{x, y, w, buttonH});
                x += w + int(gap);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                // Stacked buttons share the full text width, whatever their labels measured.
                buttons.push_back(Rect{panel.x + int(pad), y, textWidth, buttonH});
                y += buttonH + int(gap);
            }
        }
        return true;
    }
}

// Indices follow the order of the labels given to lay(). A pixel in a gap belongs to no button,
// and a rectangle's right and bottom edges are outside it.
int AlertLayout::buttonAt(int x, int y) const {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].contains(x, y))
            return int(i);
    }
    return -1;
}

}  // namespace f
