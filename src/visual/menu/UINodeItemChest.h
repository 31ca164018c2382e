#pragma once

#include <cstdint>

#include "engine/ui/UIWidgets.h"

namespace kv {

// The chest widget (UI type 15) until the chest scene lands: the chest
// type's flat sprite of the "UI:Menu" atlas, as the results show a chest,
// behind the calls the menu screens make. The look follows the progress
// pair: (false, <0) empty, (false, 0..0.5) arriving (grows in), (false,
// 0.5) waiting, (true, 0.5..1) unlocking, (false, 1) ready; a highlighted
// chest is drawn warmer.
class UINodeItemChest : public f::UINodeItemSprite {
public:
    static constexpr int32_t TypeId = 15;

    // A chest widget filling parent (which owns it), drawn depthOffset in
    // front of it. variant and flag pick the scene's model and pose; the
    // stand-in keeps them only.
    static UINodeItemChest* create(f::UINode* parent, int32_t variant, int32_t chestType, int32_t flag,
                                   float depthOffset);

    const char* getTypeName() const override { return "Chest"; }
    int32_t getType() const override { return TypeId; }
    void draw(f::Matrix4& matrix, const float colour[4]) override;
    void update(float dt) override;

    void setChestType(int32_t type);
    void setProgress(bool active, float value);
    void setHighlight(bool on) { m_highlight = on; }
    // Stops whatever the chest plays (arrival, spin) and rests it.
    void clearAnimation();

    int32_t chestType() const { return m_chestType; }
    int32_t variant() const { return m_variant; }
    bool active() const { return m_active; }
    float progress() const { return m_value; }
    bool highlighted() const { return m_highlight; }
    // The factor the sprite is drawn at (0 while empty).
    float drawScale() const;

private:
    int32_t m_variant = 0;
    int32_t m_chestType = 0;
    int32_t m_flag = 0;
    bool m_active = false;
    float m_value = -1.0f;
    bool m_highlight = false;
    float m_spin = 0.0f;
};

}  // namespace kv
