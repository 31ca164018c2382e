/*
 * Renders the battle's shadow map and works out world-space boxes of objects. VisualWorld::start
 * creates the offscreen target and stop frees it; between the two, renderShadowPass builds the
 * light's matrices, draws the casters in one flat colour and leaves both matrices in m_shadow for
 * later sampling. Without a target or a graphics state the pass does nothing but clear its caster
 * count. computeBounds and lightMatrices need no instance, though lightMatrices borrows the global
 * camera for a moment.
 */
#include "visual/world/VisualWorld.h"

#include "battle/components/ObjectRegistry.h"
#include "battle/components/types/CompVisual.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/RenderHooks.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace kv {

namespace {

VisualWorld g_battleVisualWorld;

constexpr int32_t kShadowShaderSlot = 46;

// Rotates v by the quaternion q, stored x, y, z, w, without building a matrix: t is twice the
// cross product of q's vector part and v, and the result is v + w * t + cross(q.xyz, t). This
// holds for unit quaternions only. With q = (0, 0, 0.7071, 0.7071) and v = (1, 0, 0), t is (0,
// 1.4142, 0) and out is (0, 1, 0), a quarter turn about z.
void shadowRotate(const float q[4], const float v[3], float out[3])
{
    const float t[3] = {2.0f * (q[1] * v[2] - q[2] * v[1]), 2.0f * (q[2] * v[0] - q[0] * v[2]),
                        2.0f * (q[0] * v[1] - q[1] * v[0])};
    out[0] = v[0] + q[3] * t[0] + (q[1] * t[2] - q[2] * t[1]);
    out[1] = v[1] + q[3] * t[1] + (q[2] * t[0] - q[0] * t[2]);
    out[2] = v[2] + q[3] * t[2] + (q[0] * t[1] - q[1] * t[0]);
}

// What a caster shows from the light: a unit its body model of the unit
// resources (the one the unit lists draw), anything else its resource.
const ResourceObject* casterModel(const GameObject& object)
{
    // A negative unitType marks an object that is no unit. A unit whose slot is absent or whose
    // first body has no meshes falls through to the resource lookup below, so it can still cast.
    if (object.unitType >= 0) {
        UnitResources::Slot* slot = UnitResources::get(object.side, object.unitType);
        if (slot != nullptr && slot->bodyCount > 0 && slot->bodies[0].hasMeshes()) {
            return &slot->bodies[0];
        }
    }
    const ResourceObject* resource = Resources::get(object.shownResourceIndex());
    return resource != nullptr && resource->hasMeshes() ? resource : nullptr;
}

// A skinned model casts in its stored pose through the skin's own mesh.
void drawSkinnedCaster(const ModelSkin& skin, const f::Matrix4& mvp, const float colour[4])
{
    f::Mesh* mesh = engineMeshOf(skin.m_mesh.get());
    if (mesh == nullptr) {
        return;
    }
    f::ShaderI* shader = renderShaders().use(kShadowShaderSlot);
    if (shader->hasUniform(f::kUniformColor)) {
        shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
    }
    // The matrix already contains the light's projection and view and the caster's world
    // transform, so the shader needs no other transform from here.
    shader->setMatrix4(f::kUniformMvp, mvp.m);
    renderDrawMesh(mesh, mesh->buffer.indexCount);
    renderShaders().release();
}

}  // namespace

VisualWorld& battleVisualWorld() { return g_battleVisualWorld; }

void VisualWorld::setObjectVisualValue(GameWorld& world, float value, int32_t objectId)
{
    GameObject* object = world.registry().findObject(objectId);
    if (object != nullptr && object->id == objectId) {
        object->visualValue = value;
    }
}

void VisualWorld::start()
{
    // A second start without a stop in between would otherwise leak the earlier target.
    stop();
    if (f::GfxPlatform* platform = f::GfxPlatform::current()) {
        m_shadow.target = platform->createTextureOffscreen();
        if (m_shadow.target != nullptr) {
            m_shadow.target->init(ShadowTarget::WIDTH, ShadowTarget::HEIGHT, f::TextureOffscreen::kLinear);
        }
    }
}

void VisualWorld::stop()
{
    if (m_shadow.target != nullptr) {
        m_shadow.target->destroy();
        delete m_shadow.target;
        m_shadow.target = nullptr;
    }
    m_lastCasters = 0;
}

bool VisualWorld::computeBounds(const GameObject& object, float min[3], float max[3])
{
    const ResourceObject* resource = Resources::get(object.shownResourceIndex());
    if (resource == nullptr) {
        return false;
    }
    float lo[3];
    float hi[3];
    std::memcpy(lo, resource->m_boundsMin, sizeof(lo));
    std::memcpy(hi, resource->m_boundsMax, sizeof(hi));
    if (object.visual != nullptr) {
        const auto* words = static_cast<const uint32_t*>(object.visual->getData());
        // The drop is made in local space, before scaling: with a y scale of 2, the 3 units become
        // 6 in the world.
        if ((words[CompVisual::VISUAL_FLAGS] & 0x8u) != 0) {
            lo[1] -= 3.0f;
        }
    }
    for (int k = 0; k < 3; ++k) {
        lo[k] *= object.transform.scale[k];
        hi[k] *= object.transform.scale[k];
        // The box starts inside out, so the first corner replaces both ends on each axis.
        min[k] = FLT_MAX;
        max[k] = -FLT_MAX;
    }
    // The three low bits of corner pick the low or high end on x, y and z: corner 5 (binary 101)
    // is high x, low y, high z. All eight are needed because a rotation can make any of them the
    // extreme. A negative scale, which swaps lo and hi, is covered as well.
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        float turned[3];
        shadowRotate(object.transform.rotation, p, turned);
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], turned[k]);
            max[k] = std::max(max[k], turned[k]);
        }
    }
    // The position is added last, since rotation must turn the box about the object's own origin.
    for (int k = 0; k < 3; ++k) {
        min[k] += object.transform.position[k];
        max[k] += object.transform.position[k];
    }
    return true;
}

void VisualWorld::lightMatrices(float fieldOfView, float aspect, const float light[3], f::Matrix4& view,
                                f::Matrix4& projection)
{
    // setPerspectiveProjection writes its result into the global camera. The whole camera is saved
    // and put back, or the main passes would go on with the light's projection.
    const f::Camera saved = f::g_camera;
    f::setPerspectiveProjection(0.8f * fieldOfView, aspect, 18.0f, 64.0f);
    projection = f::g_camera.projection;
    f::g_camera = saved;
    // The eye sits 37 units from (0, 5, 6) against the light direction, on the plane x = 0, as
    // light[0] plays no part. A light of (0, -0.8, -0.6) puts it at (0, 34.6, 28.2).
    view = f::lookAtMatrix(f::Vector3{0.0f, 5.0f - 37.0f * light[1], 6.0f - 37.0f * light[2]},
                           f::Vector3{0.0f, 5.0f, 6.0f}, f::Vector3{0.0f, 1.0f, 0.0f});
}

void VisualWorld::renderShadowPass(GameWorld&, const std::vector<GameObject*>& casters, const float light[3],
                                   float fieldOfView, float aspect, bool mirrored)
{
    // Cleared ahead of the early return, so a skipped pass reports 0 and not the count of an
    // earlier frame.
    m_lastCasters = 0;
    if (m_shadow.target == nullptr || f::g_gfxState == nullptr) {
        return;
    }
    f::Matrix4 view;
    f::Matrix4 projection;
    lightMatrices(fieldOfView, aspect, light, view, projection);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The clear is white and the casters are red, so red is 1 everywhere and a shadowed texel
    // shows in green and blue, which drop from 1 to 0.
    m_shadow.target->beginRender(f::TextureOffscreen::Size{ShadowTarget::WIDTH, ShadowTarget::HEIGHT}, white);
    f::g_gfxState->setDepthTest(1, true);  // less-or-equal
    f::g_gfxState->setCullMode(2);
    f::g_gfxState->setBlendMode(0);
    const f::Matrix4 viewProjection = projection * view;
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (GameObject* object : casters) {
        // Draw flag 0x800 hides the object; beyond its own line it is invisible.
        if (object == nullptr || object->isInvisible() || (object->levelFlags & 0x800u) != 0) {
            continue;
        }
        const ResourceObject* model = casterModel(*object);
        if (model == nullptr) {
            continue;
        }
        f::Matrix4 world;
        std::memcpy(world.m, object->renderMatrix, sizeof(world.m));
        // A small lift along y keeps the caster off its own shadow.
        for (int column = 0; column < 4; ++column) {
            // The matrix is column-major, so this adds 0.06 times the w row to the y row. For an
            // affine matrix only the translation changes (m[13] grows by 0.06), which makes the
            // lift a world-space one that the object's scale and rotation don't affect.
            world.m[4 * column + 1] += 0.06f * world.m[4 * column + 3];
        }
        // The skin is used only when the model has neither a plain nor a fill mesh of its own.
        if (model->m_skin != nullptr && model->m_mesh == nullptr && model->m_fillMesh == nullptr) {
            drawSkinnedCaster(*model->m_skin, viewProjection * world, red);
        } else {
            drawResourceModel(*model, nullptr, viewProjection * world, world, kShadowShaderSlot, 0, red);
        }
        ++m_lastCasters;
    }
    // viewProjection was computed before this flip, so the map is drawn unmirrored. Only the saved
    // view has its x row negated, which makes a mirrored main view look up the opposite side of
    // the map.
    if (mirrored) {
        for (int column = 0; column < 4; ++column) {
            view.m[4 * column] = -view.m[4 * column];
        }
    }
    m_shadow.lightView = view;
    m_shadow.lightProjection = projection;
    m_shadow.target->endRender();
}

}  // namespace kv
