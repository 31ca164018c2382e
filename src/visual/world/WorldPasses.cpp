/*
 * Supplies the battle's own drawing to the renderer through three hooks: the shadow pass, the
 * overlay pass and the soft-body draw. The shadow hook gathers casters and the light direction and
 * passes them to VisualWorld; the overlay hook draws the team banners and then the travelling
 * effects. Meshes and textures of the overlay are made on first use, shared through
 * g_overlayPieces and kept until releaseBattleOverlayMeshes. Each draw function checks what it
 * needs and returns early when graphics, match or component is absent.
 */
#include "visual/world/WorldPasses.h"

#include "battle/components/types/CompSoftBody.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/ActiveWorld.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFactory.h"
#include "engine/gfx/Shader.h"
#include "visual/draw/SoftBodySphere.h"
#include "visual/render/RenderHooks.h"
#include "visual/resources/UnitResources.h"
#include "visual/world/Banner.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/EngineViewSeams.h"
#include "visual/world/Rewards.h"
#include "visual/world/VisualWorld.h"

#include <cstring>
#include <memory>

namespace kv {

namespace {

constexpr int32_t kOverlayShaderSlot = 23;
constexpr int32_t kBannerTexturePack = 1;  // tex_SD/RAW.bin
constexpr int32_t kParticleTexturePack = 1;
constexpr float kTravellingQuadSize = 0.8f;

// GPU pieces of the overlay pass, made on first draw and kept until the
// world stops.
struct OverlayGpuPieces {
    // One mesh per team, indexed by bannerSlot, so two cloths with different vertices don't
    // overwrite each other within a frame.
    std::unique_ptr<f::Mesh> bannerMeshes[2];
    // Owned here despite being a raw pointer; releaseBattleOverlayMeshes deletes it. The two
    // textures come from GfxCache and must be released there, not deleted.
    f::Mesh* quad = nullptr;
    f::Texture* bannerTexture = nullptr;
    f::Texture* particleTexture = nullptr;
    int32_t travellingDrawn = 0;
};

OverlayGpuPieces g_overlayPieces;

// The hook returns nothing, so drawSoftBody's answer is dropped here.
void overlaySoftBodyHook(GameObject* unit) { drawSoftBody(unit); }

f::Matrix4 currentViewProjection() { return f::g_camera.projection * f::g_camera.view; }

// Copies the cloth into the mesh (x, y, z, u, v match the 20-byte vertex).
void fillBannerMesh(f::Mesh& mesh, const Banner& banner)
{
    const auto& vertices = banner.vertices();
    const auto& indices = banner.indices();
    // Buffers are allocated and indices copied only when a count changes; otherwise only the
    // vertices are refreshed. A cloth that changed its triangles but kept both counts would still
    // be drawn with the old indices. Both counts are cast to 16 bits, so they must stay at or
    // below 65535.
    if (mesh.buffer.vertexCount != vertices.size() || mesh.buffer.indexCount != indices.size()) {
        mesh.buffer.allocate(static_cast<uint16_t>(vertices.size()), static_cast<uint16_t>(indices.size()));
        std::memcpy(mesh.buffer.indices, indices.data(), indices.size() * sizeof(uint16_t));
    }
    static_assert(sizeof(Banner::Vertex) == 20, "banner vertices are position and texture coordinates");
    std::memcpy(mesh.buffer.vertices, vertices.data(), vertices.size() * sizeof(Banner::Vertex));
    mesh.buffer.upload(false);
}

// Any banner other than team 1's gets slot 0, so the index is always valid for bannerMeshes.
int32_t bannerSlot(const Banner& banner)
{
    return teamBanner(1) == &banner ? 1 : 0;
}

void drawTravellingQuads(int32_t tick)
{
    // Advancing retires (and bursts) the finished ones even without graphics.
    const std::vector<TravellingEffectPosition> shown = advanceTravellingEffects(tick);
    // Reset before the early return, so lastTravellingQuads gives 0 for a frame that draws none.
    g_overlayPieces.travellingDrawn = 0;
    if (shown.empty() || f::g_gfxState == nullptr) {
        return;
    }
    f::GfxStateImpl& state = renderState();
    state.setBlendMode(3);
    state.setCullMode(0);
    // Depth test and depth writing are both off here, so the quads cover what is already drawn and
    // don't hide one another through the depth buffer. The state is put back after the loop.
    state.setDepthTest(0, false);
    if (g_overlayPieces.quad == nullptr) {
        g_overlayPieces.quad = f::createQuadMeshPT(kTravellingQuadSize, kTravellingQuadSize, true);
    }
    if (g_overlayPieces.particleTexture == nullptr) {
        g_overlayPieces.particleTexture =
            f::GfxCache::acquireTexture("/gfx/particles.png", kParticleTexturePack, false, true);
    }
    f::ShaderI* shader = renderShaders().use(kOverlayShaderSlot);
    if (shader->hasUniform(f::kUniformColor)) {
        shader->setVec4(f::kUniformColor, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (g_overlayPieces.particleTexture != nullptr) {
        f::GfxCache::bindTexture(g_overlayPieces.particleTexture, 0);
    }
    const f::Matrix4 viewProjection = currentViewProjection();
    for (const TravellingEffectPosition& p : shown) {
        // The model matrix is a pure translation (elements 12 to 14 of a column-major matrix), so
        // the quads all keep the same orientation and size and differ only in place.
        f::Matrix4 model = f::Matrix4::identity();
        model.m[12] = p.position[0];
        model.m[13] = p.position[1];
        model.m[14] = p.position[2];
        shader->setMatrix4(f::kUniformMvp, (viewProjection * model).m);
        renderDrawMesh(g_overlayPieces.quad, g_overlayPieces.quad->buffer.indexCount);
        ++g_overlayPieces.travellingDrawn;
    }
    renderShaders().release();
    // Later draws rely on blending being off, depth on and the view's front cull mode, so the
    // settings made for the quads must not leak out.
    state.setBlendMode(0);
    state.setCullMode(battleViewState().cullFront);
    state.setDepthTest(1, true);
}

}  // namespace

void installBattleRenderHooks()
{
    setShadowPassHook(&renderBattleShadowPass);
    setOverlayPassHook(&drawBattleOverlays);
    setSoftBodyDrawHook(&overlaySoftBodyHook);
}

void removeBattleRenderHooks()
{
    setShadowPassHook(nullptr);
    setOverlayPassHook(nullptr);
    setSoftBodyDrawHook(nullptr);
}

void createSoftBodyMesh()
{
    if (f::g_gfxState == nullptr) {
        return;
    }
    // Asking for a material is only done once the unit resources are initialised; before that the
    // sphere is created with null for both textures.
    f::Texture* material = UnitResources::initialised() ? UnitResources::material(13) : nullptr;
    SoftBodySphere::create(material, material, 1.0f);
}

void releaseSoftBodyMesh() { SoftBodySphere::destroy(); }

void renderBattleShadowPass(GameWorld* world)
{
    if (world == nullptr || battleVisualWorld().shadow().target == nullptr) {
        return;
    }
    const ViewProjection::Perspective view = battleViewProjection().display();
    // The first three world settings are the x, y and z of the light direction.
    const float light[3] = {world->settings().getFloat(0), world->settings().getFloat(1),
                            world->settings().getFloat(2)};
    // The casters: the world's own objects and the units the active world
    // listed this frame (units live in the unit list, not the world's).
    static std::vector<GameObject*> casters;
    // The static vector keeps its capacity from frame to frame, which saves an allocation per
    // pass. assign drops the previous frame's pointers before the units of both rows are appended,
    // so its contents count only during this call.
    casters.assign(world->objects().begin(), world->objects().end());
    for (int row = 0; row < 2; ++row) {
        const ActiveWorld::ObjectList& units = world->activeWorld().animatedUnits(row);
        casters.insert(casters.end(), units.begin(), units.end());
    }
    battleVisualWorld().renderShadowPass(*world, casters, light, view.fieldOfView, view.aspect,
                                         battleViewState().mirrored);
}

// Expects the caller to have bound the shader and set its matrix, as drawBattleOverlays does; with
// no current shader it returns after updating the mesh. The same mesh is drawn twice, and only the
// cull mode and colour differ, so each pass shows one side of the cloth. The cull mode is left at
// cullBack for the caller to restore.
void drawBanner(Banner& banner, int32_t cullFront, int32_t cullBack)
{
    if (banner.vertices().empty() || f::g_gfxState == nullptr) {
        return;
    }
    std::unique_ptr<f::Mesh>& mesh = g_overlayPieces.bannerMeshes[bannerSlot(banner)];
    if (mesh == nullptr) {
        mesh = std::make_unique<f::Mesh>(f::kVertexPT);
    }
    fillBannerMesh(*mesh, banner);
    if (g_overlayPieces.bannerTexture == nullptr) {
        g_overlayPieces.bannerTexture = f::GfxCache::acquireTexture(Banner::TEXTURE, kBannerTexturePack, false, true);
    }
    f::ShaderI* shader = renderShaders().current();
    if (shader == nullptr) {
        return;
    }
    if (g_overlayPieces.bannerTexture != nullptr) {
        f::GfxCache::bindTexture(g_overlayPieces.bannerTexture, 0);
    }
    f::GfxStateImpl& state = renderState();
    const int32_t count = static_cast<int32_t>(banner.indices().size());
    if (shader->hasUniform(f::kUniformColor)) {
        shader->setVec4(f::kUniformColor, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    state.setCullMode(cullFront);
    renderDrawMesh(mesh.get(), count);
    if (shader->hasUniform(f::kUniformColor)) {
        shader->setVec4(f::kUniformColor, 0.6f, 0.6f, 0.6f, 1.0f);
    }
    state.setCullMode(cullBack);
    renderDrawMesh(mesh.get(), count);
}

void drawBattleOverlays(GameWorld* world)
{
    const Match* match = getBattleMatch();
    // This return also skips advanceTravellingEffects, so the effects stand still as long as there
    // is no match or local player.
    if (world == nullptr || match == nullptr || getLocalPlayerIndex() < 0) {
        return;
    }
    const BattleViewState& view = battleViewState();
    if (f::g_gfxState != nullptr && (teamBanner(0) != nullptr || teamBanner(1) != nullptr)) {
        f::GfxStateImpl& state = renderState();
        state.setBlendMode(0);
        f::ShaderI* shader = renderShaders().use(kOverlayShaderSlot);
        // The banners get no model matrix: their vertices are taken as world positions, and one
        // matrix serves both teams.
        shader->setMatrix4(f::kUniformMvp, currentViewProjection().m);
        for (int32_t team = 0; team < 2; ++team) {
            if (Banner* banner = teamBanner(team)) {
                drawBanner(*banner, view.cullFront, view.cullBack);
            }
        }
        renderShaders().release();
        // drawBanner ends on the back cull mode, so the front one is set again for what follows.
        state.setCullMode(view.cullFront);
        state.setBlendMode(0);
    }
    // Outside the graphics check above, because the effects must advance with the tick even when
    // nothing can be drawn.
    drawTravellingQuads(match->tick);
}

bool drawSoftBody(GameObject* object)
{
    if (object == nullptr) {
        return false;
    }
    auto* soft = static_cast<CompSoftBody*>(object->getComponent(CompSoftBody::TYPE));
    if (soft == nullptr) {
        return false;
    }
    // The transform is updated before the flag is tested, so a soft body that isn't drawn still
    // keeps up.
    soft->updateVisualTransform(nullptr);
    const uint32_t flags = static_cast<const uint32_t*>(soft->getData())[CompSoftBody::SOFT_FLAGS];
    if ((flags & 0x2u) == 0 || SoftBodySphere::mesh() == nullptr) {
        return false;
    }
    const f::Matrix4 transform = [&] {
        f::Matrix4 m;
        std::memcpy(m.m, soft->runtime().softTransform, sizeof(m.m));
        return m;
    }();
    // The translation column is handed over separately, next to the full matrix.
    const float position[3] = {transform.m[12], transform.m[13], transform.m[14]};
    SoftBodySphere::draw(position, transform);
    return true;
}

int32_t lastTravellingQuads() { return g_overlayPieces.travellingDrawn; }

// Pointers are cleared along with the textures, so the next overlay pass acquires them again
// rather than binding released ones. Calling this twice in a row releases no texture a second
// time.
void releaseBattleOverlayMeshes()
{
    for (auto& mesh : g_overlayPieces.bannerMeshes) {
        mesh.reset();
    }
    if (g_overlayPieces.quad != nullptr) {
        f::deleteMeshPtr(g_overlayPieces.quad);
    }
    if (g_overlayPieces.bannerTexture != nullptr) {
        f::GfxCache::releaseTexture(g_overlayPieces.bannerTexture);
        g_overlayPieces.bannerTexture = nullptr;
    }
    if (g_overlayPieces.particleTexture != nullptr) {
        f::GfxCache::releaseTexture(g_overlayPieces.particleTexture);
        g_overlayPieces.particleTexture = nullptr;
    }
    g_overlayPieces.travellingDrawn = 0;
}

}  // namespace kv
