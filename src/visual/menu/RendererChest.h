#pragma once

#include <cstdint>

#include "engine/anim/UIAnim.h"
#include "engine/gfx/Camera.h"
#include "visual/menu/ChestModels.h"

namespace f {
class ShaderI;
class UINode;
}  // namespace f

namespace kv {

// Draws one chest in a small perspective view fitted to a UI node: the pool
// it rises from, the body and lid hopping on a looping tree, a spin once it
// is ready, a bob and wobble while it is not, and a halo (green ready, blue
// waiting, orange boosted). Kinds 8 and 9 (offers and popups) have no pool
// and are never cut at the rim.
class RendererChest : public UIAnim::Listener {
public:
    enum Tag : intptr_t { TagPedestal = 0, TagBody = 1, TagLid = 2, TagNothing = 3 };
    static constexpr float DefaultSpinSpeed = 0.02f;
    static constexpr float Frame = 1.0f / 60.0f;

    RendererChest() = default;
    ~RendererChest() override;
    RendererChest(const RendererChest&) = delete;
    RendererChest& operator=(const RendererChest&) = delete;

    void init(int32_t kind, bool clearDepth, float depthOffset);
    // A row the table does not hold (damaged chest data) shows row 0.
    void setChestType(int32_t row) { m_row = row >= 0 && row < ChestModels::RowCount ? row : 0; }
    // waiting: not yet ready (unlocking, filling); progress 1 is a chest
    // fully in view, 0 one sunk 5.5 below.
    void setProgress(bool waiting, float progress);
    void clearAnimation();
    // One frame of the node: the tree advances a fixed 1/60 s.
    void render(const f::UINode& node, const f::Matrix4& matrix, bool greyed);
    void setHighlight(bool on) { m_highlight = on; }
    void setFixedAngle(float angle) { m_fixedAngle = angle; }
    float fixedAngle() const { return m_fixedAngle; }
    void setAngle(float angle) { m_angle = angle; }

    void drawAnimNode(UIAnim& node, const float world[16]) override;
    // The pulse every highlighted chest shares, back to its start (fixed
    // pictures).
    static void resetSharedPhase();

    int32_t kind() const { return m_kind; }
    int32_t row() const { return m_row; }
    bool waiting() const { return m_waiting; }
    float progress() const { return m_progress; }
    float smoothedProgress() const { return m_smoothed; }
    float angle() const { return m_angle; }
    float spinSpeed() const { return m_spinSpeed; }
    bool highlighted() const { return m_highlight; }
    bool hasPedestal() const;
    // The body's (and lid's) loop length this frame: 6 s hops, 1 s never.
    float bodyLoopLength() const { return m_loopLength; }
    float bodyHeight() const;
    // This frame's halo: whether one was drawn and its colour.
    bool haloShown() const { return m_haloShown; }
    const float* haloColour() const { return m_haloColour; }
    // The rim line in GL pixels (from the bottom): parts below it are cut.
    float rimY() const { return m_rim[1]; }
    // The body's model matrix of the last frame.
    const f::Matrix4& bodyMatrix() const { return m_bodyMatrix; }

private:
    void drawParts(std::vector<ChestModels::Part>& parts, const f::Matrix4& model, const UIAnim& node, bool pedestal,
                   int32_t lidRow);
    void drawHalo();
    // Smoothed progress, angle and bob: advanced once a frame.
    void stepFrame();
    bool cutAtRim() const { return m_kind != 8 && m_kind != 9; }

    UIAnim m_root;
    UIAnim* m_pedestal = nullptr;
    UIAnim* m_lid = nullptr;
    UIAnim* m_body = nullptr;
    float m_light[3] = {0.0f, 0.8944272f, 0.4472136f};
    float m_rim[2] = {0.0f, 0.0f};
    float m_progress = 0.0f;
    float m_smoothed = 0.0f;
    bool m_waiting = false;
    bool m_greyed = false;
    float m_angle = 0.0f;
    bool m_highlight = false;
    float m_fixedAngle = 0.0f;
    float m_spinSpeed = DefaultSpinSpeed;
    float m_wobble = 0.0f;
    float m_pedestalPhase = 0.0f;
    float m_depthOffset = 0.0f;
    int32_t m_kind = 0;
    int32_t m_row = 0;
    float m_bodyY = 0.0f;
    float m_loopLength = 6.0f;
    float m_viewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // width, height, left, top
    float m_aspect = 1.0f;
    ChestModels::Part* m_halo = nullptr;
    bool m_haloShown = false;
    float m_haloPhase = 0.0f;
    float m_haloColour[3] = {0.0f, 0.0f, 0.0f};
    bool m_clearDepth = false;
    f::ShaderI* m_shader = nullptr;
    f::Matrix4 m_bodyMatrix = f::Matrix4::identity();
};

}  // namespace kv
