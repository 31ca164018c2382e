// Offscreen targets: render, read back, release, restore, refusal of
// impossible sizes, and the bindings they leave behind.
#include <gtest/gtest.h>

#include "engine/gfx/ShaderDrawing.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/system/AppError.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

using kvtest::RecordingGl;

// Renders into offscreen targets on a real graphics context and checks pixels, object names, flags
// and the bindings left behind. A target is created by the platform, gets its objects in init, is
// drawn to between beginRender and endRender, and can then be read or sampled. Releasing and
// restoring swaps the GPU objects under the same target, while destroy also takes it off the
// shared list of disposable items. Where the result cannot show what was called, a recorder of GL
// calls is used.
class GfxOffscreenTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        platform = f::GfxPlatform::current();
    }
    f::GfxPlatform* platform = nullptr;
};

TEST_F(GfxOffscreenTest, RendersReadsBackReleasesAndRestores) {
    // The cast gives access to the GL object names, which the tests compare with 0.
    auto* target = dynamic_cast<f::TextureOffscreen_GLES*>(platform->createTextureOffscreen());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->flags, 0);
    target->init(256, 256, f::TextureOffscreen::kDepth | f::TextureOffscreen::kLinear);
    EXPECT_NE(target->texture, 0u);
    EXPECT_NE(target->framebuffer, 0u);
    EXPECT_NE(target->depthBuffer, 0u);
    ASSERT_EQ(f::disposableItems().size(), 1u);
    EXPECT_EQ(f::disposableItems()[0], target);

    const float clear[4] = {0, 0, 1, 1};
    {
        RecordingGl recording;
        target->beginRender({200, 100}, clear);
        // The requested area sits at the top left, but GL counts from the bottom: 256 - 100 = 156
        // is the lower edge of the area.
        EXPECT_EQ(recording.named("glViewport")[0].args, (std::vector<double>{0, 156, 200, 100}));
        // Depth is cleared along with colour because the target was made with kDepth.
        EXPECT_EQ(recording.named("glClear")[0].args, std::vector<double>{GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT});
    }
    EXPECT_TRUE(target->flags & f::TextureOffscreen::kRendered);
    // A red square in the requested area's top-left corner.
    f::ShaderI* shader = f::ShaderTable::use(0);
    // The projection has the size of the requested area, not of the 256 x 256 texture, so one unit
    // is one pixel. The square is centred on (10, 10) and covers 0 to 20, which makes (5, 5) red
    // and leaves (25, 25) blue.
    const f::Matrix4 mvp = gfxtest::pixelProjection(200, 100) * gfxtest::translation(10, 10);
    shader->setMatrix4(f::kUniformMvp, mvp.m);
    shader->setVec4(f::kUniformColor, 1, 0, 0, 1);
    gfxtest::drawQuad(20, 20);
    target->endRender();
    // The screen's clear colour (white, from the screen record) is back.
    GLfloat clearColour[4] = {};
    f::gl().GetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_EQ((std::vector<float>(clearColour, clearColour + 4)), (std::vector<float>{1, 1, 1, 1}));
    GLint bound = -1, viewport[4] = {};
    f::gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    f::gl().GetIntegerv(GL_VIEWPORT, viewport);
    // Ending the render has to give back the default framebuffer and the screen's viewport, or
    // later drawing would land in the target.
    EXPECT_EQ(bound, 0);
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{0, 0, 320, 180}));

    // Read back with the default framebuffer bound: the target's own pixels.
    const f::ImageBuffer image = gfxtest::flipRows(target->readPixels());
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 256);
    EXPECT_EQ(image.format, 0);
    EXPECT_EQ(gfxtest::pixel(image, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(gfxtest::pixel(image, 25, 25), (std::array<int, 4>{0, 0, 255, 255}));
    f::gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    // Sampled through unit 2: the cache entry is refreshed and the time set.
    f::textureBindingCache()[2] = static_cast<int32_t>(target->texture);
    {
        RecordingGl recording;
        target->bindAsTexture(2);
        EXPECT_EQ(recording.count("glBindTexture"), 1u);
    }
    EXPECT_GT(target->lastUse, 0);

    // Keeps the name, since releaseGpu sets the member to 0 and GL could not be asked about it
    // afterwards.
    const GLuint texture = target->texture;
    target->releaseGpu();
    EXPECT_EQ(target->texture, 0u);
    EXPECT_EQ(target->framebuffer, 0u);
    EXPECT_FALSE(f::gl().IsTexture(texture));
    // The pixels are lost with the texture, so kRendered goes when kReleased is set. Restoring
    // clears kReleased but does not bring kRendered back, because the new texture has not been
    // drawn to.
    EXPECT_EQ(target->flags & (f::TextureOffscreen::kReleased | f::TextureOffscreen::kRendered),
              f::TextureOffscreen::kReleased);
    target->restoreGpu();
    EXPECT_NE(target->texture, 0u);
    EXPECT_EQ(target->flags & (f::TextureOffscreen::kReleased | f::TextureOffscreen::kRendered), 0);
    // GL reports a name as a framebuffer only once it has been bound, so this shows more than a
    // reserved name.
    EXPECT_TRUE(f::gl().IsFramebuffer(target->framebuffer));

    target->destroy();
    EXPECT_TRUE(f::disposableItems().empty());
    EXPECT_EQ(target->texture, 0u);
    delete target;
}

TEST_F(GfxOffscreenTest, InitAgainWithANewSizeRebuildsTheObjects) {
    auto* target = dynamic_cast<f::TextureOffscreen_GLES*>(platform->createTextureOffscreen());
    target->init(16, 16, 0);
    target->init(32, 8, 0);
    const float clear[4] = {0, 1, 0, 1};
    target->beginRender({32, 8}, clear);
    target->endRender();
    const f::ImageBuffer image = target->readPixels();
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 8);
    // Pixel (31, 7) is the last of the new size and would lie outside the old width of 16.
    EXPECT_EQ(gfxtest::pixel(image, 31, 7), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(f::gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(f::disposableItems().size(), 1u);  // registered once
    target->destroy();
    delete target;
}

TEST_F(GfxOffscreenTest, ReadPixelsRestoresWhateverWasBound) {
    f::TextureOffscreen* a = platform->createTextureOffscreen();
    f::TextureOffscreen* b = platform->createTextureOffscreen();
    a->init(8, 8, 0);
    b->init(8, 8, 0);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    a->beginRender({8, 8}, red);
    a->endRender();
    // Rendering to b is left open on purpose, so that its framebuffer is bound while a is read.
    b->beginRender({8, 8}, green);
    // b is bound; reading a gives a's pixels and leaves b bound.
    const f::ImageBuffer image = a->readPixels();
    EXPECT_EQ(gfxtest::pixel(image, 3, 3), (std::array<int, 4>{255, 0, 0, 255}));
    GLint bound = 0;
    f::gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), dynamic_cast<f::TextureOffscreen_GLES*>(b)->framebuffer);
    b->endRender();
    a->destroy();
    b->destroy();
    delete a;
    delete b;
}

TEST_F(GfxOffscreenTest, ImpossibleSizesAreRefused) {
    GLint maximum = 0;
    f::gl().GetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    int reports = 0;
    f::AppError::instance().setObserver([](int, const char*, void* count) { ++*static_cast<int*>(count); }, &reports);
    // The limit is asked from the driver at run time. The last two pairs go over it in one
    // direction each, width first and then height.
    const std::pair<int32_t, int32_t> sizes[] = {{0, 16}, {16, 0}, {-4, 16}, {maximum + 1, 4}, {4, maximum * 2}};
    for (const auto& [w, h] : sizes) {
        auto* target = dynamic_cast<f::TextureOffscreen_GLES*>(platform->createTextureOffscreen());
        RecordingGl recording;
        target->init(w, h, 0);
        EXPECT_EQ(recording.count("glGenFramebuffers"), 0u) << w << "x" << h;
        const float clear[4] = {0, 0, 0, 0};
        // After a refused init the target has no objects, so rendering and reading must do
        // nothing: no framebuffer is bound and the image is empty.
        target->beginRender({w, h}, clear);
        target->endRender();
        EXPECT_TRUE(target->readPixels().empty());
        EXPECT_EQ(recording.count("glBindFramebuffer"), 0u);
        target->destroy();
        delete target;
    }
    f::AppError::instance().setObserver(nullptr, nullptr);
    // Five sizes are refused but only one report arrives, so the count must not be read as the
    // number of failures.
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(f::disposableItems().empty());
}

TEST_F(GfxOffscreenTest, ReleaseWithoutGpuObjectsKeepsFlags) {
    f::TextureOffscreen* target = platform->createTextureOffscreen();
    // The flag is set by hand because init is not called, so the target has a flag to lose but no
    // GPU objects.
    target->flags = f::TextureOffscreen::kLinear;
    RecordingGl recording;
    // With nothing to free, the call returns 0, makes no GL call and does not mark the target as
    // released.
    EXPECT_EQ(target->releaseGpu(), 0);
    EXPECT_EQ(target->flags, f::TextureOffscreen::kLinear);
    EXPECT_TRUE(recording.empty());
    delete target;  // never registered: nothing to forget
}

TEST_F(GfxOffscreenTest, DeletedWithoutDestroyLeavesTheRegistry) {
    f::TextureOffscreen* target = platform->createTextureOffscreen();
    target->init(4, 4, 0);
    ASSERT_EQ(f::disposableItems().size(), 1u);
    target->releaseGpu();
    // The list holds plain pointers, so deletion itself has to remove the entry when destroy was
    // not called. Otherwise the list would keep pointing at freed memory.
    delete target;
    EXPECT_TRUE(f::disposableItems().empty());
}

}  // namespace
