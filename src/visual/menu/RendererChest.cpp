/*
 * Draws one chest in its own small perspective view and leaves the 2-D drawing state ready again
 * afterwards. init() builds a tree of pool, body and lid nodes, told apart by a tag in each node's
 * user value. render() sets shader, camera and scissor line, then updates and draws the tree,
 * which calls back into drawAnimNode(). The body's callback advances spin, bob and smoothed
 * progress through stepFrame(), and the lid reuses the results. drawParts() only notes a halo
 * part, and render() draws it last, over the finished chest.
 */
#include "visual/menu/RendererChest.h"

#include <cmath>
#include <cstdint>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/ui/UINode.h"
#include "foundation/models/ResourceObject.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/menu/FlagCloth.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/RenderMath.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"

namespace kv {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kSunk = 5.5f;
constexpr int32_t kShaderGrey = 24;
constexpr int32_t kShaderEgg = 51;
constexpr int32_t kShaderToonEnv = 57;
constexpr int32_t kShaderHalo = 23;
constexpr int32_t kMaterialHighlight = 3;
constexpr int32_t kMaterialCoin = 22;
constexpr int32_t kMaterialPoolShine = 2;
constexpr int32_t kMaterialGrey = 23;

// Shared by every chest: highlighted chests pulse together.
float g_highlightPhase = 0.0f;

// The tag is stored in the pointer's own bits, so userValue owns nothing and must not be
// dereferenced.
intptr_t tagOf(const UIAnim& node) { return reinterpret_cast<intptr_t>(node.userValue); }
void setTag(UIAnim& node, intptr_t tag) { node.userValue = reinterpret_cast<void*>(tag); }

f::Mesh* meshOf(const ChestModels::Part& part)
{
    return part.model != nullptr ? engineMeshOf(part.model->m_mesh.get()) : nullptr;
}

f::Texture* textureOf(const ChestModels::Part& part)
{
    return part.model != nullptr ? static_cast<f::Texture*>(part.model->m_texture) : nullptr;
}

}  // namespace

RendererChest::~RendererChest() { m_root.clear(); }

void RendererChest::resetSharedPhase() { g_highlightPhase = 0.0f; }

// Rebuilds the tree for a kind. Angle, wobble phase, row and highlight carry over from an earlier
// init, and so does the progress, except for kinds 8 and 9.
void RendererChest::init(int32_t kind, bool clearDepth, float depthOffset)
{
    m_root.clear();
    m_haloPhase = 0.0f;
    m_kind = kind;
    m_depthOffset = depthOffset;
    m_clearDepth = clearDepth;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    m_root.init(nullptr, zero, UIAnim::FLAG_LOOP, 0, 6.0f);
    setTag(m_root, TagNothing);
    // The order counts: the body must be drawn before the lid, because stepFrame() runs on the
    // body and sets the angle and height both use.
    m_pedestal = m_root.addChild();
    m_body = m_root.addChild();
    m_lid = m_root.addChild();
    // Each tween holds the address of its node's own position[1], so the node must stay at that
    // address while the tween lives.
    m_lid->addTween(new UITweenImpulse(2.05f, 4.05f, 0.1f, -0.01f, 0.5f, m_lid->position[1], &m_lid->position[1]));
    m_body->addTween(new UITweenImpulse(2.0f, 4.0f, 0.1f, -0.01f, 0.5f, m_body->position[1], &m_body->position[1]));
    const float side[3] = {-2.0f, 0.0f, 0.0f};
    m_body->init(nullptr, side, UIAnim::FLAG_LOOP, 1, 6.0f);
    m_lid->init(nullptr, side, UIAnim::FLAG_LOOP, 1, 6.0f);
    const float below[3] = {0.0f, -kSunk, 0.0f};
    m_pedestal->init(nullptr, below, 0, 1, 0.0f);
    setTag(*m_body, TagBody);
    setTag(*m_lid, TagLid);
    // These kinds start fully risen, with the smoothed value set as well so they do not climb into
    // view. At 0.01 radians a frame a turn takes about 628 frames, against 314 at the default
    // speed.
    if (kind == 8 || kind == 9) {
        setTag(*m_pedestal, TagNothing);
        m_progress = m_smoothed = 1.0f;
        m_spinSpeed = 0.01f;
    } else {
        setTag(*m_pedestal, TagPedestal);
        m_spinSpeed = DefaultSpinSpeed;
    }
}

// A NaN or infinity would stay in m_smoothed for good, since each frame's easing builds on the
// last. It becomes -1 instead, which sinks the chest and stops the spin.
void RendererChest::setProgress(bool waiting, float progress)
{
    m_waiting = waiting;
    m_progress = std::isfinite(progress) ? progress : -1.0f;
}

void RendererChest::clearAnimation()
{
    m_root.clear();
    m_pedestal = m_body = m_lid = nullptr;
}

// The pointer is null before init() and after clearAnimation(), so it is tested before the tag is
// read.
bool RendererChest::hasPedestal() const { return m_pedestal != nullptr && tagOf(*m_pedestal) == TagPedestal; }

float RendererChest::bodyHeight() const { return m_bodyY; }

void RendererChest::render(const f::UINode& node, const f::Matrix4& matrix, bool greyed)
{
    m_greyed = greyed;
    m_halo = nullptr;
    m_haloShown = false;
    f::ShaderTable::release();
    ChestModels::refreshLabel();
    const float dim[4] = {0.0f, 0.0f, 0.0f, 0.2f};
    // Grey wins over the highlight: a greyed chest keeps the grey shader even while boosted.
    m_shader = bindShaderWithColor(greyed ? kShaderGrey : (m_highlight ? kShaderEgg : kShaderToonEnv), dim);

    const FlagCloth::Viewport view = FlagCloth::computeViewport(node, matrix);
    m_viewport[0] = view.width;
    m_viewport[1] = view.height;
    m_viewport[2] = view.left;
    m_viewport[3] = view.top;
    m_aspect = view.aspect;

    // The widget's view is its own: the camera around it stays.
    const f::Camera saved = f::g_camera;
    // The eye is about 15.7 from the origin (the root of 49 + 196), so the chest lies between the
    // near plane at 5 and the far plane at 30.
    f::g_camera.projection = f::perspectiveMatrix(f::g_screenMetrics.fovDegrees, m_aspect, 5.0f, 30.0f);
    f::g_camera.view = f::lookAtMatrix(f::Vector3{0.0f, 7.0f, 14.0f}, f::Vector3{}, f::Vector3{0.0f, 1.0f, 0.0f});
    f::GfxStateImpl& state = renderState();
    state.setViewport(static_cast<int32_t>(view.left), static_cast<int32_t>(view.top), static_cast<int32_t>(view.width),
                      static_cast<int32_t>(view.height));
    state.setCullMode(1);
    state.setDepthTest(1, true);
    state.setBlendMode(0);
    if (m_clearDepth) {
        state.clearDepth();
    }
    m_light[0] = 0.0f;
    m_light[1] = 0.8944272f;
    m_light[2] = 0.4472136f;

    // The pool's rim on screen, in GL pixels from the bottom.
    const float d = m_depthOffset;
    const f::Vector4 clip = f::transformPoint(f::g_camera.projection * f::g_camera.view,
                                              f::Vector4{0.0f, 3.5f + 0.1f * d, -d, 1.0f});
    const float w = clip.w != 0.0f ? clip.w : 1.0f;
    m_rim[0] = (clip.x / w * 0.5f + 0.5f) * view.width;
    const float projected = (clip.y / w * 0.5f + 0.5f) * view.height;
    // The viewport's top counts downwards and GL rows count upwards, so the viewport's bottom edge
    // is screen height minus top minus height. With a screen of 1000, top 200, height 300 and a
    // rim 100 up in the view, the line is 600.
    m_rim[1] = f::g_screenMetrics.pixelHeightF - view.top - view.height + projected;

    m_root.update(Frame);
    m_root.draw(this, f::Matrix4::identity().m);
    unbindShader(0);
    if (m_halo != nullptr) {
        m_haloPhase += 0.05f;
        drawHalo();
    }
    // These are fixed values for 2-D drawing, not the state found on entry. Only the camera is put
    // back from a copy.
    state.setCullMode(0);
    state.setDepthTest(0, false);
    state.setBlendMode(1);
    state.resetViewport();
    f::g_camera = saved;
    f::ShaderTable::release();
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
}

// Needs m_halo set and its matrix filled in by drawParts() in this same frame. Depth is tested but
// not written, and the opacity swings between 0.4 and 1.0.
void RendererChest::drawHalo()
{
    const float colour[4] = {m_haloColour[0], m_haloColour[1], m_haloColour[2],
                             0.7f + 0.3f * std::sin(m_haloPhase)};
    bindShaderWithColor(kShaderHalo, colour);
    f::GfxStateImpl& state = renderState();
    state.setCullMode(0);
    state.setDepthTest(1, false);
    state.setBlendMode(2);
    drawMeshTextured(meshOf(*m_halo), textureOf(*m_halo), m_halo->matrix);
    m_haloShown = true;
}

// Called by the tree for a node with its world matrix. The pool returns before the scissor is set,
// so only body and lid are cut at the rim.
void RendererChest::drawAnimNode(UIAnim& node, const float world[16])
{
    const intptr_t tag = tagOf(node);
    if (tag == TagNothing || m_shader == nullptr) {
        return;
    }
    const f::Matrix4 nodeWorld = rm::fromArray(world);
    f::GfxStateImpl& state = renderState();
    // Read before the rim cut replaces it, so that the rectangle can be restored at the end.
    const f::GfxStateImpl::Rect outer = state.getScissorRect();
    if (tag == TagPedestal) {
        m_pedestalPhase += 0.02f;
        const f::Matrix4 model = rm::translate(0.0f, 3.0f + 0.15f * std::sin(m_pedestalPhase), m_depthOffset) * nodeWorld;
        drawParts(ChestModels::pool(), model, node, true, -1);
        return;
    }
    if (cutAtRim()) {
        const float screenHeight = f::g_screenMetrics.pixelHeightF;
        state.setScissorPixels(0, static_cast<int32_t>(m_rim[1]), f::g_screenMetrics.pixelWidth,
                               static_cast<int32_t>(screenHeight - m_rim[1]));
    }
    // Once a frame, on the body (drawn before the lid): the lid follows the
    // same angle and height.
    if (tag == TagBody) {
        stepFrame();
    }
    // The tree was already updated this frame, so a new loop length takes effect at the next
    // update.
    node.loopLength = m_loopLength;
    // Read from the right: the node's own hop comes first, then the turn about the vertical axis,
    // then the lift to the shared height.
    const f::Matrix4 model =
        rm::translate(0.0f, m_bodyY, m_depthOffset) * rm::turnY(m_angle - 1.2566371f) * nodeWorld;
    if (tag == TagBody) {
        m_bodyMatrix = model;
    }
    ChestModels::Row* row = ChestModels::row(m_row);
    // A missing row skips the drawing but does not return, because the scissor below must still be
    // put back.
    if (row != nullptr) {
        drawParts(tag == TagBody ? row->body : row->lid, model, node, false, tag == TagLid ? m_row : -1);
    }
    if (cutAtRim()) {
        // A list around the widget may have cut the screen already.
        const f::ScreenMetrics& screen = f::g_screenMetrics;
        if (outer.w > 0.0f && outer.h > 0.0f && (outer.x > 0.0f || outer.y > 0.0f || outer.w < screen.uiWidth ||
                                                  outer.h < screen.uiHeight)) {
            state.setScissor(static_cast<int32_t>(outer.x), static_cast<int32_t>(outer.y),
                             static_cast<int32_t>(outer.w), static_cast<int32_t>(outer.h));
        } else {
            state.disableScissor();
        }
    }
}

void RendererChest::stepFrame()
{
    // Closes 4% of the gap each frame, so a jump from 0 to 1 is half done after 17 frames. The
    // pace follows the number of frames drawn, not elapsed time.
    m_smoothed += (m_progress - m_smoothed) * 0.04f;
    if (m_progress >= 1.0f && !m_waiting) {
        m_angle += m_spinSpeed;
        if (m_angle >= kTwoPi) {
            m_angle -= kTwoPi;
        }
        // The hop tweens begin at about 2 s, so a 1 s loop never reaches them: kind 9 spins when
        // ready but does not hop.
        m_loopLength = m_kind == 9 ? 1.0f : 6.0f;
    } else {
        m_loopLength = 1.0f;
        // Zero stands for no fixed angle. Without one, the chest eases 1% a frame towards a slow
        // swing of 0.2 radians to either side.
        if (m_fixedAngle != 0.0f) {
            m_angle = m_fixedAngle;
        } else {
            m_angle += (0.2f * std::sin(0.5f * m_wobble) - m_angle) * 0.01f;
        }
    }
    float bob = 3.0f;
    if (m_smoothed <= 1.0f) {
        // Kinds 3 to 6 hold still at 3.0 while below 0.49, and their wobble phase stops too, so
        // the bob later resumes where it left off.
        const bool sinks = m_kind >= 3 && m_kind <= 6;
        if (!sinks || m_smoothed >= 0.49f) {
            m_wobble += 0.02f;
            const float h = sinks ? 0.13f : (m_kind == 2 || m_kind == 10 || m_kind == 11 ? 0.14f : 0.12f);
            bob = 3.0f + h * std::sin(m_wobble);
        }
    }
    // Leaving the bob aside, a smoothed progress of 1 gives 3.0, 0.5 gives 0.25 and 0 gives -2.5.
    m_bodyY = (m_smoothed - 1.0f) * kSunk + bob;
}

void RendererChest::drawParts(std::vector<ChestModels::Part>& parts, const f::Matrix4& model, const UIAnim& node,
                              bool pedestal, int32_t lidRow)
{
    f::ShaderI* shader = m_shader;
    f::Matrix4 normal = f::Matrix4::identity();
    rm::normalMatrix(model, node.scale, normal);
    f::Matrix4 viewNormal = f::Matrix4::identity();
    rm::normalMatrix(f::g_camera.view * model, nullptr, viewNormal);
    const f::Matrix4 mvp = f::g_camera.projection * f::g_camera.view * model;
    if (m_highlight) {
        // The phase moves on with each call, so one highlighted chest with pool, body and lid adds
        // 0.03 a frame. The factor k runs from 0 to 2.
        g_highlightPhase += 0.01f;
        const float k = 1.0f + std::sin(g_highlightPhase);
        if (shader->hasUniform(f::kUniformColor)) {
            shader->setVec4(f::kUniformColor, 0.5f * k, 0.4117647f * k, k / 6.0f, 0.0f);
        }
    } else if (shader->hasUniform(f::kUniformColor)) {
        shader->setVec4(f::kUniformColor, 0.0f, 0.0f, 0.0f, 0.2f);
    }
    if (shader->hasUniform(f::kUniformColor2)) shader->setVec4(f::kUniformColor2, 0.1f, 0.1f, 0.1f, 0.0f);
    if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, m_light[0], m_light[1], m_light[2], 0.0f);
    if (shader->hasUniform(f::kUniformModelViewInv)) shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    if (f::Texture* ramp = UnitResources::toonRamp(0)) {
        f::GfxCache::bindTexture(ramp, 2);
    }
    renderState().setBlendMode(0);
    if (!m_greyed && shader->hasUniform(f::kUniformView)) shader->setMatrix4(f::kUniformView, viewNormal.m);
    for (size_t i = 0; i < parts.size(); ++i) {
        ChestModels::Part& part = parts[i];
        if (part.material < 0) {
            // The halo: drawn after the chest, only while it is ready or waiting.
            if (m_greyed || (m_progress < 1.0f && !m_waiting)) {
                continue;
            }
            const bool ready = m_progress >= 1.0f && !m_waiting;
            m_haloColour[0] = ready ? 0.2f : 0.1f;
            m_haloColour[1] = ready ? 1.0f : 0.1f;
            m_haloColour[2] = ready ? 0.2f : 0.8f;
            if (m_highlight) {
                m_haloColour[0] = 1.0f;
                m_haloColour[1] = 0.5f;
                m_haloColour[2] = 0.1f;
            }
            // The matrix is kept in the part for drawHalo(). The pointer leads into the caller's
            // vector, so that vector must not change before render() is done with it.
            part.matrix = mvp;
            m_halo = &part;
            continue;
        }
        if (m_greyed) {
            drawMeshTextured(meshOf(part), UnitResources::material(kMaterialGrey), mvp);
            continue;
        }
        f::Texture* material = pedestal ? UnitResources::material(kMaterialCoin) : part.materialTexture;
        if (material != nullptr) {
            f::GfxCache::bindTexture(material, 1);
        }
        if (pedestal) {
            if (f::Texture* shine = UnitResources::material(kMaterialPoolShine)) f::GfxCache::bindTexture(shine, 3);
        } else if (m_highlight) {
            if (f::Texture* shine = UnitResources::material(kMaterialHighlight)) f::GfxCache::bindTexture(shine, 3);
        }
        // bindLabel() supplies this part's texture, so none is passed to the draw call.
        if (lidRow == ChestModels::LabelRow && i == static_cast<size_t>(ChestModels::LabelLidPart)) {
            ChestModels::bindLabel();
            drawMeshTextured(meshOf(part), nullptr, mvp);
        } else {
            drawMeshTextured(meshOf(part), textureOf(part), mvp);
        }
    }
}

}  // namespace kv
