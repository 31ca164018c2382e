#pragma once

#include <cstdint>

#include "engine/ui/UINode.h"
#include "visual/menu/FlagCloth.h"

namespace kv {

// A side's banner on the results: its cloth slides in with the banner and
// out again at a fixed speed, stepped once a drawing. Draws nothing until
// the side's banner texture is given.
class RendererFlagResults : public f::UINodeCustomRenderer {
public:
    static constexpr float SlideSpeed = 40.6f;
    static constexpr float BannerOut[2] = {-29.9f, 19.5f};
    static constexpr float BannerIn[2] = {-9.6f, -0.8f};
    static constexpr float BannerY = -3.4f;
    static constexpr float BannerDistance = 18.0f;

    explicit RendererFlagResults(int32_t side) : m_side(side & 1) {}
    // A new cloth at the banner's place off screen.
    void build();
    // The side's banner picture (owned by the results state).
    void setTexture(f::TextureOffscreen* texture) { m_cloth.setTexture(texture); }
    // What the state's banner animation says this frame.
    void setSlide(bool enabled, bool in, float seconds);
    void render(f::UINode* node, f::Matrix4& matrix, const float colour[4]) override;

    // Where a banner's cloth is after that long in or out of its slide.
    static float slideX(int32_t side, bool in, float seconds);
    const FlagCloth& cloth() const { return m_cloth; }
    float clothX() const { return m_x; }

private:
    int32_t m_side;
    FlagCloth m_cloth;
    float m_x = 0.0f;
    bool m_enabled = false;
    bool m_in = false;
    float m_seconds = 0.0f;
};

}  // namespace kv
