/*
 * Draws a spinning gem or coin model inside a UI node, as a dark enlarged outline with the
 * textured model over it. prepare() loads model and texture and registers with GfxCache, whose
 * releaseGpu and restoreGpu calls drop and reload the texture. render() borrows the global camera
 * and render state for its two passes, then puts them back and restarts 2D drawing for the UI that
 * follows. release() undoes prepare() and may be called repeatedly.
 */
#include "menus/shop/UIGemRenderer.h"

#include <cmath>

#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/ui/UIHost.h"
#include "foundation/models/ResourceObject.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/menu/FlagCloth.h"
#include "visual/render/RenderHooks.h"
#include "visual/resources/ModelGraphics.h"

namespace kv {

namespace {

// Both arrays are indexed by fileIndex, so a model and its texture must keep the same position.
constexpr const char* kModels[2] = {"/world/3d/unit/kv_unit67_body0.res", "/world/3d/unit/kv_unit70_body0.res"};
constexpr const char* kTextures[2] = {"/raw/gfx/unit/unit67.png", "/raw/gfx/unit/unit70.png"};
constexpr int32_t kShaderSlot = 24;
constexpr float kEye[3] = {0.0f, 0.6f, 3.0f};
// A unit vector, (0, 2, 1) divided by the square root of 5: the squares 0.8 and 0.2 add up to 1. A
// new direction should be normalised too.
constexpr float kLight[3] = {0.0f, 0.8944272f, 0.4472136f};

// A kind other than gems shows the coin.
int32_t fileIndex(int32_t kind) { return kind == 0 ? 0 : 1; }

// Matrices are column-major, with the translation at m[12] to m[14]. At a quarter turn m[2] is -1
// and m[8] is 1, so x turns to -z and z to x.
f::Matrix4 rotationY(float angle)
{
    f::Matrix4 r = f::Matrix4::identity();
    r.m[0] = std::cos(angle);
    r.m[2] = -std::sin(angle);
    r.m[8] = std::sin(angle);
    r.m[10] = std::cos(angle);
    return r;
}

f::Matrix4 rotationX(float angle)
{
    f::Matrix4 r = f::Matrix4::identity();
    r.m[5] = std::cos(angle);
    r.m[6] = std::sin(angle);
    r.m[9] = -std::sin(angle);
    r.m[10] = std::cos(angle);
    return r;
}

f::Matrix4 uniformScale(float s)
{
    f::Matrix4 r = f::Matrix4::identity();
    r.m[0] = r.m[5] = r.m[10] = s;
    return r;
}

void drawPass(f::ShaderI* shader, const ResourceObject& model, f::Texture* texture, const f::Matrix4& local,
              const float colour[4])
{
    const f::Matrix4 mvp = computeModelViewProjection(local);
    if (shader != nullptr) {
        if (shader->hasUniform(f::kUniformColor)) {
            shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
        }
        if (shader->hasUniform(f::kUniformLight)) {
            shader->setVec4(f::kUniformLight, kLight[0], kLight[1], kLight[2], 0.0f);
        }
        if (shader->hasUniform(f::kUniformModelViewInv)) {
            const f::Matrix4 modelView = f::g_camera.view * local;
            shader->setMatrix4(f::kUniformModelViewInv, modelView.m);
        }
    }
    drawMeshTextured(engineMeshOf(model.m_mesh.get()), texture, mvp);
    drawMeshTextured(engineMeshOf(model.m_fillMesh.get()), texture, mvp);
}

}  // namespace

UIGemRenderer::UIGemRenderer() = default;

UIGemRenderer::~UIGemRenderer() { release(); }

void UIGemRenderer::prepare(int32_t kind)
{
    // Releasing first lets one renderer be prepared again for another kind without registering
    // twice or keeping the old texture.
    release();
    m_kind = kind;
    m_spin = 0.0f;
    f::GfxCache::registerDisposable(this);
    m_registered = true;
    loadTexture();
    auto model = std::make_unique<ResourceObject>();
    if (model->loadModel(kModels[fileIndex(kind)]) != ResourceObject::LoadOk || !model->hasMeshes()) {
        // A popup without its model still counts, toasts and flies.
        model->releaseModel();
        return;
    }
    // m_model is set only after the upload, so render() can take a non-null pointer to mean a
    // model with meshes that is ready to draw.
    model->uploadModel();
    m_model = std::move(model);
}

void UIGemRenderer::release()
{
    if (m_registered) {
        f::GfxCache::unregisterDisposable(this);
        m_registered = false;
    }
    releaseTexture();
    if (m_model != nullptr) {
        m_model->releaseModel();
        m_model.reset();
    }
}

void UIGemRenderer::releaseTexture()
{
    if (m_texture != nullptr) {
        f::GfxCache::releaseTexture(m_texture);
        m_texture = nullptr;
    }
}

void UIGemRenderer::loadTexture()
{
    releaseTexture();
    m_texture = f::GfxCache::acquireTexture(kTextures[fileIndex(m_kind)], 0, true, true);
}

int UIGemRenderer::releaseGpu()
{
    releaseTexture();
    return 0;
}

int UIGemRenderer::restoreGpu()
{
    loadTexture();
    return 0;
}

void UIGemRenderer::render(f::UINode* node, f::Matrix4& matrix, const float*)
{
    f::GfxStateImpl& state = renderState();
    state.disableScissor();
    // Spin and position advance before the model test, so they stay current even when the model
    // failed to load.
    m_spin += f::uiHost().frameDeltaTime();
    m_position[0] = matrix.m[12];
    m_position[1] = matrix.m[13];
    m_position[2] = 0.0f;
    if (node == nullptr || m_model == nullptr) {
        return;
    }
    // The tilt about x applies first, then the turn about y. At m_spin 0 the model is only tilted
    // by 0.8 radians; at 1 the angles are 2.0 about y and 1.55 about x.
    const f::Matrix4 turn = rotationY(2.0f * m_spin) * rotationX(0.75f * m_spin + 0.8f);
    const f::Matrix4 outline = turn * uniformScale(OutlineScale);

    const FlagCloth::Viewport view = FlagCloth::computeViewport(*node, matrix);
    // A copy, not a reference: the global camera is overwritten next and restored from this at the
    // end.
    const f::Camera camera = f::g_camera;
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    f::g_camera.projection = f::perspectiveMatrix(screen.fovDegrees, view.aspect, screen.nearDistance,
                                                  screen.farDistance);
    f::g_camera.view = f::lookAtMatrix(f::Vector3{kEye[0], kEye[1], kEye[2]}, f::Vector3{0.0f, 0.0f, 0.0f},
                                       f::Vector3{0.0f, 1.0f, 0.0f});
    state.clearDepth();
    state.setViewport(static_cast<int32_t>(view.left), static_cast<int32_t>(view.top),
                      static_cast<int32_t>(view.width), static_cast<int32_t>(view.height));

    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f::ShaderI* shader = bindShaderWithColor(kShaderSlot, white);
    // The outline: the enlarged model's front faces, dark, without depth.
    const float outlineColour[4] = {-1.0f, -1.0f, -1.0f, 0.0f};
    state.setCullMode(2);
    state.setDepthTest(0, false);
    drawPass(shader, *m_model, m_texture, outline, outlineColour);
    const float plain[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The model itself tests and writes depth, so its nearer parts hide the farther ones. Drawn
    // second, it covers the outline except for the rim that sticks out.
    state.setCullMode(1);
    state.setDepthTest(1, true);
    drawPass(shader, *m_model, m_texture, turn, plain);

    // The UI draws with other settings, so cull, depth, blend and viewport are put back first. The
    // camera returns before Draw2D::begin, so that 2D drawing does not start with the model's
    // camera.
    state.setCullMode(0);
    state.setDepthTest(0, false);
    state.setBlendMode(1);
    state.resetViewport();
    f::ShaderTable::release();
    f::g_camera = camera;
    f::Draw2D::begin(13, screen.uiScale);
}

}  // namespace kv
