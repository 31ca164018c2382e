/*
 * Draws one stretched sling as a handful of small textured models, in two stages. planBand turns a
 * pose into an ordered list of parts, each with its shader, colour and matrix, without touching
 * the graphics state. drawBand then walks that list, sets blending, depth, textures and light for
 * each entry and leaves the meshes to drawPart. The constructor looks up the models and acquires
 * the textures, which the destructor gives back. The phase of the glow belongs to the file, so all
 * instances pulse from one counter.
 */
#include "visual/aim/SlingModelSet.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "visual/aim/SlingController.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/RenderHooks.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// Indexed by Part, so the order must follow the enum.
const char* const kSlingPartNames[SlingModelSet::PART_COUNT] = {"Sling_00", "Sling_01", "Sling_02", "Sling_03",
                                                                "Sling_04"};
// Moves on only when planBand emits a glow, by 0.3 a band, so the pulse repeats about every 21
// bands.
float g_slingGlowPhase = 0.0f;

// translate(x, y, z) x rotateZ(angle) x scale(sx, 1, 1), column-major.
void slingPartMatrix(float x, float y, float z, float angle, float sx, float out[16])
{
    std::memset(out, 0, sizeof(float) * 16);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Only the x column carries sx, so a strand stretches along its own direction and keeps its
    // thickness. At angle 0 with sx 3, the model point (1, 1) lands at (x + 3, y + 1).
    out[0] = c * sx;
    out[1] = s * sx;
    out[4] = -s;
    out[5] = c;
    out[10] = 1.0f;
    out[12] = x;
    out[13] = y;
    out[14] = z;
    out[15] = 1.0f;
}

}  // namespace

SlingModelSet::SlingModelSet()
{
    for (int32_t i = 0; i < PART_COUNT; ++i) {
        bool found = false;
        const int32_t index = Resources::findByName(kSlingPartNames[i], &found);
        // A missing model becomes -1, which drawBand tests before it asks for the object.
        m_parts[i] = found ? index : -1;
    }
    // Without a graphics platform (headless) there is nothing to acquire.
    if (f::GfxPlatform::current() != nullptr) {
        m_textures[TEXTURE_OWN] = f::GfxCache::acquireTexture("/gfx/tower/towers_00.png", 2, false, true);
        m_textures[TEXTURE_OTHER] = f::GfxCache::acquireTexture("/gfx/tower/towers_01.png", 2, false, true);
        m_textures[TEXTURE_RAMP] = f::GfxCache::acquireTexture("/material/toon/sling00.png", 1, true, false);
    }
}

SlingModelSet::~SlingModelSet()
{
    for (f::Texture*& texture : m_textures) {
        // The slots stay null when there was no platform at construction.
        if (texture != nullptr) {
            f::GfxCache::releaseTexture(texture);
        }
        texture = nullptr;
    }
}

void SlingModelSet::planBand(const SlingPose& pose, float depth, int32_t mode, float tint, bool silhouette,
                             std::vector<PartDraw>& out)
{
    out.clear();
    const int32_t shader = silhouette ? SHADER_PLAIN : SHADER_TOON;
    const float base[4] = {silhouette ? 0.0f : 1.0f, silhouette ? 0.0f : 1.0f, silhouette ? 0.0f : 1.0f, 1.0f};
    // Returns the index of the new entry rather than a reference, since a later push_back may move
    // the storage.
    auto add = [&](int32_t part, int32_t slot, const float colour[4], float x, float y, float angle, float sx,
                   bool slingRamp = false) {
        PartDraw d;
        d.part = part;
        d.shader = slot;
        d.slingRamp = slingRamp;
        std::memcpy(d.colour, colour, sizeof(d.colour));
        slingPartMatrix(x, y, depth, angle, sx, d.model);
        out.push_back(d);
        return out.size() - 1;
    };
    const float halfPi = 1.5707964f;
    add(POUCH, shader, base, pose.pouch[0], pose.pouch[1], halfPi - pose.bandAngle, 1.0f);
    add(PAD_A, shader, base, pose.padA[0], pose.padA[1], pose.topAngle, 1.0f);
    add(PAD_B, shader, base, pose.padB[0], pose.padB[1], pose.bottomAngle, 1.0f);

    // s becomes the alpha of a black strand colour, and drawBand chooses the blend mode from that
    // alpha.
    const float s = getBandModeScale(mode) + 0.02f;
    // k is the charged share of each strand, measured back from its far end. Mode 0 ignores tint
    // and takes 1, so the whole strand goes through the second block. With tint 0.25 and length 4,
    // the plain piece covers the first 3 units from the pad and the charged piece the last 1.
    const float k = std::max(mode != 0 ? tint : 1.0f, 0.0f);
    const float* pads[2] = {pose.padA, pose.padB};
    const float angles[2] = {pose.topAngle, pose.bottomAngle};
    const float lengths[2] = {pose.topLength, pose.bottomLength};
    if (1.0f - k > 0.0f) {
        const float plain[4] = {0.0f, 0.0f, 0.0f, s};
        for (int i = 0; i < 2; ++i) {
            add(STRAND, shader, plain, pads[i][0], pads[i][1], angles[i], (1.0f - k) * lengths[i], true);
        }
    }
    if (k > 0.0f) {
        // In mode 0 this piece is the ordinary strand, with the alpha and ramp of the plain one;
        // other modes use alpha 0.02 and the shared ramp.
        const float charged[4] = {0.0f, 0.0f, 0.0f, mode != 0 ? 0.02f : s};
        size_t first = 0;
        for (int i = 0; i < 2; ++i) {
            const float from = (1.0f - k) * lengths[i];
            const size_t at = add(STRAND, shader, charged, pads[i][0] + std::cos(angles[i]) * from,
                                  pads[i][1] + std::sin(angles[i]) * from, angles[i], k * lengths[i], mode == 0);
            // Remembers where the two charged strands start, because the plain ones precede them
            // only when k is below 1.
            first = i == 0 ? at : first;
        }
        // The shifted sine runs from 0 to 2, so p swings between 0.4 and 1.0; phase 0 gives 0.7.
        const float p = 0.4f + 0.3f * (1.0f + std::sin(g_slingGlowPhase));
        g_slingGlowPhase += 0.3f;
        const float glow[4] = {1.0f, 1.0f, 1.0f, p};
        for (size_t i = first; i < first + 2; ++i) {
            // Copied by value because push_back may reallocate out. The kept matrix lays the glow
            // exactly over its charged strand.
            PartDraw d = out[i];
            d.part = GLOW;
            d.shader = SHADER_GLOW;
            std::memcpy(d.colour, glow, sizeof(glow));
            d.additive = true;
            d.slingRamp = false;
            out.push_back(d);
        }
    }
}

// The shader must be the bound one, as drawBand arranges, before its uniforms are set here.
void SlingModelSet::drawPart(const ResourceObject& part, f::ShaderI* shader, const float model[16])
{
    f::Matrix4 matrix;
    std::memcpy(matrix.m, model, sizeof(matrix.m));
    shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(matrix).m);
    if (shader->hasUniform(f::kUniformModelViewInv)) {
        shader->setMatrix4(f::kUniformModelViewInv, matrix.m);
    }
    // A part can have two meshes; one without an engine mesh is skipped.
    for (const auto* mesh : {part.m_mesh.get(), part.m_fillMesh.get()}) {
        if (f::Mesh* drawn = engineMeshOf(mesh)) {
            f::drawMesh(drawn, drawn->buffer.indexCount);
        }
    }
}

void SlingModelSet::drawBand(const SlingPose& pose, float depth, int32_t mode, float tint, bool silhouette,
                             int32_t textureIndex, float lightZ)
{
    planBand(pose, depth, mode, tint, silhouette, m_plan);
    // The fixed 10 keeps the vector well away from zero length: with pouch x and lightZ both 0 it
    // normalises to (0, 1, 0).
    float light[3] = {-pose.pouch[0], 10.0f, -lightZ};
    const float length2 = light[0] * light[0] + light[1] * light[1] + light[2] * light[2];
    if (length2 >= 1e-6f) {
        const float inverse = 1.0f / std::sqrt(length2);
        for (float& c : light) {
            c *= inverse;
        }
    }
    f::Texture* sheet = texture(textureIndex == 1 ? TEXTURE_OTHER : TEXTURE_OWN);
    f::Texture* shared = UnitResources::material(0);
    bool drew = false;
    for (const PartDraw& d : m_plan) {
        const ResourceObject* object = m_parts[d.part] >= 0 ? Resources::get(m_parts[d.part]) : nullptr;
        if (object == nullptr || object->m_mesh == nullptr) {
            continue;
        }
        if (f::g_gfxState != nullptr) {
            // The additive test comes first because the glow's alpha is usually below 1 too and
            // would otherwise select mode 1.
            f::g_gfxState->setBlendMode(d.additive ? 2 : (d.colour[3] < 1.0f ? 1 : 0));
            // The glow lies over everything, and still writes its depth.
            f::g_gfxState->setDepthTest(d.additive ? 0 : 1, true);
        }
        f::ShaderI* shader = bindShaderWithColor(d.shader, d.colour);
        // The glow brings the texture of its own resource; the other parts share the side's tower
        // sheet.
        f::Texture* onZero = d.part == GLOW ? static_cast<f::Texture*>(object->m_texture) : sheet;
        if (onZero != nullptr && shader->hasUniform(f::kUniformSampler0)) {
            f::GfxCache::bindTexture(onZero, 0);
        }
        f::Texture* ramp = d.slingRamp ? m_textures[TEXTURE_RAMP] : shared;
        if (ramp != nullptr && shader->hasUniform(f::kUniformToon)) {
            f::GfxCache::bindTexture(ramp, 2);
        }
        if (shader->hasUniform(f::kUniformLight)) {
            shader->setVec4(f::kUniformLight, light[0], light[1], light[2], 0.0f);
        }
        drawPart(*object, shader, d.model);
        f::ShaderTable::release();
        drew = true;
    }
    // A strand may have left the sling's ramp on unit 2, so the shared one is put back for later
    // draws.
    if (shared != nullptr) {
        f::GfxCache::bindTexture(shared, 2);
    }
    // The glow comes last in the plan and would otherwise leave additive blending and a disabled
    // depth test behind.
    if (f::g_gfxState != nullptr) {
        f::g_gfxState->setBlendMode(0);
        f::g_gfxState->setDepthTest(1, true);
    }
    if (drew) {
        noteDrawEntry(silhouette ? DRAW_SLING_SILHOUETTE : DRAW_SLING);
    }
}

}  // namespace kv
