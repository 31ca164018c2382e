#pragma once

#include <cstdint>
#include <string>

namespace f {

// The screen a program shows when it cannot run at all (its data refused at
// start-up): the text in the system font, white on dark red, wrapped to the
// window, top left. It needs nothing but the GL table and the system font:
// no pack, shader table or texture cache, all of which may be what failed.
class FatalErrorScreen {
public:
    FatalErrorScreen() = default;
    ~FatalErrorScreen();
    FatalErrorScreen(const FatalErrorScreen&) = delete;
    FatalErrorScreen& operator=(const FatalErrorScreen&) = delete;

    // Clears the width x height window and draws text; the text's picture
    // is made again only when the text or the size changes.
    void draw(const std::string& text, int width, int height);
    // Gives back the GL objects (the context must still be current).
    void release();

private:
    bool makeProgram();

    uint32_t m_program = 0;
    uint32_t m_texture = 0;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    std::string m_drawnText;
    int m_drawnWidth = 0;
    int m_drawnHeight = 0;
};

}  // namespace f
