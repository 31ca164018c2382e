/*
 * Draws one frame of a world: a shadow map if something can show it, the layers as a full-colour
 * or a silhouette pass, then trails, aim and particles, into the post target when there is one.
 * renderBattleWorld() fills a pass context from the view state and settings and hands it down;
 * each layer function binds one shader slot, sets uniforms for each object, draws and releases.
 * Blend, depth, cull and scissor state is set by the pass functions, not by the layers, and
 * mirroring partly works by flipping the global camera view, so the order of steps matters.
 */
#include "visual/render/WorldRender.h"

#include <algorithm>
#include <cmath>

#include "battle/components/types/CompAnimSimple.h"
#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompTrail.h"
#include "battle/objects/GameObject.h"
#include "battle/world/ActiveWorld.h"
#include "battle/world/GameWorld.h"
#include "battle/match/Match.h"
#include "battle/world/WorldMatch.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/particles/ParticleManager.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "platform/shell/FramePasses.h"
#include "visual/aim/AimPass.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/menu/ChestModels.h"
#include "visual/render/BodyDispatcher.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/LeaderPose.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/RenderMath.h"
#include "visual/render/TrailRenderer.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/VisualWorld.h"
#include "visual/world/TeamDressing.h"

namespace kv {

namespace {

constexpr uint32_t kSceneSilhouette = 0x8;
constexpr uint32_t kSceneChest = 0x10;

PostEffectTarget g_worldPostTarget;
int32_t g_aimAffordability = 0;
f::Texture* g_whiteTexture = nullptr;
// Resource index of the model that shows the chest label; negative for none.
int32_t g_labelModel = -1;

// What the passes share for one frame. The cull modes come from the view state, since flipping the
// view turns the triangles' winding round; the light is the first three floats of the world's
// settings.
struct PassContext {
    GameWorld* world = nullptr;
    bool mirrored = false;
    int32_t cullFront = 1;
    int32_t cullBack = 2;
    float light[3] = {0, 0, 0};
};

// The colour index is kept in the visual's saved word 2; an object without a visual uses colour 0.
const WorldMaterial& teamColour(const GameObject* object) {
    const int32_t index = object->visual ? static_cast<int32_t>(object->visual->savedWord(2)) : 0;
    return WorldMaterials::teamColour(index);
}

ResourceObject* resourceOf(const GameObject* object) {
    return Resources::get(object->shownResourceIndex());
}

f::Texture* resourceTexture(const ResourceObject* resource) {
    return resource ? static_cast<f::Texture*>(resource->m_texture) : nullptr;
}

// Sets the colour only where the shader has one, so the same layer code works with shaders of
// different uniforms. The slot stays bound until release(), which each layer calls after its loop.
f::ShaderI* passBind(int32_t entry, const float colour[4]) {
    f::ShaderI* shader = renderShaders().use(entry);
    if (shader->hasUniform(f::kUniformColor)) shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
    return shader;
}

void passVec4(f::ShaderI* shader, int32_t id, const float v[4]) {
    if (shader->hasUniform(id)) shader->setVec4(id, v[0], v[1], v[2], v[3]);
}

void passDrawMeshes(const ResourceObject* resource) {
    if (!resource) return;
    for (const ModelMesh* model : {resource->m_mesh.get(), resource->m_fillMesh.get()})
        if (f::Mesh* mesh = engineMeshOf(model)) renderDrawMesh(mesh, mesh->buffer.indexCount);
}

// With mirrorRow, the x row and x column change sign except element 0, which would flip twice: a
// place of x = 5 goes to -5 while a scale of 2 in element 0 stays 2. Both flips together keep the
// winding, so the cull mode need not change.
f::Matrix4 objectMatrix(const GameObject* object, bool mirrorRow) {
    f::Matrix4 m = rm::fromArray(object->renderMatrix);
    // Mirrored in x on both sides (S M S, S = scale(-1, 1, 1)): the place
    // moves to the other side while the content keeps its reading direction.
    if (mirrorRow)
        for (int i : {1, 2, 3, 4, 8, 12}) m.m[i] = -m.m[i];
    return m;
}

// The object's turn about z (its rotation quaternion's).
float spriteAngle(const GameObject& object) {
    // A turn by a about z is stored as z = sin(a/2), w = cos(a/2): both at 0.7071 give atan2 =
    // pi/4, doubled to a quarter turn.
    return 2.0f * std::atan2(object.transform.rotation[2], object.transform.rotation[3]);
}

// Draw flag 0x800 hides an object (a leader's eyes while it pulls a face);
// beyond its own line it is not drawn either.
bool hiddenObject(const GameObject& object) {
    return (object.levelFlags & 0x800u) != 0 || object.isInvisible();
}

// Team colour 1, times the colour of the object's simple animation when it
// has one (its category 6 bit).
void litColour(const GameObject& object, const WorldMaterial& team, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = team.color[i];
    // The component is looked up only when the bit is set. Alpha is multiplied like the other
    // channels, so a team alpha of 0.8 and an animated 0.5 give 0.4.
    if ((object.categoryMask & 0x40u) == 0) return;
    if (const auto* anim = static_cast<const CompAnimSimple*>(object.getComponent(CompAnimSimple::TYPE)))
        for (int i = 0; i < 4; ++i) out[i] *= anim->values()[i];
}

void bindObjectTexture(f::ShaderI* shader, const ResourceObject* resource) {
    // The label part draws the clan chest's number instead.
    if (g_labelModel >= 0 && resource && resource == Resources::get(g_labelModel) && ChestModels::labelTarget() &&
        shader->hasUniform(f::kUniformSampler0)) {
        ChestModels::bindLabel();
        return;
    }
    // Without a texture of its own the object gets the white one, so it does not show the texture
    // the object before left on unit 0.
    f::Texture* texture = resourceTexture(resource);
    if (!texture) texture = g_whiteTexture;
    if (texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(texture, 0);
}

}  // namespace

// Sprites are placed by position, scale and angle instead of their whole render matrix. The layer
// does its own mirroring, by x and by option 0x100, so it is drawn while the camera view is
// unflipped.
void drawSpriteLayer(const ActiveWorld::ObjectList& list, int32_t listIndex, int32_t entry, const float colour[4],
                     uint32_t alphaFlag, bool mirrored) {
    if (list.empty()) return;
    f::ShaderI* shader = passBind(entry, colour);
    for (const GameObject* object : list) {
        const ResourceObject* resource = resourceOf(object);
        if (!resource) continue;
        // List 1 stands upright in its team's colour; the others turn with
        // their object, may face the camera and take the pass's colour.
        const bool upright = listIndex == 1;
        passVec4(shader, f::kUniformColor, upright ? teamColour(object).color : colour);
        const float position[3] = {mirrored ? -object->renderMatrix[12] : object->renderMatrix[12],
                                   object->renderMatrix[13], object->renderMatrix[14]};
        const float pivot[3] = {0, 0, 0};
        const float angle = upright ? 0.0f : -spriteAngle(*object);
        const uint32_t options = (mirrored ? 0x100u : 0u) | (upright ? 0u : alphaFlag);
        f::Matrix4 local, mvp;
        worldSpriteMatrices(position, object->transform.scale, pivot, angle, options, local, mvp);
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        bindObjectTexture(shader, resource);
        passDrawMeshes(resource);
    }
    renderShaders().release();
}

void drawModelLayer(const ActiveWorld::ObjectList& list, int32_t entry, const float colour[4]) {
    if (list.empty()) return;
    f::ShaderI* shader = passBind(entry, colour);
    for (const GameObject* object : list) {
        const ResourceObject* resource = resourceOf(object);
        if (!resource) continue;
        shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(objectMatrix(object, false)).m);
        bindObjectTexture(shader, resource);
        passDrawMeshes(resource);
    }
    renderShaders().release();
}

void drawShadowReceivers(const ActiveWorld::ObjectList& list, int32_t entry, const PassContext& pass) {
    if (list.empty()) return;
    const float white[4] = {1, 1, 1, 1};
    f::ShaderI* shader = passBind(entry, white);
    if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, -pass.light[0], -pass.light[1], -pass.light[2], 0);
    // The runner's shadow map of this frame and the light it was drawn from.
    const ShadowTarget& shadow = battleVisualWorld().shadow();
    if (shadow.target) shadow.target->bindAsTexture(1);
    if (shader->hasUniform(f::kUniformSpecific11))
        shader->setMatrix4(f::kUniformSpecific11, (shadow.lightProjection * shadow.lightView).m);
    for (const GameObject* object : list) {
        const ResourceObject* resource = resourceOf(object);
        if (!resource) continue;
        const WorldMaterial& team = teamColour(object);
        passVec4(shader, f::kUniformColor, team.color);
        passVec4(shader, f::kUniformColor2, team.ambient);
        f::Matrix4 world = objectMatrix(object, false);
        if (shader->hasUniform(f::kUniformSpecific12)) shader->setMatrix4(f::kUniformSpecific12, world.m);
        // The flip comes after uniform 12 is set: the shader gets the unmirrored world matrix
        // there, and only the drawn position is mirrored. Just the x of the place changes, so the
        // model itself is not reversed and its winding stays.
        if (pass.mirrored) world.m[12] = -world.m[12];
        shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(world).m);
        bindObjectTexture(shader, resource);
        passDrawMeshes(resource);
    }
    renderShaders().release();
}

// mirrorRows is for layers drawn with the unflipped view, where the matrices do the mirroring.
// With the flipped view it has to be false, or the place would be mirrored twice.
void drawLitModels(const ActiveWorld::ObjectList& list, int32_t entry, const PassContext& pass, bool mirrorRows) {
    if (list.empty()) return;
    const float white[4] = {1, 1, 1, 1};
    f::ShaderI* shader = passBind(entry, white);
    if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, -pass.light[0], -pass.light[1], -pass.light[2], 0);
    for (const GameObject* object : list) {
        const ResourceObject* resource = resourceOf(object);
        if (!resource) continue;
        const WorldMaterial& team = teamColour(object);
        float lit[4];
        litColour(*object, team, lit);
        passVec4(shader, f::kUniformColor, lit);
        passVec4(shader, f::kUniformColor2, team.ambient);
        const f::Matrix4 world = objectMatrix(object, mirrorRows && pass.mirrored);
        shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(world).m);
        f::Matrix4 normal;
        // A singular matrix leaves the uniform as it was. Passing no scale keeps the object's
        // scale in the result: a uniform scale of 2 gives normals half as long.
        if (shader->hasUniform(f::kUniformModelViewInv) && rm::normalMatrix(world, nullptr, normal))
            shader->setMatrix4(f::kUniformModelViewInv, normal.m);
        bindObjectTexture(shader, resource);
        passDrawMeshes(resource);
    }
    renderShaders().release();
}

void drawToonLayer(const ActiveWorld::ObjectList& list, int32_t entry, const PassContext& pass) {
    if (list.empty()) return;
    const float white[4] = {1, 1, 1, 1};
    f::ShaderI* shader = passBind(entry, white);
    for (const GameObject* object : list) {
        if (hiddenObject(*object)) continue;
        const ResourceObject* resource = resourceOf(object);
        if (!resource) continue;
        const WorldMaterial& team = teamColour(object);
        // The hit highlight fades over 30 ticks after a hit; draw flag 0x200
        // shows none.
        const bool highlighted = (object->levelFlags & 0x200u) == 0 && object->ticksSinceHit < 30;
        // Counted down by ticks: 1 at the hit, 0.5 after 15 and 0 from 30 on.
        const float h = highlighted ? static_cast<float>(30 - object->ticksSinceHit) * 0.033333335f : 0.0f;
        passVec4(shader, f::kUniformColor2, team.ambient);
        // The colour uniform carries the highlight here, not the team colour as in
        // drawLitModels(); only the alpha is the team's.
        const float tint[4] = {h, h, h, team.color[3]};
        passVec4(shader, f::kUniformColor, tint);
        // The light leans towards x = 0 from wherever the object stands: at x = 5 its x part is -5
        // before it is normalised.
        float light[3] = {-object->renderMatrix[12], 10.0f, -pass.light[2]};
        rm::normalise3(light);
        if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, light[0], light[1], light[2], 0);
        if (shader->hasUniform(f::kUniformSampler1))
            if (f::Texture* ramp = UnitResources::toonRamp(resource->m_material % UnitResources::kToonRampCount))
                f::GfxCache::bindTexture(ramp, 1);
        const f::Matrix4 world = objectMatrix(object, false);
        if (shader->hasUniform(f::kUniformView)) shader->setMatrix4(f::kUniformView, (f::g_camera.view * world).m);
        // Bound again for each object, because a dressed chest earlier in the list leaves its ramp
        // on unit 2.
        if (shader->hasUniform(f::kUniformToon))
            if (f::Texture* material = UnitResources::material(0)) f::GfxCache::bindTexture(material, 2);
        // A dressed menu chest: its part's material and the plain ramp, as
        // the chest widget binds them.
        if (object->drawn.material >= 0) {
            // Its own ambient, not the land's team colour.
            const float ambient[4] = {0.1f, 0.1f, 0.1f, 0.0f};
            passVec4(shader, f::kUniformColor2, ambient);
            // Has to come after the bindings above, which it replaces: the material goes to unit 1
            // and the ramp to unit 2, the other way round from an ordinary object.
            if (f::Texture* material = UnitResources::material(object->drawn.material)) f::GfxCache::bindTexture(material, 1);
            if (f::Texture* ramp = UnitResources::toonRamp(0)) f::GfxCache::bindTexture(ramp, 2);
        }
        shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(world).m);
        f::Matrix4 normal;
        // The object's scale is divided out, so the normals of a turned and scaled object keep
        // their length. A zero in the scale or a singular matrix leaves the uniform as it was.
        if (shader->hasUniform(f::kUniformModelViewInv) && rm::normalMatrix(world, object->transform.scale, normal))
            shader->setMatrix4(f::kUniformModelViewInv, normal.m);
        bindObjectTexture(shader, resource);
        passDrawMeshes(resource);
    }
    renderShaders().release();
}

void drawVertexColourLayer(const ActiveWorld::ObjectList& list, int32_t entry) {
    if (list.empty()) return;
    const float white[4] = {1, 1, 1, 1};
    f::ShaderI* shader = passBind(entry, white);
    for (const GameObject* object : list) {
        const ResourceObject* resource = resourceOf(object);
        if (!resource) continue;
        float lit[4];
        litColour(*object, teamColour(object), lit);
        passVec4(shader, f::kUniformColor, lit);
        shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(objectMatrix(object, false)).m);
        passDrawMeshes(resource);
    }
    renderShaders().release();
}

// Leaders with a leader component are posed by their idle animation (the
// attachment matrix their face follows is refreshed with it); any other
// skinned object shows its resource's default pose.
void drawLeaderLayer(const ActiveWorld::ObjectList& list, int32_t entry, const PassContext& pass) {
    if (list.empty()) return;
    const float white[4] = {1, 1, 1, 1};
    f::ShaderI* shader = passBind(entry, white);
    for (GameObject* object : list) {
        ResourceObject* resource = resourceOf(object);
        if (!resource) continue;
        float light[3] = {-object->renderMatrix[12], 10.0f, -pass.light[2]};
        rm::normalise3(light);
        if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, light[0], light[1], light[2], 0);
        const f::Matrix4 world = objectMatrix(object, false);
        shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(world).m);
        f::Matrix4 normal;
        if (shader->hasUniform(f::kUniformModelViewInv) && rm::normalMatrix(world, nullptr, normal))
            shader->setMatrix4(f::kUniformModelViewInv, normal.m);
        // The team's leader texture replaces the resource's own when the object has a leader
        // component and the dressing holds one.
        f::Texture* dressed = nullptr;
        if (const auto* leader = static_cast<const CompLeader*>(object->getComponent(CompLeader::TYPE)))
            dressed = static_cast<f::Texture*>(teamDressing(leader->facing()).leader);
        if (dressed && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(dressed, 0);
        else bindObjectTexture(shader, resource);
        if (resource->m_skin) {
            // Pose, upload and draw stay together for each object: the bones live in the
            // resource's skin, so another object showing the same resource would pose over them.
            poseLeaderSkin(object, *resource->m_skin);
            shader->setMatrix4Array(f::kUniformSpecific11, &resource->m_skin->m_bones[0][0], resource->m_skin->getPaletteCount());
            if (f::Mesh* mesh = engineMeshOf(resource->m_skin->m_mesh.get())) renderDrawMesh(mesh, mesh->buffer.indexCount);
        } else {
            passDrawMeshes(resource);
        }
    }
    renderShaders().release();
}

// Units draw through drawUnitBody(), which can put parts into the body queues instead of drawing
// them at once. The caller flushes the queues after each list, while the state the bodies need is
// still set.
void drawUnitList(const ActiveWorld::ObjectList& list, int32_t entry, const float colour[4]) {
    if (list.empty()) return;
    const float white[4] = {1, 1, 1, 1};
    f::ShaderI* shader = passBind(entry, white);
    if (shader->hasUniform(f::kUniformToon))
        if (f::Texture* material = UnitResources::material(0)) f::GfxCache::bindTexture(material, 2);
    for (GameObject* unit : list) {
        if (hiddenObject(*unit)) continue;
        float light[3];
        unitLightDirection(unit->renderMatrix[12], light);
        if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, light[0], light[1], light[2], 0);
        drawUnitBody(unit, shader, colour);
    }
    renderShaders().release();
}

namespace {

// The trails of this frame's units (at most 16 points each, 16 trails).
void gatherTrails(const ActiveWorld& active) {
    // One buffer serves all units, because add() builds the ribbon before it returns and keeps no
    // pointer to the points.
    TrailPoint points[TrailRenderer::kMaxPoints];
    for (int row = 0; row < 2; ++row)
        for (GameObject* unit : active.animatedUnits(row)) {
            const auto* trail = static_cast<const CompTrail*>(unit->getComponent(CompTrail::TYPE));
            if (!trail) continue;
            const int32_t n = static_cast<int32_t>(std::min<size_t>(trail->points().size(), TrailRenderer::kMaxPoints));
            for (int32_t k = 0; k < n; ++k) {
                const CompTrail::Point& p = trail->points()[k];
                for (int a = 0; a < 3; ++a) {
                    points[k].position[a] = p.position[a];
                    points[k].direction[a] = p.direction[a];
                }
                points[k].uLength = p.length;
                points[k].width = p.alpha;
            }
            // The mode picks the ribbon's band of the texture: its v base.
            TrailRenderer::add(unit, points, n, trail->textureOffset(), trail->textureMode(), trail->width());
        }
}

// Limits drawing to the pixel columns between the field's two clip edges, projected at y = z = 0,
// over the full screen height.
void unitListScissor(const PassContext& pass) {
    // The runner's clip values: the level's, or the fixed ones a restore set.
    const float* clip = battleFieldClip(pass.world);
    const float minX = clip[0];
    const float maxX = clip[2];
    const float width = f::g_screenMetrics.pixelWidthF;
    const float height = f::g_screenMetrics.pixelHeightF;
    float lx, ly, rx, ry;
    f::projectToScreen({pass.mirrored ? -minX : minX, 0, 0}, width, height, lx, ly);
    f::projectToScreen({pass.mirrored ? -maxX : maxX, 0, 0}, width, height, rx, ry);
    if (lx > rx) std::swap(lx, rx);
    // On a screen 1000 wide, edges at -50 and 1200 become 0 and 999, a width of 999. Edges that
    // fall together or off the screen still give a width of 1, so the scissor is never empty.
    const int32_t left = std::max(static_cast<int32_t>(lx), 0);
    int32_t right = static_cast<int32_t>(rx);
    if (rx > width - 1.0f) right = static_cast<int32_t>(width) - 1;
    const int32_t w = right > left ? right - left : 1;
    renderState().setScissorPixels(left, 0, w, static_cast<int32_t>(height));
}

// Elements 0, 4, 8 and 12 are the view's x row, so the picture is mirrored left to right. This
// also turns the winding round, which is why the cull mode comes from the context afterwards. A
// second call undoes it.
void mirrorViewRow() {
    for (int c = 0; c < 4; ++c) f::g_camera.view.m[4 * c] = -f::g_camera.view.m[4 * c];
}

void mainPasses(const PassContext& pass) {
    f::GfxStateImpl& state = renderState();
    const ActiveWorld& active = pass.world->activeWorld();
    const f::Matrix4 savedView = f::g_camera.view;
    const float white[4] = {1, 1, 1, 1};
    const float white0[4] = {1, 1, 1, 0};
    state.setCullMode(0);
    state.setBlendMode(0);
    state.setDepthTest(0, false);
    drawSpriteLayer(active.layer(9), 9, 4, white, 0, pass.mirrored);
    // Layers 6 and 7 mirror each object's place themselves, like layer 9, so they come before the
    // view is flipped and can use a fixed cull mode.
    state.setCullMode(1);
    state.setDepthTest(1, true);
    state.setBlendMode(1);
    drawShadowReceivers(active.layer(6), 41, pass);
    state.setBlendMode(0);
    drawShadowReceivers(active.layer(7), 48, pass);
    if (pass.mirrored) mirrorViewRow();
    const f::Matrix4 mirroredView = f::g_camera.view;
    state.setCullMode(pass.cullFront);
    state.setBlendMode(0);
    state.setDepthTest(1, true);
    drawLitModels(active.layer(8), 4, pass, false);
    drawToonLayer(active.layer(4), 56, pass);
    drawToonLayer(active.layer(5), 57, pass);
    drawLeaderLayer(active.layer(10), 33, pass);
    drawUnitList(active.animatedUnits(0), 56, white0);
    // Row 0's queued bodies have to be drawn before the scissor is set, or they would be clipped
    // with row 1.
    UnitBodyQueues::flushColour();
    unitListScissor(pass);
    drawUnitList(active.animatedUnits(1), 56, white0);
    // Emptied while the scissor is still on, so row 1's queued bodies are clipped like the rest of
    // the row.
    UnitBodyQueues::flushColour();
    state.disableScissor();
    if (OverlayPassHook overlay = overlayPassHook()) overlay(pass.world);
    state.setDepthTest(1, false);
    state.setBlendMode(2);
    drawLitModels(active.layer(11), 23, pass, false);
    state.setBlendMode(2);
    drawVertexColourLayer(active.layer(2), 3);
    state.setBlendMode(1);
    // Layers 3 and 12 go back to the plain view and mirror through their matrices (the last
    // argument), which moves them across without reversing what is on them.
    f::g_camera.view = savedView;
    state.setCullMode(0);
    state.setBlendMode(1);
    state.setDepthTest(1, true);
    drawLitModels(active.layer(3), 4, pass, true);
    state.setDepthTest(0, true);
    drawLitModels(active.layer(12), 4, pass, true);
    state.setBlendMode(0);
    state.setDepthTest(1, true);
    // The trails and the picking matrices read the camera after this, so the flipped view has to
    // be back in place.
    f::g_camera.view = mirroredView;
}

// Draws fewer layers than mainPasses(), with layers 7, 8, 4 and 5 in flat black and no shadow,
// highlight or scissor. The view stays flipped on return, as it does there.
void silhouettePasses(const PassContext& pass) {
    f::GfxStateImpl& state = renderState();
    const ActiveWorld& active = pass.world->activeWorld();
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    const float zero[4] = {0, 0, 0, 0};
    state.setCullMode(0);
    state.setBlendMode(0);
    state.setDepthTest(0, false);
    drawSpriteLayer(active.layer(9), 9, 4, white, 0, pass.mirrored);
    state.setCullMode(1);
    state.setDepthTest(1, true);
    drawModelLayer(active.layer(7), 0, black);
    if (pass.mirrored) mirrorViewRow();
    state.setBlendMode(0);
    state.setDepthTest(1, true);
    for (int row = 0; row < 2; ++row) {
        drawUnitList(active.animatedUnits(row), 0, zero);
        UnitBodyQueues::flushSilhouette();
    }
    drawModelLayer(active.layer(8), 0, black);
    drawLeaderLayer(active.layer(10), 32, pass);
    drawModelLayer(active.layer(4), 0, black);
    drawModelLayer(active.layer(5), 0, black);
    state.setBlendMode(2);
    drawModelLayer(active.layer(11), 23, white);
    state.setBlendMode(0);
    state.setDepthTest(1, true);
}

PickingMatrices g_pickingMatrices;

// A chest scene shows no aim. The mode passed on is the one last given to setAimAffordability(),
// kept from frame to frame.
void aimDrawing(GameWorld* world) {
    if (world->flags() & kSceneChest) return;
    renderState().setBlendMode(0);
    drawAimPass(g_aimAffordability);
}

}  // namespace

// Draws one frame in the order shadow map, post target, camera, layers, effects. The drawn boxes
// are cleared even for a null world, so none are left from the frame before.
void renderBattleWorld(GameWorld* world) {
    clearDrawnBodyBoxes();
    if (!world) return;
    const BattleViewState& view = battleViewState();
    PassContext pass;
    pass.world = world;
    pass.mirrored = view.mirrored;
    pass.cullFront = view.cullFront;
    pass.cullBack = view.cullBack;
    for (int i = 0; i < 3; ++i) pass.light[i] = world->settings().getFloat(i);
    // The unit bodies take their cull modes, local player and tick from this shared state, so it
    // is filled before any pass runs; without a match the tick is 0.
    BodyPassState& body = bodyPassState();
    body.cullFront = view.cullFront;
    body.cullBack = view.cullBack;
    body.localPlayerIndex = view.localPlayerIndex;
    Match* match = world->match() ? world->match()->getMatch() : nullptr;
    body.matchTick = match ? static_cast<uint32_t>(match->tick) : 0u;

    // Only the main pass's shadow receivers (layers 6 and 7) read the
    // shadow map: a frame with none of them draws no map.
    const ActiveWorld& active = world->activeWorld();
    const bool receivers =
        !(world->flags() & kSceneSilhouette) && (!active.layer(6).empty() || !active.layer(7).empty());
    // The shadow pass has its own timing scope, which ends with this block, so its time is not
    // counted again in the one below.
    if (ShadowPassHook shadow = shadowPassHook(); shadow && receivers) {
        f::FramePassScope timed(f::FramePass::Shadow);
        shadow(world);
    }
    f::FramePassScope timed(world->flags() & kSceneSilhouette ? f::FramePass::Silhouette : f::FramePass::Main);
    // Asked once, so begin() and updateBlur() are called both or neither in a frame.
    const bool post = g_worldPostTarget.hasTarget();
    if (post) g_worldPostTarget.begin();
    world->applyCameraView();
    f::GfxStateImpl& state = renderState();
    const float black[4] = {0, 0, 0, 1};
    state.setClearColor(black);
    state.setCullMode(pass.cullFront);
    state.setDepthTest(1, true);
    state.setBlendMode(0);
    gatherTrails(world->activeWorld());
    ParticleManager* particles = battleParticles();
    if (world->flags() & kSceneSilhouette) {
        silhouettePasses(pass);
        drawJointLines();
        TrailRenderer::render();
        aimDrawing(world);
        if (particles) particles->draw(0);
        drawLaunchPreviewsPass();
    } else {
        mainPasses(pass);
        // The 3D pool is opaque: drawn before anything blended.
        if (particles) particles->drawModelPool(1, pass.light, 6);
        drawLaunchPreviewsPass();
        drawJointLines();
        TrailRenderer::render();
        aimDrawing(world);
        if (particles) particles->draw(0);
    }
    TrailRenderer::reset();
    // Taken after the passes, so on a mirrored field this is the flipped view and picking matches
    // what was drawn.
    g_pickingMatrices.view = f::g_camera.view;
    g_pickingMatrices.projection = f::g_camera.projection;
    g_pickingMatrices.valid = true;
    // The blur belongs to the finished picture, so it comes after the last draw.
    if (post) g_worldPostTarget.updateBlur();
}

const PickingMatrices& pickingMatrices() { return g_pickingMatrices; }

void createWorldPostTarget() { g_worldPostTarget.create(); }
void destroyWorldPostTarget() { g_worldPostTarget.destroy(); }
void presentWorldPostTarget() { g_worldPostTarget.present(); }
void presentWorldPostTargetOpaque() { g_worldPostTarget.presentOpaque(); }
PostEffectTarget* worldPostTarget() { return &g_worldPostTarget; }
// A negative index turns the label off; otherwise the model's resource is compared with each
// object's when textures are bound.
void setWorldLabelModel(int32_t resource) { g_labelModel = resource; }
int32_t worldLabelModel() { return g_labelModel; }

void setAimAffordability(int32_t mode) { g_aimAffordability = mode; }

// Loaded once: a second call keeps the texture it has and takes no further reference.
void loadWhiteTexture() {
    // An image resource: it lives in the image pack (slot 1), not the compressed one.
    if (!g_whiteTexture) g_whiteTexture = f::GfxCache::acquireTexture("/gfx/white_8x8.png", 1, true, false);
}

// Clearing the pointer lets loadWhiteTexture() load it again; until then objects without a texture
// bind nothing.
void releaseWhiteTexture() {
    if (g_whiteTexture) f::GfxCache::releaseTexture(g_whiteTexture);
    g_whiteTexture = nullptr;
}

}  // namespace kv
