#pragma once

#include "app/flow/StateGamePreMatch.h"
#include "visual/menu/FlagCloth.h"

namespace kv {

// The pre-match banners' cloth: the flag renderer's slot filled with the
// waving cloth, anchored where the banner slides. Draws nothing until the
// side's banner texture is given.
class PreMatchFlagCloth final : public PreMatchCloth {
public:
    static constexpr float BannerDistance = 18.0f;
    void build(int32_t columns, int32_t rows, float width, float height, float x, float y, int32_t side) override;
    void stepAndDraw(float x) override;
    void placeIn(const f::UINode& node, const f::Matrix4& matrix) override;
    void setTexture(f::TextureOffscreen* texture) override { m_cloth.setTexture(texture); }
    const FlagCloth& cloth() const { return m_cloth; }

private:
    FlagCloth m_cloth;
    float m_anchorY = 0.0f;
    FlagCloth::Viewport m_viewport;
};

PreMatchCloth* makePreMatchFlagCloth();


}  // namespace kv
