// kv_shell_demo: the desktop shell around a tiny application that draws each
// touch-table entry as a square (white while down, grey after a far move) on
// a dark background, and prints keys and life-cycle changes. Takes the
// shell's options (--headless, --script FILE, --record-input FILE, ...).
#include "platform/sdl/SdlShell.h"
#include "platform/shell/AppInterface.h"
#include "platform/shell/TouchTable.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace {

class ShellDemoApp : public f::AppInterface {
public:
    void init() override {
        f::TouchTable::instance().reset();
        f::TouchTable::instance().setSink(this);
        std::printf("init\n");
    }
    void deinit() override {
        f::TouchTable::instance().setSink(nullptr);
        std::printf("deinit after %ld frames\n", m_frames);
    }
    void update() override { ++m_frames; }
    void render() override {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.08f, 0.1f, 0.16f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        for (const f::TouchPoint& p : f::TouchTable::instance().points) {
            if (!p.down)
                continue;
            const float shade = p.movedFar ? 0.5f : 1.0f;
            glClearColor(shade, shade, p.moved ? 0.3f : shade, 1.0f);
            // Touches are top-down pixels; GL counts rows from the bottom.
            glScissor(p.x - 20, viewport[3] - p.y - 20, 40, 40);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    void touchBegan(int id, int x, int y, float pressure) override {
        std::printf("touch %d began at %d,%d (%.2f)\n", id, x, y, pressure);
    }
    void touchEnded(int id, int x, int y) override { std::printf("touch %d ended at %d,%d\n", id, x, y); }
    void touchMoved(int, int, int, int, int, float) override {}
    void onAppStateChanged(int state) override { std::printf("%s\n", state ? "foreground" : "background"); }
    void keyEvent(const char* name, bool down) override { std::printf("key %s %s\n", name, down ? "down" : "up"); }

private:
    long m_frames = 0;
};

}  // namespace

int main(int argc, char** argv) { return f::runShellMain(argc, argv, new ShellDemoApp()); }
