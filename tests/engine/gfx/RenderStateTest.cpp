// The OpenGL ES render state, checked by the GL calls it makes and by
// querying GL afterwards.
#include <gtest/gtest.h>

#include "support/gfx/GfxTestFixture.h"

namespace {

using kvtest::RecordingGl;

class GfxRenderStateTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // An ASSERT that fails inside the base SetUp only leaves that function, so the failure has
        // to be checked here before graphics are started.
        if (HasFatalFailure()) return;
        startGraphics(0);
        state = f::g_gfxState;
    }
    f::GfxStateImpl* state = nullptr;
};

TEST_F(GfxRenderStateTest, BlendModesApplyOnlyOnChange) {
    struct Step {
        int32_t mode;
        std::vector<std::string> calls;
    };
    // The rows run in order on one state object, and each expected call list depends on the mode
    // the row before it left behind. Reordering them changes the expectations.
    const Step steps[] = {
        {1, {"glEnable", "glBlendFunc"}},
        {1, {}},                                          // the same mode twice: no GL call
        {5, {"glEnable", "glBlendFunc", "glBlendEquation"}},
        {1, {"glBlendEquation", "glEnable", "glBlendFunc"}},  // leaving 5 restores add first
        {9, {}},                                          // stored, nothing applied
        {0, {"glDisable"}},                               // ...so 0 still disables
        {0, {}},
    };
    for (const Step& step : steps) {
        // A new recorder for each step keeps the calls of earlier steps out of the comparison.
        RecordingGl recording;
        state->setBlendMode(step.mode);
        EXPECT_EQ(recording.names(), step.calls) << "mode " << step.mode;
        // Only the step from mode 5 back to mode 1 starts with glBlendEquation, so this checks
        // that the equation restored is the plain add.
        if (step.mode == 1 && !step.calls.empty() && step.calls.front() == "glBlendEquation") {
            EXPECT_EQ(recording.calls()[0].args, std::vector<double>{GL_FUNC_ADD});
        }
        EXPECT_EQ(f::currentBlendMode(), step.mode);
    }
    // The factors of each mode as GL holds them.
    struct Factors {
        int32_t mode;
        GLint source, destination, equation;
    };
    const Factors factors[] = {{1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
                               {2, GL_SRC_ALPHA, GL_ONE, GL_FUNC_ADD},
                               {3, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
                               {4, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
                               {5, GL_SRC_ALPHA, GL_ONE, GL_FUNC_REVERSE_SUBTRACT}};
    // The loop variable does not hide the namespace in f::gl(): a name in front of :: is looked up
    // among namespaces and types only. The steps above ended on mode 0, so the first row is a real
    // change and reaches GL.
    for (const Factors& f : factors) {
        state->setBlendMode(f.mode);
        GLint source = 0, destination = 0, equation = 0;
        f::gl().GetIntegerv(GL_BLEND_SRC_RGB, &source);
        f::gl().GetIntegerv(GL_BLEND_DST_RGB, &destination);
        f::gl().GetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
        EXPECT_TRUE(f::gl().IsEnabled(GL_BLEND));
        EXPECT_EQ(source, f.source) << f.mode;
        EXPECT_EQ(destination, f.destination) << f.mode;
        EXPECT_EQ(equation, f.equation) << f.mode;
    }
}

TEST_F(GfxRenderStateTest, ScissorAndViewportConvertToGlPixels) {
    f::setScreenSize(1136 / 2, 1136, 0.5f);  // 0.5 UI units per pixel, pixel height 1136
    RecordingGl recording;
    EXPECT_TRUE(state->setScissor(10, 20, 100, 50));
    ASSERT_EQ(recording.count("glScissor"), 1u);
    // UI units are divided by 0.5: x 10 becomes 20, the size 100 x 50 becomes 200 x 100, and the
    // top edge 20 becomes 40. GL counts y from the bottom, so the box starts at 1136 - 40 - 100 =
    // 996.
    EXPECT_EQ(recording.named("glScissor")[0].args, (std::vector<double>{20, 996, 200, 100}));
    GLint box[4] = {};
    f::gl().GetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::vector<GLint>(box, box + 4)), (std::vector<GLint>{20, 996, 200, 100}));
    EXPECT_TRUE(f::gl().IsEnabled(GL_SCISSOR_TEST));
    const f::GfxStateImpl::Rect stored = state->getScissorRect();
    // The rectangle is handed back in the UI units it was given in, not in the pixels sent to GL.
    EXPECT_EQ((std::vector<float>{stored.x, stored.y, stored.w, stored.h}), (std::vector<float>{10, 20, 100, 50}));

    state->disableScissor();
    EXPECT_FALSE(f::gl().IsEnabled(GL_SCISSOR_TEST));
    const f::GfxStateImpl::Rect reset = state->getScissorRect();
    // Disabling resets the stored rectangle to the whole screen in UI units: 568 * 0.5 = 284 and
    // 1136 * 0.5 = 568.
    EXPECT_EQ((std::vector<float>{reset.x, reset.y, reset.w, reset.h}), (std::vector<float>{0, 0, 284, 568}));

    // This variant is neither scaled nor flipped; the four numbers reach GL as they are.
    state->setScissorPixels(1, 2, 3, 4);
    f::gl().GetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::vector<GLint>(box, box + 4)), (std::vector<GLint>{1, 2, 3, 4}));

    state->setViewport(10, 20, 100, 50);
    GLint viewport[4] = {};
    f::gl().GetIntegerv(GL_VIEWPORT, viewport);
    // Unlike the scissor, the viewport takes pixels: the 0.5 scale is not applied and only y is
    // flipped, to 1066.
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{10, 1136 - 20 - 50, 100, 50}));
    state->resetViewport();
    f::gl().GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{0, 0, 568, 1136}));
}

TEST_F(GfxRenderStateTest, ScissorWithBrokenScaleDoesNotBlowUp) {
    // A scale of 0 cannot be divided by. The expected box is the one a scale of 1 would give: size
    // unchanged, y = 180 - 20 - 40 = 120.
    f::setScreenSize(320, 180, 0.0f);
    RecordingGl recording;
    EXPECT_TRUE(state->setScissor(10, 20, 30, 40));
    EXPECT_EQ(recording.named("glScissor")[0].args, (std::vector<double>{10, 180 - 60, 30, 40}));
}

TEST_F(GfxRenderStateTest, DepthAndCullModes) {
    struct DepthCase {
        int32_t mode;
        bool write;
        bool enabled;
        GLint function;
        GLboolean mask;
    };
    // Each case starts from depth test off, function LESS, writes on.
    const DepthCase cases[] = {
        {0, false, false, GL_LESS, GL_TRUE},  // mode 0 leaves depth writes alone
        {1, false, true, GL_LEQUAL, GL_FALSE},
        {2, true, true, GL_GEQUAL, GL_TRUE},
        {3, false, true, GL_LESS, GL_FALSE},
        {4, false, false, GL_LESS, GL_TRUE},  // unknown: nothing changes
    };
    for (const DepthCase& c : cases) {
        // GL state outlives a case. Without this reset, a mode that changes nothing would show the
        // values of the case before it.
        f::gl().Disable(GL_DEPTH_TEST);
        f::gl().DepthFunc(GL_LESS);
        f::gl().DepthMask(GL_TRUE);
        state->setDepthTest(c.mode, c.write);
        GLint function = 0;
        GLboolean mask = GL_FALSE;
        f::gl().GetIntegerv(GL_DEPTH_FUNC, &function);
        f::gl().GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(f::gl().IsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.enabled) << c.mode;
        EXPECT_EQ(function, c.function) << c.mode;
        EXPECT_EQ(mask, c.mask) << c.mode;
    }
    // The last case left the mask at GL_TRUE, so the GL_FALSE read below can only come from this
    // call. The local starts at GL_TRUE for the same reason.
    state->setDepthWrite(false);
    GLboolean mask = GL_TRUE;
    f::gl().GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);

    const std::pair<int32_t, GLint> culls[] = {{1, GL_BACK}, {2, GL_FRONT}};
    for (const auto& [mode, face] : culls) {
        state->setCullMode(mode);
        GLint culled = 0;
        f::gl().GetIntegerv(GL_CULL_FACE_MODE, &culled);
        EXPECT_TRUE(f::gl().IsEnabled(GL_CULL_FACE));
        EXPECT_EQ(culled, face);
    }
    // An unknown cull mode changes nothing: culling stays on from mode 2 until mode 0 turns it
    // off.
    state->setCullMode(7);
    EXPECT_TRUE(f::gl().IsEnabled(GL_CULL_FACE));
    state->setCullMode(0);
    EXPECT_FALSE(f::gl().IsEnabled(GL_CULL_FACE));
}

TEST_F(GfxRenderStateTest, ClearAndDestructionResetTheBindingCache) {
    // Values 5 to 8 differ from the empty mark -1, so the reset done by clear is visible in each
    // unit.
    for (int unit = 0; unit < 4; ++unit) f::textureBindingCache()[unit] = 5 + unit;
    {
        RecordingGl recording;
        state->clear();
        ASSERT_EQ(recording.count("glClear"), 1u);
        // Clear flags 2: colour and depth, no stencil.
        EXPECT_EQ(recording.named("glClear")[0].args,
                  std::vector<double>{GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT});
    }
    for (int unit = 0; unit < 4; ++unit) EXPECT_EQ(f::textureBindingCache()[unit], -1) << unit;

    // The clear colour came from the screen record's default (white).
    GLfloat colour[4] = {};
    f::gl().GetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_EQ((std::vector<float>(colour, colour + 4)), (std::vector<float>{1, 1, 1, 1}));

    // Blend mode 3 and cache value 9 are set so that the return to 0 and -1 has to be the work of
    // destroyGfxState.
    state->setBlendMode(3);
    for (int unit = 0; unit < 4; ++unit) f::textureBindingCache()[unit] = 9;
    f::destroyGfxState();
    EXPECT_EQ(f::g_gfxState, nullptr);
    EXPECT_EQ(f::currentBlendMode(), 0);
    for (int unit = 0; unit < 4; ++unit) EXPECT_EQ(f::textureBindingCache()[unit], -1) << unit;

    // Clear flags 1 add the stencil.
    f::createGfxState(1);
    RecordingGl recording;
    // The fixture's own pointer still refers to the destroyed state, so from here on the new one
    // is reached through g_gfxState.
    f::g_gfxState->clear();
    // Colour is cleared with either flag value; 1 adds stencil and leaves depth out, where 2 did
    // the opposite.
    EXPECT_EQ(recording.named("glClear")[0].args, std::vector<double>{GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT});
}

}  // namespace
