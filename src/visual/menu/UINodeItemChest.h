#pragma once

#include <cstdint>

#include "engine/ui/UINode.h"
#include "visual/menu/RendererChest.h"

namespace kv {

// The chest widget (UI type 14, as the tooltip; nothing tells game widgets
// apart by type): a 3D chest drawn in its parent's rectangle
// by its own renderer. The look follows the progress pair: (false, <0)
// empty, (false, 0..0.5) arriving, (false, 0.5) waiting, (true, 0.5..1)
// unlocking, (false, 1) ready and spinning; a highlighted (boosted) chest
// glows orange.
class UINodeItemChest : public f::UINode {
public:
    static constexpr int32_t TypeId = 14;
    // Node flag that draws the chest in grey.
    static constexpr uint32_t Greyed = 0x200;

    // A chest widget filling parent (which owns it, drawn before its other
    // children): kind picks the look (8 and 9: offers, no pool), chestType
    // the model row; clearDepth clears the depth buffer before it draws.
    static UINodeItemChest* create(f::UINode* parent, int32_t kind, int32_t chestType, int32_t clearDepth,
                                   float depthOffset);
    ~UINodeItemChest() override;

    const char* getTypeName() const override { return "PChest"; }
    int32_t getType() const override { return TypeId; }
    void draw(f::Matrix4& matrix, const float colour[4]) override;
    void update(float) override {}
    bool touchDown(int32_t, float, float, float) override { return true; }
    bool touchUp(int32_t, float, float) override { return true; }
    bool touchMove(int32_t, float, float, float, float, float) override { return true; }
    bool touchCancel(int32_t, float, float) override { return false; }
    bool canDraw() const override { return true; }

    void setChestType(int32_t type) { m_renderer.setChestType(type); }
    void setProgress(bool active, float value) { m_renderer.setProgress(active, value); }
    void setHighlight(bool on) { m_renderer.setHighlight(on); }
    // Stops whatever the chest plays: called before the widget goes.
    void clearAnimation() { m_renderer.clearAnimation(); }

    int32_t chestType() const { return m_renderer.row(); }
    int32_t variant() const { return m_renderer.kind(); }
    bool active() const { return m_renderer.waiting(); }
    float progress() const { return m_renderer.progress(); }
    bool highlighted() const { return m_renderer.highlighted(); }
    RendererChest& renderer() { return m_renderer; }
    const RendererChest& renderer() const { return m_renderer; }

private:
    RendererChest m_renderer;
};

}  // namespace kv
