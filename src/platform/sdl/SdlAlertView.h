#pragma once

#include "platform/sdl/SdlOverlay.h"
#include "platform/services/AlertLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace f {

// The platform's alert as a desktop window shows it: drawn over the frame
// (the frame dimmed behind it) with the system font, and answered by a
// click on one of its buttons. Only while an alert is up; everything it
// changes of the GL state is put back, so the engine's record of that state
// stays true.
class SdlAlertView {
public:
    SdlAlertView() = default;
    ~SdlAlertView();
    SdlAlertView(const SdlAlertView&) = delete;
    SdlAlertView& operator=(const SdlAlertView&) = delete;

    // The layout of the alert that is up on a drawable of this size (empty
    // when none is up).
    const AlertLayout& layoutFor(int width, int height);
    // Draws the alert that is up into the bound framebuffer.
    void draw(int width, int height);
    // A press and a release at drawable pixels: the button under both is
    // answered. True while an alert takes the pointer (it is modal).
    bool pointerDown(int x, int y, int width, int height);
    bool pointerUp(int x, int y, int width, int height);
    bool pointerTaken() const { return m_pressed != kNoPress; }
    // Drops the GL objects (the context goes).
    void release();

private:
    static constexpr int kNoPress = -2;
    AlertLayout m_layout;
    std::string m_key;
    std::vector<SdlOverlay::Text> m_texts;  // title, message, then each button
    SdlOverlay m_overlay;
    int m_pressed = kNoPress;

    void uploadTexts();
    void dropTexts();
};

}  // namespace f
