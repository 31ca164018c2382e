// The unit overlays drawn over the battle camera's picture: health bars and
// level badges as sprites of the menu atlas, sized in world units.
#include <cmath>

#include "app/fight/IngameHud.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIReadableText.h"
#include "visual/world/BattleWorld.h"

namespace kv {

namespace {

constexpr int32_t kOverlaySpriteShader = 13;
constexpr int32_t kOverlayAdditiveShader = 16;

// Where the overlay's world point shows, in UI units, and how many UI units
// one world unit spans there.
struct OverlayPlace {
    float x = 0.0f;
    float y = 0.0f;
    float unit = 0.0f;
};

bool overlayPlace(const float anchor[3], OverlayPlace& place)
{
    float sx = 0.0f;
    float sy = 0.0f;
    float rx = 0.0f;
    float ry = 0.0f;
    const float right[3] = {anchor[0] + 1.0f, anchor[1], anchor[2]};
    if (!projectWithBattleCamera(anchor, sx, sy) || !projectWithBattleCamera(right, rx, ry)) {
        return false;
    }
    const float scale = f::g_screenMetrics.uiScale;
    place.x = sx * scale;
    place.y = sy * scale;
    place.unit = std::hypot(rx - sx, ry - sy) * scale;
    return std::isfinite(place.x) && std::isfinite(place.y) && place.unit > 0.0f;
}

class OverlaySprites {
public:
    explicit OverlaySprites(f::Ui::AtlasDef& atlas) : m_atlas(atlas) {}

    // A frame's sprite at (x, y) world units from the place, w x h world
    // units (negative w mirrors it); middle: the frame's middle column only.
    void draw(const OverlayPlace& at, int32_t frame, float x, float y, float w, float h, const f::Color& colour,
              bool middle = false) const
    {
        const f::Ui::AtlasFrames::Frame* def = frameAt(frame);
        if (def == nullptr) {
            return;
        }
        const f::Ui::AtlasFrames::FrameUv uv = def->uv();
        f::UvRect rect{uv.u, uv.v, uv.du, uv.dv};
        if (middle) {
            rect.u += uv.du * 0.49f;
            rect.du = uv.du * 0.02f;
        }
        if (w < 0.0f) {
            rect.u += rect.du;
            rect.du = -rect.du;
            w = -w;
        }
        const f::Vector3 centre{at.x + x * at.unit, at.y - y * at.unit, 0.0f};
        f::Draw2D::drawSprite(m_atlas.texture, centre, f::Size2{w * at.unit, h * at.unit}, rect, colour, 0.0f);
    }
    // The frame's own size in pixels (0 when unknown).
    float pixelWidth(int32_t frame) const { return frameAt(frame) != nullptr ? frameAt(frame)->width : 0.0f; }
    float pixelHeight(int32_t frame) const { return frameAt(frame) != nullptr ? frameAt(frame)->height : 0.0f; }

private:
    const f::Ui::AtlasFrames::Frame* frameAt(int32_t frame) const
    {
        return frame >= 0 && static_cast<uint32_t>(frame) < m_atlas.frames.getCount() ? m_atlas.frames.getFrame(frame)
                                                                                       : nullptr;
    }
    f::Ui::AtlasDef& m_atlas;
};

void drawBadge(const OverlaySprites& sprites, const OverlayPlace& at, const UnitOverlay& o, float x)
{
    const f::Color white;
    sprites.draw(at, o.badgeFrame, x, 0.0f, 0.015f * sprites.pixelWidth(o.badgeFrame),
                 0.015f * sprites.pixelHeight(o.badgeFrame), white);
    const float digitWidth = 0.01f * sprites.pixelWidth(o.digitFrame);
    sprites.draw(at, o.digitFrame, x, 0.0f, o.mirrored ? -digitWidth : digitWidth,
                 0.01f * sprites.pixelHeight(o.digitFrame), white);
}

void drawBar(const OverlaySprites& sprites, const OverlayPlace& at, const UnitOverlay& o, float uiScale)
{
    static constexpr float kWidth = 0.9f;
    static constexpr float kHeight = 0.25f;
    // The empty part in the side's dark colour: own, other, neutral.
    const f::Color dark = o.fillFrame == 429   ? f::Color{0.0f, 45.0f / 255.0f, 79.0f / 255.0f, 1.0f}
                          : o.fillFrame == 428 ? f::Color{61.0f / 255.0f, 15.0f / 255.0f, 1.0f / 255.0f, 1.0f}
                                               : f::Color{38.0f / 255.0f, 35.0f / 255.0f, 0.0f, 1.0f};
    if (o.flash > 0.0f) {
        f::Draw2D::begin(kOverlayAdditiveShader, uiScale);
        f::ShaderTable::use(kOverlayAdditiveShader)->setVec4(f::kUniformColor2, o.flash, o.flash, o.flash, 0.0f);
    }
    const float filled = kWidth * o.fill;
    const float empty = kWidth - filled;
    // The fill starts at the left end, at the right end in the mirrored view.
    const float dir = o.mirrored ? -1.0f : 1.0f;
    const float start = -0.5f * kWidth * dir;
    sprites.draw(at, 458, start + dir * (filled + 0.5f * empty), 0.0f, empty, kHeight, dark, true);
    sprites.draw(at, o.fillFrame, start + dir * 0.5f * filled, 0.0f, filled, kHeight, f::Color{}, true);
    sprites.draw(at, o.frameFrame, 0.0f, 0.0f, 1.0f, 0.3f, f::Color{});
    if (o.flash > 0.0f) {
        f::Draw2D::begin(kOverlaySpriteShader, uiScale);
    }
    drawBadge(sprites, at, o, o.mirrored ? 0.75f : -0.75f);
}

// A preview's name over it: outlined white text, centred, above the badge.
void drawName(const OverlayPlace& at, const std::string& name, float uiScale)
{
    f::BitmapFont& font = f::mainFont();
    if (!font.isLoaded()) {
        return;
    }
    float scale = 0.2f;
    float scaleY = scale;
    // Drawn in pixels times the interface scale: the floor in those units.
    f::Ui::makeReadable(font, scale, scaleY);
    const float width = font.measureText(name.c_str(), scale, scale);
    const float lift = 2.25f * static_cast<float>(font.header.lineHeight) * scale;
    font.drawTextOutlined(name.c_str(), f::Vector3{at.x - 0.5f * width * uiScale, at.y - lift * uiScale, 0.0f}, scale,
                          scale, f::Color{1.0f, 1.0f, 1.0f, 1.0f}, f::Color{0.2f, 0.2f, 0.2f, 1.0f}, 0.0f);
}

}  // namespace

void drawHudUnitOverlays(const std::vector<UnitOverlay>& overlays)
{
    f::Ui::AtlasDef* atlas = f::Ui::findAtlas("UI:Menu");
    if (f::g_gfxState == nullptr || overlays.empty() || atlas == nullptr || atlas->texture == nullptr) {
        return;
    }
    const float uiScale = f::g_screenMetrics.uiScale;
    f::Draw2D::begin(kOverlaySpriteShader, uiScale);
    f::g_gfxState->setBlendMode(1);
    f::g_gfxState->setDepthTest(0, false);
    const OverlaySprites sprites(*atlas);
    for (const UnitOverlay& o : overlays) {
        OverlayPlace at;
        if (!overlayPlace(o.anchor, at)) {
            continue;
        }
        if (!o.name.empty()) {
            drawName(at, o.name, uiScale);
        }
        if (o.nameOnly) {
            continue;
        }
        if (o.bar) {
            drawBar(sprites, at, o, uiScale);
        } else {
            drawBadge(sprites, at, o, 0.0f);
        }
    }
    f::Draw2D::end();
}

}  // namespace kv
