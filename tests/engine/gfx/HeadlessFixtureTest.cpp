// The shared headless-context fixture itself: read-back orientation, the
// recording table, state reset and the golden comparison's verdicts and
// failure pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "support/gfx/GfxTestFixture.h"

namespace {

using kvtest::GfxTest;
using kvtest::GoldenTolerance;
using kvtest::HeadlessGl;

// Paints known boxes straight through the GL table and reads them back, which checks the fixture
// that the other picture tests rely on. Positions count from the top left throughout:
// fillBoxFromTop turns them into GL's bottom-left rows, and readScreen() returns the top row
// first, so a pixel is found here by plain row and column at four bytes each. The comparison test
// at the end needs no GL; it feeds matchesGolden() pictures with a known number of altered pixels
// and follows the paths in its message to the files written.
const uint8_t* pixelAt(const f::ImageBuffer& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
}

// Fills a box given with its top-left corner in picture coordinates.
void fillBoxFromTop(int x, int y, int w, int h, float r, float g, float b) {
    // A clear obeys the scissor box but not the viewport, so it paints an exact rectangle without
    // a shader or a mesh.
    f::gl().Enable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so the box's lower edge is what has to be passed: on a
    // screen 180 high, a box at y 0 with height 5 starts at row 175.
    f::gl().Scissor(x, HeadlessGl::kHeight - y - h, w, h);
    f::gl().ClearColor(r, g, b, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    // Left on, the scissor would crop whatever the test clears next.
    f::gl().Disable(GL_SCISSOR_TEST);
}

class HeadlessFixtureTest : public GfxTest {};

TEST_F(HeadlessFixtureTest, ReadBackIsTopDownRgba) {
    fillBoxFromTop(0, 0, HeadlessGl::kWidth, HeadlessGl::kHeight, 0, 0, 1);
    // The red box touches just the top-left corner, so a picture read back upside down would show
    // blue there.
    fillBoxFromTop(0, 0, 10, 5, 1, 0, 0);
    const f::ImageBuffer image = readScreen();
    ASSERT_EQ(image.width, HeadlessGl::kWidth);
    ASSERT_EQ(image.height, HeadlessGl::kHeight);
    EXPECT_EQ(image.format, 0);
    const uint8_t* topLeft = pixelAt(image, 0, 0);
    EXPECT_EQ((std::array<int, 4>{topLeft[0], topLeft[1], topLeft[2], topLeft[3]}), (std::array<int, 4>{255, 0, 0, 255}));
    // Column 9, row 4 is the last pixel inside the 10 x 5 box and row 5 is the first below it;
    // together they fix the edge to the pixel.
    const uint8_t* insideEdge = pixelAt(image, 9, 4);
    EXPECT_EQ(insideEdge[0], 255);
    const uint8_t* below = pixelAt(image, 0, 5);
    EXPECT_EQ((std::array<int, 3>{below[0], below[1], below[2]}), (std::array<int, 3>{0, 0, 255}));
    const uint8_t* bottomLeft = pixelAt(image, 0, HeadlessGl::kHeight - 1);
    EXPECT_EQ(bottomLeft[2], 255);
}

TEST_F(HeadlessFixtureTest, RecordingTableSeesCallsAndPassesThemOn) {
    {
        // The recorder stands in for the GL table during its lifetime, so the inner block decides
        // when the real table returns.
        kvtest::RecordingGl recording;
        f::gl().ClearColor(0, 1, 0, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::gl().Viewport(1, 2, 30, 40);
        ASSERT_EQ(recording.names(), (std::vector<std::string>{"glClearColor", "glClear", "glViewport"}));
        EXPECT_EQ(recording.calls()[0].args, (std::vector<double>{0, 1, 0, 1}));
        EXPECT_EQ(recording.calls()[2].args, (std::vector<double>{1, 2, 30, 40}));
        EXPECT_EQ(recording.count("glClear"), 1u);
        EXPECT_EQ(recording.indexOf("glViewport"), 2);
        // The second argument is where the search starts. The last call has index 2, so starting
        // at 3 finds nothing.
        EXPECT_EQ(recording.indexOf("glViewport", 3), -1);
    }
    // The calls reached GL, and the table is the real one again.
    GLint viewport[4] = {};
    kvtest::RecordingGl after;
    // A query goes through a recorder too, so its result has to arrive in the caller's array and
    // not just in the list of calls.
    f::gl().GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{1, 2, 30, 40}));
    EXPECT_EQ(pixelAt(readScreen(), 5, 5)[1], 255);
}

TEST_F(HeadlessFixtureTest, ResetStateRestoresInitialGl) {
    GLuint framebuffer = 0;
    f::gl().GenFramebuffers(1, &framebuffer);
    f::gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f::gl().Enable(GL_BLEND);
    f::gl().Enable(GL_DEPTH_TEST);
    f::gl().EnableVertexAttribArray(3);
    f::gl().Viewport(0, 0, 4, 4);
    context().resetState();
    // The starting values are wrong on purpose: a query that wrote nothing would leave -1 and 1
    // behind and fail the checks.
    GLint bound = -1, viewport[4] = {}, enabled = 1;
    f::gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    f::gl().GetIntegerv(GL_VIEWPORT, viewport);
    f::gl().GetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(bound, 0);
    EXPECT_FALSE(f::gl().IsEnabled(GL_BLEND));
    EXPECT_FALSE(f::gl().IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(viewport[2], HeadlessGl::kWidth);
    EXPECT_EQ(viewport[3], HeadlessGl::kHeight);
    // Deleted after the checks, because deleting a bound framebuffer makes GL bind 0 by itself and
    // would hide a reset that had not done so.
    f::gl().DeleteFramebuffers(1, &framebuffer);
}

TEST_F(HeadlessFixtureTest, QuadrantsMatchTheirGolden) {
    const int w = HeadlessGl::kWidth / 2, h = HeadlessGl::kHeight / 2;
    // Four different colours make any flip, or a swap of red, green and blue, land on a wrong
    // quadrant.
    fillBoxFromTop(0, 0, w, h, 1, 0, 0);
    fillBoxFromTop(w, 0, w, h, 0, 1, 0);
    fillBoxFromTop(0, h, w, h, 0, 0, 1);
    fillBoxFromTop(w, h, w, h, 1, 1, 1);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "engine/gfx/golden/fixture_quadrants.png"));
}

// The comparison's verdicts on a picture and its copies with small changes.
TEST(GoldenComparisonTest, ToleranceAndFailurePictures) {
    // The verdicts below are those of a comparison, not of a rewrite.
    const char* update = std::getenv("KV_UPDATE_GOLDEN");
    // Copied at once, since the pointer from getenv() need not survive the unsetenv() below.
    const std::string savedUpdate = update ? update : "";
    unsetenv("KV_UPDATE_GOLDEN");
    // A destructor does the restoring because a failed ASSERT returns from the middle of the test.
    // The flag tells a variable that was set to an empty text from one that was not set.
    struct RestoreUpdate {
        std::string value;
        bool had;
        ~RestoreUpdate() {
            if (had) setenv("KV_UPDATE_GOLDEN", value.c_str(), 1);
        }
    } restore{savedUpdate, update != nullptr};
    f::ImageBuffer base;
    base.width = 8;
    base.height = 4;
    ASSERT_TRUE(base.allocate());
    // The 128 bytes step by 7 and wrap at 256, so neighbouring pixels differ in all channels,
    // alpha included.
    for (size_t i = 0; i < base.pixels.size(); ++i) base.pixels[i] = static_cast<uint8_t>(i * 7);
    const std::string dir = kvtest::buildDirectory() + "/golden-selftest";
    const std::string golden = dir + "/golden_selftest.png";
    ASSERT_TRUE(kvtest::writeRgbaPng(golden, base));
    f::ImageBuffer readBack;
    ASSERT_TRUE(kvtest::readRgbaPng(golden, readBack));
    // Proves that the file holds the picture unchanged, so a mismatch in the cases below comes
    // from the change made there.
    EXPECT_EQ(readBack.pixels, base.pixels);

    struct Case {
        int change;          // added to pixel 5's green
        int changedPixels;   // how many pixels get it
        // The first number is the largest channel difference still taken as equal, the second the
        // share of pixels that may exceed it.
        GoldenTolerance tolerance;
        bool matches;
    };
    const Case cases[] = {
        {0, 0, {}, true},
        {2, 1, {}, true},           // within the default 2 of 255
        {3, 1, {}, false},          // just beyond it
        {3, 1, {3, 0.0}, true},     // wider tolerance
        {40, 3, {2, 0.1}, true},    // 3 of 32 pixels allowed by a 10 % share
        {40, 4, {2, 0.1}, false},   // 4 of 32 are not
    };
    for (const Case& c : cases) {
        f::ImageBuffer changed = base;
        for (int p = 0; p < c.changedPixels; ++p) {
            uint8_t& g = changed.pixels[static_cast<size_t>(5 + p) * 4 + 1];
            // Moves towards the far end of the range so that the byte cannot wrap. Pixel 5's green
            // is byte 21, 21 x 7 = 147, and a change of 40 gives 107.
            g = static_cast<uint8_t>(g >= 128 ? g - c.change : g + c.change);
        }
        const ::testing::AssertionResult result = kvtest::matchesGolden(changed, golden, c.tolerance);
        EXPECT_EQ(static_cast<bool>(result), c.matches) << "change " << c.change << " on " << c.changedPixels;
        if (!result) {
            const std::string message = result.message();
            EXPECT_NE(message.find(std::to_string(c.changedPixels) + " of 32 pixels"), std::string::npos) << message;
            EXPECT_NE(message.find("largest difference " + std::to_string(c.change)), std::string::npos) << message;
            const size_t actualAt = message.find("actual: "), diffAt = message.find(", difference: ");
            ASSERT_NE(actualAt, std::string::npos) << message;
            ASSERT_NE(diffAt, std::string::npos) << message;
            // 8 and 14 are the lengths of the two labels searched for. The difference path runs to
            // the end of the message, so text added after it would break this parsing.
            const std::string actualPath = message.substr(actualAt + 8, diffAt - actualAt - 8);
            const std::string diffPath = message.substr(diffAt + 14);
            // rfind() from position 0 can match just at the start, which makes this a prefix test.
            EXPECT_EQ(actualPath.rfind(kvtest::buildDirectory() + "/golden-failures/", 0), 0u) << actualPath;
            f::ImageBuffer actual, difference;
            ASSERT_TRUE(kvtest::readRgbaPng(actualPath, actual)) << actualPath;
            EXPECT_EQ(actual.pixels, changed.pixels);
            ASSERT_TRUE(kvtest::readRgbaPng(diffPath, difference)) << diffPath;
            // Byte 20 is the red of pixel 5, the first altered one; pixel 0 is left as it was in
            // all cases.
            EXPECT_EQ(difference.pixels[5 * 4 + 0], 255);  // red where it differs
            EXPECT_LT(difference.pixels[0], 255);           // faded elsewhere
        }
    }
    // A missing golden fails and names the actual picture it wrote.
    const ::testing::AssertionResult missing = kvtest::matchesGolden(base, dir + "/absent.png");
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("missing"), std::string::npos);
    // So does a size mismatch.
    f::ImageBuffer smaller;
    smaller.width = 4;
    smaller.height = 4;
    ASSERT_TRUE(smaller.allocate());
    // The widths are 4 and 8 with equal heights, so the pixels have no one-to-one match and no
    // tolerance could apply.
    EXPECT_FALSE(kvtest::matchesGolden(smaller, golden));
}

}  // namespace
