/*
 * Holds the frame in an offscreen target and draws it onto the screen through one of several
 * effects. After create, a frame calls begin, draws its scene, calls updateBlur and then present
 * or presentOpaque. updateBlur is needed for every effect, because it is what ends rendering into
 * the target. replaceTarget sets the current picture aside so that present can lay it over the new
 * one while the overlay is on.
 */
#include "visual/render/PostEffectTarget.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFactory.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/TextureOffscreen.h"
#include "platform/shell/FramePasses.h"
#include "visual/render/RenderHooks.h"

namespace kv {

PostEffectTarget::~PostEffectTarget() { destroy(); }

// Takes the pointer by reference and clears it, so releasing the same slot again does nothing.
void PostEffectTarget::deleteTarget(f::TextureOffscreen*& target) {
    if (!target) return;
    target->destroy();
    delete target;
    target = nullptr;
}

// Can be called again, for example after a size change, since it releases the old targets first.
// Without a platform no target exists, and the drawing methods return early. Colour and parameters
// go back to neutral values, but the chosen effect is kept.
void PostEffectTarget::create() {
    destroy();
    f::GfxPlatform* platform = f::GfxPlatform::current();
    if (!platform) return;
    colour_[0] = colour_[1] = colour_[2] = colour_[3] = 1.0f;
    effectParams_[0] = effectParams_[1] = effectParams_[2] = 0.0f;
    effectParams_[3] = 1.0f;
    // A UI scale of 2 gives 0.5, and a scale of zero or less counts as 1. Below, a value other
    // than 1 turns on linear filtering.
    scale_ = f::g_screenMetrics.uiScale > 0.0f ? 1.0f / f::g_screenMetrics.uiScale : 1.0f;
    size_[0] = f::g_screenMetrics.pixelWidth;
    size_[1] = f::g_screenMetrics.pixelHeight;
    target_ = platform->createTextureOffscreen();
    // Drawn back onto the screen pixel for pixel.
    target_->init(size_[0], size_[1],
                  f::TextureOffscreen::kExactMag | (scale_ == 1.0f ? 0 : f::TextureOffscreen::kLinear));
    // The blur works at a quarter of each side, rounded down: 1920 by 1080 becomes 480 by 270.
    blurSize_[0] = size_[0] >> 2;
    blurSize_[1] = size_[1] >> 2;
    for (f::TextureOffscreen*& blur : blur_) {
        blur = platform->createTextureOffscreen();
        blur->init(blurSize_[0], blurSize_[1], f::TextureOffscreen::kLinear);
    }
    // With the identity matrix set in drawQuad, a quad of side 2 fills clip space from -1 to 1.
    quad_ = f::createQuadMeshPT(2.0f, 2.0f, true);
}

void PostEffectTarget::destroy() {
    deleteTarget(target_);
    deleteTarget(previous_);
    deleteTarget(blur_[0]);
    deleteTarget(blur_[1]);
    delete quad_;
    quad_ = nullptr;
    overlayOn_ = false;
}

void PostEffectTarget::setColour(const float colour[4]) {
    for (int i = 0; i < 4; ++i) colour_[i] = colour[i];
}

void PostEffectTarget::setEffectParams(const float params[4]) {
    for (int i = 0; i < 4; ++i) effectParams_[i] = params[i];
}

void PostEffectTarget::begin() {
    if (!target_) return;
    const float clear[4] = {0, 0, 0, 0};
    target_->beginRender({size_[0], size_[1]}, clear);
}

// A null texture leaves the current binding alone, and a null colour leaves the colour uniform
// unset. Callers with extra uniforms select the same slot and set them before calling this.
void PostEffectTarget::drawQuad(f::TextureOffscreen* texture, int32_t slot, const float colour[4]) {
    if (!quad_) return;
    f::ShaderI* shader = renderShaders().use(slot);
    const f::Matrix4 identity = f::Matrix4::identity();
    shader->setMatrix4(f::kUniformMvp, identity.m);
    // The whole target: render targets are stored upright on OpenGL ES.
    if (shader->hasUniform(f::kUniformRect)) shader->setVec4(f::kUniformRect, 0.0f, 0.0f, 1.0f, 1.0f);
    if (colour && shader->hasUniform(f::kUniformColor))
        shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
    if (texture) texture->bindAsTexture(0);
    renderDrawMesh(quad_, quad_->buffer.indexCount);
}

void PostEffectTarget::updateBlur() {
    if (!target_) return;
    f::FramePassScope timed(f::FramePass::Post);
    // Must come before the effect test, since the target has to be closed even when no blur
    // follows.
    target_->endRender();
    if (effect_ != 3) return;
    f::GfxStateImpl& state = renderState();
    const float clear[4] = {0, 0, 0, 0};
    const float white[4] = {1, 1, 1, 1};
    state.setBlendMode(0);
    blur_[0]->beginRender({blurSize_[0], blurSize_[1]}, clear);
    drawQuad(target_, 14, white);
    blur_[0]->endRender();
    // Five passes ping-pong between the two targets; the result ends in target 1.
    const float steps[5] = {0, 1, 2, 2, 3};
    // Pass k reads target k % 2 and writes the other, so a pass never samples the target it is
    // writing. The number of passes must stay odd for the result to land in target 1, which
    // present binds.
    for (int k = 0; k < 5; ++k) {
        f::TextureOffscreen* into = blur_[(k + 1) % 2];
        into->beginRender({blurSize_[0], blurSize_[1]}, clear);
        if (k > 0) renderShaders().release();
        f::ShaderI* shader = renderShaders().use(42);
        if (shader->hasUniform(f::kUniformSpecific12)) shader->setVec4(f::kUniformSpecific12, 0.5f, 0.5f, 0.0f, 0.0f);
        // Passes the size of one texel, 1 / 480 for a width of 480. A side that was shifted down
        // to 0 counts as 1 to avoid dividing by zero.
        if (shader->hasUniform(f::kUniformSpecific11))
            shader->setVec4(f::kUniformSpecific11, 1.0f / static_cast<float>(blurSize_[0] > 0 ? blurSize_[0] : 1),
                            1.0f / static_cast<float>(blurSize_[1] > 0 ? blurSize_[1] : 1), steps[k], 0);
        const f::Matrix4 identity = f::Matrix4::identity();
        shader->setMatrix4(f::kUniformMvp, identity.m);
        blur_[k % 2]->bindAsTexture(0);
        renderDrawMesh(quad_, quad_->buffer.indexCount);
        into->endRender();
    }
    state.resetViewport();
    renderShaders().release();
}

void PostEffectTarget::present() {
    if (!target_) return;
    f::FramePassScope timed(f::FramePass::Post);
    // The quad covers the screen whatever its depth holds: testing and
    // writing it only costs (the pages over it clear it anyway).
    renderState().setDepthTest(0, false);
    renderState().setBlendMode(0);
    // The comparison is exact: only pure opaque white takes the plain shader, and any other colour
    // takes the tinted one.
    const bool plain = colour_[0] == 1 && colour_[1] == 1 && colour_[2] == 1 && colour_[3] == 1;
    switch (effect_) {
        case 0: drawQuad(target_, plain ? 14 : 13, colour_); break;
        case 1: {
            f::ShaderI* shader = renderShaders().use(15);
            if (shader->hasUniform(f::kUniformSpecific11)) shader->setVec2(f::kUniformSpecific11, colour_[3], 1.0f);
            drawQuad(target_, 15, colour_);
            break;
        }
        case 2: {
            f::ShaderI* shader = renderShaders().use(49);
            if (shader->hasUniform(f::kUniformSpecific11))
                shader->setVec4(f::kUniformSpecific11, effectParams_[0], effectParams_[1], effectParams_[2], effectParams_[3]);
            const float white[4] = {1, 1, 1, 1};
            drawQuad(target_, 49, white);
            break;
        }
        case 3: {
            f::ShaderI* shader = renderShaders().use(45);
            if (shader->hasUniform(f::kUniformSpecific11)) shader->setFloat(f::kUniformSpecific11, blurAmount_);
            // The blurred picture goes on texture unit 1, because drawQuad binds the sharp one on
            // unit 0.
            blur_[1]->bindAsTexture(1);
            drawQuad(target_, 45, nullptr);
            break;
        }
        default: break;
    }
    renderShaders().release();
    // The set-aside picture is drawn last and with blending, so it lies over the new one in the
    // overlay colour.
    if (overlayOn_ && previous_) {
        renderState().setBlendMode(1);
        drawQuad(previous_, 13, overlayColour_);
        renderShaders().release();
    }
}

// Presents while leaving the screen's alpha at 1: it clears to opaque black and then blocks alpha
// writes while the quad is drawn.
void PostEffectTarget::presentOpaque() {
    if (!target_) return;
    // Without GL (the dummy graphics platform) there is no alpha to keep.
    if (!f::glApiLoaded()) {
        present();
        return;
    }
    f::GlApi& gl = f::gl();
    float clearColour[4] = {0, 0, 0, 0};
    // The clear colour is GL state that other code may rely on, so it is saved here and put back
    // after the clear.
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    // A scissor would limit the clear to its rectangle and leave old alpha outside it.
    renderState().disableScissor();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.ClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    // Must follow the clear, because the colour mask applies to clears as well and would keep
    // alpha from being set to 1.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    present();
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The current target becomes the previous picture and an older one is released, so at most one is
// kept. Call this outside begin and updateBlur, because updateBlur ends rendering on whichever
// target is current.
void PostEffectTarget::replaceTarget(bool linear) {
    f::GfxPlatform* platform = f::GfxPlatform::current();
    if (!platform || !target_) return;
    deleteTarget(previous_);
    previous_ = target_;
    target_ = platform->createTextureOffscreen();
    target_->init(size_[0], size_[1], f::TextureOffscreen::kExactMag | (linear ? f::TextureOffscreen::kLinear : 0));
}

// The colour is read even when turning the overlay off, so it must always point to four values.
// Turning it off also releases the previous picture.
void PostEffectTarget::setOverlay(bool on, const float colour[4]) {
    overlayOn_ = on;
    for (int i = 0; i < 4; ++i) overlayColour_[i] = colour[i];
    if (!on) deleteTarget(previous_);
}

}  // namespace kv
