#pragma once

#include <string>

#include "platform/sdl/SdlOverlay.h"
#include "platform/text/KeyboardNativeTextfield.h"

namespace f {

// The keyboard's send bar as the desktop window shows it: the grey strip,
// the white text view with the bar's text and the send button, drawn over
// the frame. Installs itself as the bar's painter while it lives.
class SdlAccessoryBarView : public AccessoryBarPainter {
public:
    static constexpr float kTextPoints = 16.0f;

    SdlAccessoryBarView();
    ~SdlAccessoryBarView() override;
    SdlAccessoryBarView(const SdlAccessoryBarView&) = delete;
    SdlAccessoryBarView& operator=(const SdlAccessoryBarView&) = delete;

    // Draws the shown bar, if any, into a drawable of that many pixels
    // (the bar's screen in points spans its width).
    void draw(int pixelWidth, int pixelHeight);
    void drawBar(const KeyboardNativeTextfield& bar) override;
    // Drops the GL objects (the context goes).
    void release();

private:
    SdlOverlay m_overlay;
    SdlOverlay::Text m_text;
    SdlOverlay::Text m_send;
    std::string m_textKey;
    float m_pixelsPerPoint = 1.0f;
    bool m_drawing = false;
};

}  // namespace f
