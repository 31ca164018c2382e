#include "visual/aim/GlAimPainter.h"

#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ShaderTable.h"
#include "visual/aim/SlingController.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// A rough size of the sheet's frames in world units per unit of scale.
constexpr float kGlFramePixels = 64.0f;

void glAimBlend(int32_t mode)
{
    if (f::g_gfxState != nullptr) {
        f::g_gfxState->setBlendMode(mode);
        f::g_gfxState->setDepthTest(0, true);
        f::g_gfxState->setCullMode(0);
    }
}

}  // namespace

GlAimPainter::GlAimPainter()
{
    f::createRibbonMesh(m_mesh);
    // The models need the game's toon shader and every part in the catalogue.
    m_withModels = f::ShaderTable::get(SlingModelSet::SHADER_TOON) != nullptr;
    for (int32_t part = 0; part < SlingModelSet::PART_COUNT; ++part) {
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
    if (length <= 0.0f) {
        return;
    }
    const float nx = -dy / length * width * 0.5f;
    const float ny = dx / length * width * 0.5f;
    const float corners[4][2] = {{x0 + nx, y0 + ny}, {x0 - nx, y0 - ny}, {x1 - nx, y1 - ny}, {x1 + nx, y1 + ny}};
    auto* v = reinterpret_cast<f::VertexPTNC*>(b.vertices);
    for (int i = 0; i < 4; ++i) {
        v[i] = f::VertexPTNC{};
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].color[0] = v[i].color[1] = v[i].color[2] = v[i].color[3] = 255;
    }
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        b.indices[i] = quad[i];
    }
    b.vertexCount = 4;
    b.indexCount = 6;
    glAimBlend(colour[3] < 1.0f ? 1 : 0);
    f::drawVertexColorMesh(m_mesh, colour);
}

void GlAimPainter::drawBand(int32_t, const SlingPose& pose, float depth, int32_t mode, int32_t, float tint)
{
    if (m_withModels) {
        m_models.drawBand(pose, depth, mode, tint, false);
        return;
    }
    float colour[4];
    getBandModeColour(mode, colour);
    const float k = std::max(mode != 0 ? tint : 1.0f, 0.0f);
    // Plain strands dark, charged ones in the mode colour.
    const float strand[4] = {colour[0] * k * 0.8f, colour[1] * k * 0.8f, colour[2] * k * 0.8f, 1.0f};
    const float top[2] = {pose.padA[0] + pose.topLength * std::cos(pose.topAngle),
                          pose.padA[1] + pose.topLength * std::sin(pose.topAngle)};
    const float bottom[2] = {pose.padB[0] + pose.bottomLength * std::cos(pose.bottomAngle),
                             pose.padB[1] + pose.bottomLength * std::sin(pose.bottomAngle)};
    const float width = 0.12f + getBandModeScale(mode) * 0.4f;
    drawSegment(pose.padA[0], pose.padA[1], top[0], top[1], width, strand);
    drawSegment(pose.padB[0], pose.padB[1], bottom[0], bottom[1], width, strand);
    const float pouch[4] = {0.35f, 0.22f, 0.12f, 1.0f};
    drawSegment(pose.padA[0], pose.padA[1], pose.padB[0], pose.padB[1], 0.3f, pouch);
}

void GlAimPainter::drawUnit(int32_t side, int32_t, const float position[3], const float*, float)
{
    const float colour[4] = {side == 0 ? 0.25f : 0.85f, 0.35f, side == 0 ? 0.9f : 0.3f, 1.0f};
    drawSegment(position[0] - 0.45f, position[1], position[0] + 0.45f, position[1], 0.9f, colour);
}

void GlAimPainter::drawRibbon(const float* points, int32_t count, float width, bool fadeTail, const float colour[4])
{
    if (m_mesh == nullptr || count < 2) {
        return;
    }
    f::buildRibbonMesh(m_mesh, points, count, 2, fadeTail, width);
    glAimBlend(1);
    f::drawVertexColorMesh(m_mesh, colour);
}

void GlAimPainter::drawMarker(int32_t frame, const float position[3], float scale, float angle, const float colour[4])
{
    const float half = std::fabs(scale) * kGlFramePixels * 0.5f;
    const float c = std::cos(angle) * half;
    const float s = std::sin(angle) * half;
    // Each frame gets its own shade so that markers tell apart in pictures.
    const float shade = 0.55f + 0.45f * static_cast<float>(frame % 7) / 6.0f;
    const float tinted[4] = {colour[0] * shade, colour[1] * shade, colour[2] * shade, colour[3]};
    drawSegment(position[0] - c, position[1] - s, position[0] + c, position[1] + s, half * 2.0f, tinted);
}

void GlAimPainter::drawDecal(int32_t frame, const float position[3], float scale, const float colour[4])
{
    const float half = std::fabs(scale) * kGlFramePixels * 0.5f;
    // Lighter than the ribbon it ends, so the landing shows.
    const float shade = 0.5f + 0.1f * static_cast<float>(frame % 5);
    const float tinted[4] = {colour[0] + (1.0f - colour[0]) * shade, colour[1] + (1.0f - colour[1]) * shade,
                             colour[2] + (1.0f - colour[2]) * shade, std::max(colour[3], 0.8f)};
    drawSegment(position[0] - half, position[1], position[0] + half, position[1], 0.4f, tinted);
}

}  // namespace kv
