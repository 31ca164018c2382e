#pragma once

#include <memory>
#include <string>

namespace f {

// Flat and text quads drawn over the frame in drawable pixels (top-left
// origin) with the system font; everything changed of the GL state is put
// back by end(), so the engine's record of that state stays true.
class SdlOverlay {
public:
    // A text rasterised once into an alpha texture.
    struct Text {
        unsigned texture = 0;
        int width = 0;
        int height = 0;
        int drawnWidth = 0;
    };

    SdlOverlay();
    ~SdlOverlay();
    SdlOverlay(const SdlOverlay&) = delete;
    SdlOverlay& operator=(const SdlOverlay&) = delete;

    // False (state untouched) when the program cannot be made.
    bool begin(int width, int height);
    void end();
    void rect(int x, int y, int w, int h, const float colour[4]);
    // The text's image at (x, y), tinted.
    void text(const Text& text, int x, int y, const float colour[4]);
    // An RGBA texture of the drawable's size (rows bottom-up, as GL renders
    // them) copied whole onto the window's own framebuffer, unblended.
    void copyToWindow(unsigned texture);
    // Later quads are cut to the rectangle until noClip (or end).
    void clip(int x, int y, int w, int h);
    void noClip();

    // wrapWidth 0: one line. An empty text gives no texture.
    static Text makeText(const std::string& utf8, float pointSize, float wrapWidth);
    static void dropText(Text& text);

    // Drops the GL objects (the context goes).
    void release();

    // The framebuffer frames are drawn into (0: the window's own; a target
    // of the surface's where the window has no depth buffer): overlays go
    // there.
    static void setFrameFramebuffer(unsigned framebuffer);
    static unsigned frameFramebuffer();

private:
    struct SavedState;
    std::unique_ptr<SavedState> m_saved;
    unsigned m_program = 0;
    unsigned m_buffer = 0;
    int m_width = 0;
    int m_height = 0;

    bool prepare();
};

}  // namespace f
