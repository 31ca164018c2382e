// The post-effect target on llvmpipe: a sharp edge drawn into the target
// comes out sharp with blur amount 0 and softened with 1.
#include <gtest/gtest.h>

#include "engine/gfx/GlApi.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/shaders/GameShaders.h"

namespace {

using kvtest::HeadlessGl;

class PostEffectPixelsTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        ASSERT_EQ(kv::createGameShaders(), 0);
    }

    // Red of the screen's middle row at x after presenting with the blur amount.
    f::ImageBuffer presentEdge(float amount, int32_t effect = 3) {
        kv::PostEffectTarget target;
        target.create();
        target.setEffect(effect);
        target.setBlurAmount(amount);
        target.begin();
        // Left half white, right half black: a sharp vertical edge.
        f::gl().Disable(GL_SCISSOR_TEST);
        f::gl().ClearColor(0, 0, 0, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::gl().Enable(GL_SCISSOR_TEST);
        f::gl().Scissor(0, 0, HeadlessGl::kWidth / 2, HeadlessGl::kHeight);
        f::gl().ClearColor(1, 1, 1, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::gl().Disable(GL_SCISSOR_TEST);
        target.updateBlur();
        f::gl().Viewport(0, 0, HeadlessGl::kWidth, HeadlessGl::kHeight);
        f::gl().ClearColor(0, 0, 1, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        target.present();
        f::gl().Finish();
        f::ImageBuffer image = readScreen();
        target.destroy();
        return image;
    }
    static int red(const f::ImageBuffer& image, int x) {
        return image.pixels[(static_cast<size_t>(HeadlessGl::kHeight / 2) * image.width + x) * 4];
    }
};

TEST_F(PostEffectPixelsTest, BlurAmountBlendsTheSharpAndTheBlurredImage) {
    const f::ImageBuffer sharp = presentEdge(0.0f);
    EXPECT_GE(red(sharp, 150), 250);
    EXPECT_LE(red(sharp, 170), 5);
    const f::ImageBuffer blurred = presentEdge(1.0f);
    // Softened on both sides of the edge, still light far left and dark far right.
    EXPECT_LT(red(blurred, 155), 245);
    EXPECT_GT(red(blurred, 165), 10);
    EXPECT_GT(red(blurred, 20), 200);
    EXPECT_LT(red(blurred, 300), 50);
    // The plain copy shows the sharp image as well.
    const f::ImageBuffer copy = presentEdge(1.0f, 0);
    EXPECT_GE(red(copy, 150), 250);
    EXPECT_LE(red(copy, 170), 5);
}

}  // namespace
