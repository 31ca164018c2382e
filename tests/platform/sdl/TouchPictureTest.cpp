// Touches as a player sees them: a headless shell whose application draws a
// square at every entry that is down, compared with a golden picture, so the
// whole path from SDL event to pixel position (mouse and finger scaling, the
// top-down rows) shows.
#include "platform/sdl/SdlShell.h"
#include "platform/shell/TouchTable.h"

#include "platform/ShellTestSupport.h"
#include "support/gfx/GoldenImage.h"
#include "support/gfx/HeadlessGl.h"

#include <GLES2/gl2.h>

#include <fstream>

namespace {

// Holds the last frame read back and outlives the application that fills it.
f::ImageBuffer g_touchPicture;

class TouchSquaresApp : public kvshelltest::RecordingApp {
public:
    using kvshelltest::RecordingApp::RecordingApp;
    void render() override {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The scissor box limits glClear too, so the squares need no shader or vertices. It is
        // switched off again below, or the next frame's background clear would be cut to the last
        // square.
        glEnable(GL_SCISSOR_TEST);
        const float colours[5][3] = {{1, 1, 1}, {1, 0.3f, 0.3f}, {0.3f, 1, 0.3f}, {0.3f, 0.3f, 1}, {1, 1, 0}};
        for (const f::TouchPoint& p : f::TouchTable::instance().points) {
            if (!p.down)
                continue;
            // The id is the table entry, not the script's finger number, and must stay below 5 to
            // index the colours.
            glClearColor(colours[p.id][0], colours[p.id][1], colours[p.id][2], 1.0f);
            // Touch rows count from the top, GL rows from the bottom: at height 90 a touch at y 60
            // is GL row 29, and the 11-pixel square covers rows 24 to 34.
            glScissor(p.x - 5, viewport[3] - 1 - p.y - 5, 11, 11);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        f::ImageBuffer image;
        image.width = viewport[2];
        image.height = viewport[3];
        image.format = 0;
        if (!image.allocate())
            return;
        const size_t row = size_t(image.width) * 4;
        // GL delivers the bottom row first, so the copy below puts row 89 into picture row 0.
        std::vector<uint8_t> bottomUp(image.pixels.size());
        glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        for (int y = 0; y < image.height; ++y)
            std::copy_n(bottomUp.data() + size_t(image.height - 1 - y) * row, row, image.pixels.data() + size_t(y) * row);
        g_touchPicture = std::move(image);
    }
};

class ShellTouchPicture : public kvshelltest::ShellEnvironment {};

TEST_F(ShellTouchPicture, MouseAndFingersLandWhereTheyWereMade) {
    ASSERT_TRUE(kvtest::HeadlessGl::instance().ok()) << kvtest::HeadlessGl::instance().error();
    f::TouchTable::instance().reset();
    const std::string script = folder + "/touches.txt";
    // Entries go out in order of pressing: mouse 0, finger 4 entry 1, finger 7 entry 2. The moves
    // at 100 ms are tick 6 and the quit tick 9, so the last frame shows the final positions.
    std::ofstream(script) << "50 mouse down 20 15\n"
                             "50 down 4 140 75\n"
                             "50 down 7 100 20\n"
                             "100 mouse move 30 60\n"
                             "100 up 7 100 20\n"
                             "150 quit\n";
    f::AppDelegate::setApp(new TouchSquaresApp(hooks.calls, &f::TouchTable::instance()));
    f::ShellSettings settings;
    settings.headless = 1;
    settings.width = 160;
    settings.height = 90;
    settings.multisampling = 0;
    settings.scriptFile = script;
    f::SdlShell shell;
    std::string error;
    ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
    while (shell.step()) {
    }
    f::TouchTable::instance().setSink(nullptr);
    // Stops here if no frame was read back, since the picture would be empty.
    ASSERT_EQ(g_touchPicture.width, 160);
    // The mouse moved to (30, 60) as entry 0, finger 4 stays at (140, 75) as
    // entry 1, finger 7 lifted.
    EXPECT_TRUE(kvtest::matchesGolden(g_touchPicture, "platform/sdl/golden/touch_squares.png"));
}

}  // namespace
