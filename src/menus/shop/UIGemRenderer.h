#pragma once

#include <cstdint>
#include <memory>

#include "engine/gfx/GfxDisposable.h"
#include "engine/ui/UINode.h"

namespace f {
class Texture;
}

namespace kv {

class ResourceObject;

// Draws a slowly tumbling gem (kind 0) or coin (kind 1) with its outline
// inside a node; its texture follows the graphics context.
class UIGemRenderer : public f::UINodeCustomRenderer, public f::GfxCacheDisposableItem {
public:
    static constexpr float OutlineScale = 1.1f;

    UIGemRenderer();
    ~UIGemRenderer() override;

    // Loads the kind's model and texture; a missing or damaged model leaves
    // the node empty.
    void prepare(int32_t kind);
    // Lets the model and texture go.
    void release();

    void render(f::UINode* node, f::Matrix4& matrix, const float colour[4]) override;
    void releaseTexture();
    void loadTexture();
    int releaseGpu() override;
    int restoreGpu() override;

    int32_t kind() const { return m_kind; }
    bool hasModel() const { return m_model != nullptr; }
    float spinTime() const { return m_spin; }
    void setSpinTime(float seconds) { m_spin = seconds; }
    // Where the node was last drawn (UI units).
    const float* lastPosition() const { return m_position; }

private:
    std::unique_ptr<ResourceObject> m_model;
    f::Texture* m_texture = nullptr;
    float m_spin = 0.0f;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_kind = 0;
    bool m_registered = false;
};

}  // namespace kv
