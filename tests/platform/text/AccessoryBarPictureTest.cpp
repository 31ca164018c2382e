// The keyboard's send bar as a player sees it: the grey strip along the
// bottom, the white text view with the typed text (cut at its edge) and the
// send button, drawn over the frame.
#include "platform/sdl/text/SdlAccessoryBarView.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "support/gfx/GoldenImage.h"
#include "support/gfx/HeadlessGl.h"

namespace {

class NoLimitDelegate : public KeyboardNativeTextfieldDelegate {
public:
    void focusLost() override {}
    int getMaxLength() const override { return -1; }
    void textEditingEnded(KeyboardNativeTextfield&) override {}
};

class AccessoryBarPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::HeadlessGl& gl = kvtest::HeadlessGl::instance();
        ASSERT_TRUE(gl.ok()) << gl.error();
        ASSERT_TRUE(gl.makeCurrent());
        gl.resetState();
        KeyboardNativeTextfield::setScreen(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, 0, 0, 0);
    }
    void TearDown() override
    {
        view.release();
        KeyboardNativeTextfield::setScreen(0, 0, 0, 0, 0);
    }
    f::ImageBuffer drawFrame(KeyboardNativeTextfield& bar)
    {
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        bar.draw();  // outside the shell's overlay pass: nothing
        view.draw(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight);
        return kvtest::HeadlessGl::instance().readScreen();
    }

    NoLimitDelegate delegate;
    f::SdlAccessoryBarView view;
};

TEST_F(AccessoryBarPicture, TheBarShowsItsTextAndSendButton)
{
    KeyboardNativeTextfield bar(&delegate, u"Hello, clan! A long message that runs past the end of the view");
    bar.show();
    EXPECT_TRUE(kvtest::matchesGolden(drawFrame(bar), "platform/text/golden/accessory_bar.png"));

    // Hidden, the frame is left as it was.
    bar.hide();
    const f::ImageBuffer hidden = drawFrame(bar);
    const uint8_t* bottom = hidden.pixels.data() + (size_t(hidden.height - 10) * hidden.width + 20) * 4;
    EXPECT_EQ(bottom[0], uint8_t(0.1f * 255 + 0.5f));
}

}  // namespace
