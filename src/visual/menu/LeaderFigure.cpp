/*
 * Looks up model parts by name and draws them toon lit, either as a body or as a part of the head.
 * drawBody poses the skin and hands out the head's matrix, so it has to run before a caller can
 * place head parts from that matrix and pass them to drawHeadPart. Both bind a shader first and
 * then set the uniforms it has, with the colour texture on unit 0, the environment on 1 and the
 * toon ramp on 2.
 */
#include "visual/menu/LeaderFigure.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/LeaderPose.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/RenderMath.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"

namespace kv {
namespace leaderfigure {

namespace {

constexpr int32_t kSkinnedSlot = 33;

void drawMeshes(const ResourceObject& object)
{
    // Either mesh may be absent: one without an engine mesh is skipped.
    for (const ModelMesh* model : {object.m_mesh.get(), object.m_fillMesh.get()})
        if (f::Mesh* mesh = engineMeshOf(model)) renderDrawMesh(mesh, mesh->buffer.indexCount);
}

void setLight(f::ShaderI* shader, const float light[3])
{
    if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, light[0], light[1], light[2], 0.0f);
}

void setNormalMatrix(f::ShaderI* shader, const f::Matrix4& model, float scale)
{
    const float scales[3] = {scale, scale, scale};
    f::Matrix4 normal;
    // When no normal matrix can be made from the model, the uniform is not written.
    if (shader->hasUniform(f::kUniformModelViewInv) && rm::normalMatrix(model, scales, normal))
        shader->setMatrix4(f::kUniformModelViewInv, normal.m);
}

void bindTexture(f::ShaderI* shader, const ResourceObject& object, f::Texture* texture)
{
    // A texture passed in wins over the object's own; with neither, nothing is bound.
    f::Texture* own = texture ? texture : static_cast<f::Texture*>(object.m_texture);
    if (own && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(own, 0);
}

}  // namespace

int32_t partIndex(const char* name)
{
    bool found = false;
    const int32_t index = Resources::findByName(name, &found);
    // A miss is told by the flag and turned into -1, which partAt maps to null, so part can chain
    // the two without a check.
    return found ? index : -1;
}

ResourceObject* partAt(int32_t index) { return index >= 0 ? Resources::get(index) : nullptr; }

ResourceObject* part(const char* name) { return partAt(partIndex(name)); }

void drawBody(ResourceObject& body, const AnimationPlayer& player, const AnimationSet& set, const f::Matrix4& model,
              const float scale, const float light[3], f::Texture* texture, float head[16])
{
    const float opaque[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The skin decides the shader, since only the skinned path below uploads bone matrices.
    f::ShaderI* shader = bindShaderWithColor(body.m_skin ? kSkinnedSlot : TOON_SLOT, opaque);
    if (shader->hasUniform(f::kUniformColor2)) shader->setVec4(f::kUniformColor2, 0.0f, 0.0f, 0.0f, 0.0f);
    setLight(shader, light);
    setNormalMatrix(shader, model, scale);
    if (f::Texture* ramp = UnitResources::toonRamp(0)) f::GfxCache::bindTexture(ramp, 2);
    bindTexture(shader, body, texture);
    shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(model).m);
    // Returns before any posing, so head is not written for an unskinned body.
    if (!body.m_skin) {
        drawMeshes(body);
        return;
    }
    // Posing fills the bones that the next line uploads; the other way round, the body would be
    // drawn in its previous pose.
    poseLeaderSkin(&player, &set, *body.m_skin, head);
    shader->setMatrix4Array(f::kUniformSpecific11, &body.m_skin->m_bones[0][0], body.m_skin->getPaletteCount());
    if (f::Mesh* mesh = engineMeshOf(body.m_skin->m_mesh.get())) renderDrawMesh(mesh, mesh->buffer.indexCount);
}

void drawHeadPart(const ResourceObject* part, int32_t slot, const f::Matrix4& model, float scale,
                  const float light[3], f::Texture* environment)
{
    // Lets a caller pass the result of part directly, even when the catalogue lacks the name.
    if (part == nullptr) return;
    // Our toon shaders add the colour: black keeps the lit texture as it is.
    const float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f::ShaderI* shader = bindShaderWithColor(slot, colour);
    if (shader->hasUniform(f::kUniformColor2)) shader->setVec4(f::kUniformColor2, 0.1f, 0.1f, 0.1f, 0.0f);
    setLight(shader, light);
    setNormalMatrix(shader, model, scale);
    const float scales[3] = {scale, scale, scale};
    f::Matrix4 view;
    // Built from view times model, so it turns normals into the camera's space, while the matrix
    // set above uses the model alone.
    if (shader->hasUniform(f::kUniformView) && rm::normalMatrix(f::g_camera.view * model, scales, view))
        shader->setMatrix4(f::kUniformView, view.m);
    if (environment && shader->hasUniform(f::kUniformSampler1)) f::GfxCache::bindTexture(environment, 1);
    // No override is given, so a head part shows its own texture.
    bindTexture(shader, *part, nullptr);
    shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(model).m);
    drawMeshes(*part);
}

}  // namespace leaderfigure
}  // namespace kv
