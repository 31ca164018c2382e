#pragma once

#include <cstdint>

#include "engine/ui/UINode.h"
#include "visual/menu/AvatarRenderer.h"

namespace kv {

// The player's 3-D leader in a UI node (layout type "PAvatar"): it takes
// its parent's place and size, draws through its leader renderer, and
// swallows touches without telling anyone.
class UINodeItemAvatar : public f::UINode {
public:
    // 14 is the tooltip's, 15 the chest widget's, 16 the progress road's.
    static constexpr int32_t TypeId = 17;

    // Appended to parent (which owns it); the renderer is started.
    static UINodeItemAvatar* create(f::UINode* parent);
    ~UINodeItemAvatar() override;

    const char* getTypeName() const override { return "PAvatar"; }
    int32_t getType() const override { return TypeId; }
    void draw(f::Matrix4& matrix, const float colour[4]) override;
    void update(float) override {}
    bool touchDown(int32_t, float, float, float) override { return true; }
    bool touchUp(int32_t, float, float) override { return true; }
    bool touchMove(int32_t, float, float, float, float, float) override { return true; }
    bool touchCancel(int32_t, float, float) override { return false; }
    bool canDraw() const override { return true; }

    AvatarRenderer& renderer() { return m_renderer; }

private:
    AvatarRenderer m_renderer;
};

}  // namespace kv
