/*
 * Draws the parts of the aim in immediate steps, each method setting the blend, depth and cull
 * state it needs. Segments and ribbons share one mesh whose buffer is refilled for each draw, so a
 * shape must be drawn before the next is built. Markers and decals take a frame from the sheet and
 * fall back to coloured segments when it can't be had; bands and units likewise have a model path
 * and a flat one. The texts go through the 2D drawing, in screen coordinates.
 */
#include "visual/aim/GlAimPainter.h"

#include "engine/ui/UIReadableText.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/ui/UIDefs.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "visual/render/BodyDispatcher.h"
#include "visual/aim/SlingController.h"
#include "visual/render/BodyQueues.h"
#include "visual/world/BattleViewState.h"
#include "battle/world/GameWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

namespace {

// The size of a frame while no sheet is loaded.
constexpr float kGlFramePixels = 64.0f;
constexpr int32_t kGlSpriteShader = 13;
constexpr const char* kGlMarkerSheet = "UI:Menu";

// The frame of the battle screen's sheet with its texture; null when the
// sheet, its texture or the frame is missing.
const f::Ui::AtlasFrames::Frame* glAimFrame(int32_t frame, f::Texture** texture)
{
    // The sheet is looked up on each call, so markers switch from tiles to sprites as soon as it
    // is loaded. The texture may be set even when the frame is missing, so callers must test the
    // returned frame.
    const f::Ui::AtlasDef* sheet = f::Ui::findAtlas(kGlMarkerSheet);
    if (sheet == nullptr || sheet->texture == nullptr || f::Draw2D::sharedQuad() == nullptr) {
        return nullptr;
    }
    *texture = sheet->texture;
    return sheet->frames.getFrame(frame);
}

f::UvRect glAimUv(const f::Ui::AtlasFrames::Frame& frame)
{
    const f::Ui::AtlasFrames::FrameUv uv = frame.uv();
    return f::UvRect{uv.u, uv.v, uv.du, uv.dv};
}

// Mode 0 draws opaque and 1 blends by alpha. Depth testing is off here, so later draws cover
// earlier ones and the call order decides what is on top.
void glAimBlend(int32_t mode)
{
    if (f::g_gfxState != nullptr) {
        f::g_gfxState->setBlendMode(mode);
        f::g_gfxState->setDepthTest(0, true);
        f::g_gfxState->setCullMode(0);
    }
}

}  // namespace

// The choice between models and flat strands is made once, here. The shaders and the catalogue
// must therefore be loaded before the painter is constructed; loading them later does not switch
// the models on.
GlAimPainter::GlAimPainter()
{
    f::createRibbonMesh(m_mesh);
    // The models need the game's toon shader and every part in the catalogue.
    m_withModels = f::ShaderTable::get(SlingModelSet::SHADER_TOON) != nullptr;
    for (int32_t part = 0; part < SlingModelSet::PART_COUNT; ++part) {
        // One missing part turns off the whole set, so a band is never drawn half as models and
        // half as strands.
        m_withModels = m_withModels && m_models.resourceIndex(part) >= 0;
    }
}

GlAimPainter::~GlAimPainter() { f::deleteMeshPtr(m_mesh); }

void GlAimPainter::drawSegment(float x0, float y0, float x1, float y1, float width, const float colour[4])
{
    // Two points make a plain band of the width (the ribbon builder's ends
    // fade in over its first rings, so the segment is drawn as a quad).
    if (m_mesh == nullptr) {
        return;
    }
    f::MeshBuffer& b = m_mesh->buffer;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Coinciding ends have no direction, and the divisions by the length below would fail.
    if (length <= 0.0f) {
        return;
    }
    // Half the width along the normal of the segment. From (0, 0) to (2, 0) with width 0.12 this
    // gives (0, 0.06), so the corners lie at y 0.06 and -0.06.
    const float nx = -dy / length * width * 0.5f;
    const float ny = dx / length * width * 0.5f;
    const float corners[4][2] = {{x0 + nx, y0 + ny}, {x0 - nx, y0 - ny}, {x1 - nx, y1 - ny}, {x1 + nx, y1 + ny}};
    auto* v = reinterpret_cast<f::VertexPTNC*>(b.vertices);
    for (int i = 0; i < 4; ++i) {
        v[i] = f::VertexPTNC{};
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        // White vertices leave the colour entirely to the one passed with the draw.
        v[i].color[0] = v[i].color[1] = v[i].color[2] = v[i].color[3] = 255;
    }
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        b.indices[i] = quad[i];
    }
    // The counts must be set again because a ribbon built earlier in the same buffer leaves its
    // own.
    b.vertexCount = 4;
    b.indexCount = 6;
    // Blending is needed only for a translucent colour.
    glAimBlend(colour[3] < 1.0f ? 1 : 0);
    f::drawVertexColorMesh(m_mesh, colour);
}

// The player is not used: the pose already holds the pads and strand ends. The depth and the
// texture index matter only to the models.
void GlAimPainter::drawBand(int32_t, const SlingPose& pose, float depth, int32_t mode, int32_t textureIndex, float tint)
{
    if (m_withModels) {
        constexpr uint32_t kSilhouetteLook = 0x8;
        const GameWorld* world = battleViewState().world;
        float light[3];
        worldLightDirection(light);
        m_models.drawBand(pose, depth, mode, tint, world != nullptr && (world->flags() & kSilhouetteLook) != 0,
                          textureIndex, light[2]);
        return;
    }
    float colour[4];
    getBandModeColour(mode, colour);
    // The tint applies to charged modes only; mode 0 keeps its full colour. Negative tints count
    // as 0, which gives black strands.
    const float k = std::max(mode != 0 ? tint : 1.0f, 0.0f);
    // Plain strands dark, charged ones in the mode colour.
    const float strand[4] = {colour[0] * k * 0.8f, colour[1] * k * 0.8f, colour[2] * k * 0.8f, 1.0f};
    // Each strand runs from its pad along the pose's angle for the pose's length; this is its far
    // end.
    const float top[2] = {pose.padA[0] + pose.topLength * std::cos(pose.topAngle),
                          pose.padA[1] + pose.topLength * std::sin(pose.topAngle)};
    const float bottom[2] = {pose.padB[0] + pose.bottomLength * std::cos(pose.bottomAngle),
                             pose.padB[1] + pose.bottomLength * std::sin(pose.bottomAngle)};
    // Strands widen with the mode's scale: a scale of 0.2 gives 0.12 + 0.08 = 0.2.
    const float width = 0.12f + getBandModeScale(mode) * 0.4f;
    drawSegment(pose.padA[0], pose.padA[1], top[0], top[1], width, strand);
    drawSegment(pose.padB[0], pose.padB[1], bottom[0], bottom[1], width, strand);
    const float pouch[4] = {0.35f, 0.22f, 0.12f, 1.0f};
    // The pouch joins the two pads and comes last, so it covers the strand ends that meet there.
    drawSegment(pose.padA[0], pose.padA[1], pose.padB[0], pose.padB[1], 0.3f, pouch);
}

void GlAimPainter::drawUnit(int32_t side, int32_t unitType, const float position[3], const float velocity[2],
                            float angle)
{
    if (m_unitPreviews) {
        // Facing flag: the side (side 1 faces -x).
        (void)velocity;
        drawUnitPreview(side, unitType, position, side, angle, false);
        return;
    }
    const float colour[4] = {side == 0 ? 0.25f : 0.85f, 0.35f, side == 0 ? 0.9f : 0.3f, 1.0f};
    // A segment 0.9 long and 0.9 wide makes a square centred on the position; the angle has no
    // effect on it.
    drawSegment(position[0] - 0.45f, position[1], position[0] + 0.45f, position[1], 0.9f, colour);
}

void GlAimPainter::drawRibbon(const float* points, int32_t count, float width, bool fadeTail, const float colour[4])
{
    // A ribbon needs at least two points to have a direction.
    if (m_mesh == nullptr || count < 2) {
        return;
    }
    f::buildRibbonMesh(m_mesh, points, count, 2, fadeTail, width);
    // Blended even for an opaque colour, since the ribbon's own ends fade.
    glAimBlend(1);
    f::drawVertexColorMesh(m_mesh, colour);
}

void GlAimPainter::frameSize(int32_t frame, float out[2])
{
    f::Texture* texture = nullptr;
    const f::Ui::AtlasFrames::Frame* record = glAimFrame(frame, &texture);
    // The fallback keeps the size above zero, so callers can derive a marker's scale from it
    // without a sheet.
    out[0] = record != nullptr ? record->width : kGlFramePixels;
    out[1] = record != nullptr ? record->height : kGlFramePixels;
}

void GlAimPainter::drawMarker(int32_t frame, const float position[3], const float size[2], float angle,
                              const float colour[4])
{
    f::Texture* texture = nullptr;
    const f::Ui::AtlasFrames::Frame* record = glAimFrame(frame, &texture);
    if (record == nullptr) {
        // Without the sheet: a tile of the marker's width, its own shade per frame.
        const float half = std::fabs(size[0]) * 0.5f;
        const float c = std::cos(angle) * half;
        const float s = std::sin(angle) * half;
        // For frames from 0 up the shade runs from 0.55 to 1 and repeats every seven frames: frame
        // 10 gives 10 % 7 = 3, so 0.775.
        const float shade = 0.55f + 0.45f * static_cast<float>(frame % 7) / 6.0f;
        const float tinted[4] = {colour[0] * shade, colour[1] * shade, colour[2] * shade, colour[3]};
        drawSegment(position[0] - c, position[1] - s, position[0] + c, position[1] + s, std::fabs(size[1]), tinted);
        return;
    }
    // Over the path and the field: no depth test, alpha blended, both faces.
    glAimBlend(1);
    f::Draw2D::useShader(kGlSpriteShader);
    f::Draw2D::drawSpriteWorld(texture, f::Vector3{position[0], position[1], position[2]}, f::Size2{size[0], size[1]},
                               glAimUv(*record), f::Color{colour[0], colour[1], colour[2], colour[3]}, angle);
    f::Draw2D::end();
}

void GlAimPainter::drawDecal(int32_t frame, const float position[3], const float size[2], const float colour[4])
{
    f::Texture* texture = nullptr;
    const f::Ui::AtlasFrames::Frame* record = glAimFrame(frame, &texture);
    if (record == nullptr) {
        const float half = std::fabs(size[0]) * 0.5f;
        // Here the shade is the share of the way to white, from 0.5 to 0.9: frame 7 gives 0.7. The
        // strip has a fixed thickness, so the depth in size[1] is not shown.
        const float shade = 0.5f + 0.1f * static_cast<float>(frame % 5);
        const float tinted[4] = {colour[0] + (1.0f - colour[0]) * shade, colour[1] + (1.0f - colour[1]) * shade,
                                 colour[2] + (1.0f - colour[2]) * shade, std::max(colour[3], 0.8f)};
        drawSegment(position[0] - half, position[1], position[0] + half, position[1], 0.4f, tinted);
        return;
    }
    // Flat on the ground (the quad's height along the depth), projected like
    // a world object: the 2D projection is the camera's for this one draw.
    f::Matrix4 model = f::Matrix4::identity();
    // The columns send the quad's x to world x, its y to world z and its z to -y. With size (2, 1)
    // the local point (0.5, 0.5) lands at (1, 0, 0.5) from the position.
    model.m[0] = size[0];
    model.m[5] = 0.0f;
    model.m[6] = size[1];
    model.m[9] = -1.0f;
    model.m[10] = 0.0f;
    model.m[12] = position[0];
    model.m[13] = position[1];
    model.m[14] = position[2];
    if (f::g_gfxState != nullptr) {
        f::g_gfxState->setBlendMode(1);
        // Unlike the markers, a decal is depth tested, so objects in front of it can hide it.
        f::g_gfxState->setDepthTest(1, true);
        f::g_gfxState->setCullMode(0);
    }
    const f::Matrix4 saved = f::Draw2D::matrix();
    f::Draw2D::useShader(kGlSpriteShader);
    f::Draw2D::setMatrix(f::g_camera.projection);
    f::Draw2D::drawTexturedMesh(texture, f::g_camera.view * model, glAimUv(*record),
                                f::Color{colour[0], colour[1], colour[2], colour[3]});
    // Later 2D draws rely on the screen projection; without this they would be placed by the
    // camera's.
    f::Draw2D::setMatrix(saved);
    f::Draw2D::end();
}

void GlAimPainter::drawValue(int32_t value, const float position[3])
{
    f::BitmapFont& font = f::mainFont();
    if (!font.isLoaded()) {
        return;
    }
    const float ui = f::g_screenMetrics.uiScale;
    // The width and height are scaled to the units of the 2D drawing, so the projected point can
    // be used directly as a text position.
    const float width = f::g_screenMetrics.pixelWidthF * ui;
    const float height = f::g_screenMetrics.pixelHeightF * ui;
    float sx = 0.0f;
    float sy = 0.0f;
    f::projectToScreen(f::Vector3{position[0], position[1], position[2]}, width, height, sx, sy);
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so it fits.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    float scaleX = 0.2f;
    float scaleY = 0.2f;
    // Must come before the noting and the draw, so that both use the scales it leaves.
    f::Ui::makeReadable(font, scaleX, scaleY);
    f::Ui::noteTextDrawn(font, scaleY, 1.0f);
    f::Draw2D::begin(kGlSpriteShader, ui);
    // The number is shifted off the projected point by 5 across and 12 up the screen, both scaled
    // with the interface.
    font.drawTextOutlinedCentered(text, f::Vector3{sx + 5.0f * ui, sy - 12.0f * ui, 0.0f}, scaleX, scaleY,
                                  f::Color{0.384f, 0.741f, 1.0f, 1.0f}, f::Color{0.0f, 0.0f, 0.0f, 1.0f});
    f::Draw2D::end();
}

void GlAimPainter::drawHint(int32_t textId)
{
    f::BitmapFont& font = f::mainFont();
    // An id outside the text table draws nothing, so a negative id can stand for no hint.
    if (!font.isLoaded() || textId < 0 || textId >= Localization::getTextCount()) {
        return;
    }
    const float ui = f::g_screenMetrics.uiScale;
    const float x = f::g_screenMetrics.pixelWidthF * ui * 0.5f;
    // A quarter of the line height is half a line at scale 0.5. With a height of 1080 at interface
    // scale 1 and a line height of 40, y is 540 - 100 - 10 = 430.
    const float y = f::g_screenMetrics.pixelHeightF * ui * 0.5f - 100.0f -
                    static_cast<float>(font.header.lineHeight) * 0.25f;
    float scaleX = 0.5f;
    float scaleY = 0.5f;
    f::Ui::makeReadable(font, scaleX, scaleY);
    f::Ui::noteTextDrawn(font, scaleY, 1.0f);
    f::Draw2D::begin(kGlSpriteShader, ui);
    font.drawTextOutlinedCentered(Localization::getTextByIndex(textId).c_str(), f::Vector3{x, y, 0.0f}, scaleX, scaleY,
                                  f::Color{1.0f, 1.0f, 1.0f, 1.0f}, f::Color{0.0f, 0.0f, 0.0f, 1.0f});
    f::Draw2D::end();
}

}  // namespace kv
