/*
 * Draws meshes with whichever shader is current in the shader table, and builds the matrices for
 * sprites placed in the world. A caller binds a shader first; the draw functions then look it up
 * again, set its uniforms and draw. drawWorldSprite runs the whole path: worldSpriteMatrices makes
 * the matrices, drawResourceModel binds, draws and releases. Matrices are column-major, with the
 * translation in elements 12 to 14.
 */
#include "visual/draw/MeshDrawing.h"

#include <cmath>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/MeshFactory.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/models/ResourceObject.h"
#include "visual/resources/ModelGraphics.h"

namespace kv {

namespace {

SharedVisualMeshes g_sharedVisualMeshes;

f::ShaderI* meshDrawCurrentShader() { return f::ShaderTable::get(f::ShaderTable::currentId()); }

void meshDrawSetBlend(int32_t mode) {
    if (f::g_gfxState) f::g_gfxState->setBlendMode(mode);
}

f::Matrix4 meshDrawScale(float x, float y, float z) {
    f::Matrix4 m = f::Matrix4::identity();
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

f::Matrix4 meshDrawTranslate(float x, float y, float z) {
    f::Matrix4 m = f::Matrix4::identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Takes radians. Elements 0 and 1 are where the x axis goes, so a quarter turn sends (1, 0) to (0,
// 1).
f::Matrix4 meshDrawTurnZ(float angle) {
    f::Matrix4 m = f::Matrix4::identity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m.m[0] = c;
    m.m[1] = s;
    m.m[4] = -s;
    m.m[5] = c;
    return m;
}

}  // namespace

f::ShaderI* bindShaderWithColor(int32_t slot, const float colour[4]) {
    f::ShaderI* shader = f::ShaderTable::use(slot);
    if (shader->hasUniform(f::kUniformColor)) shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
    return shader;
}

// Applies right to left: model, view, projection. The camera is read at the call, so a result kept
// across a camera change is out of date.
f::Matrix4 computeModelViewProjection(const f::Matrix4& model) {
    return f::g_camera.projection * f::g_camera.view * model;
}

void drawMeshTextured(f::Mesh* mesh, f::Texture* texture, const f::Matrix4& matrix) {
    if (!mesh) return;
    f::ShaderI* shader = meshDrawCurrentShader();
    if (shader) {
        if (texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(texture, 0);
        shader->setMatrix4(f::kUniformMvp, matrix.m);
    }
    f::drawMesh(mesh, mesh->buffer.indexCount);
}

void drawMeshWithMatrix(f::Mesh* mesh, const f::Matrix4& matrix) {
    if (!mesh) return;
    if (f::ShaderI* shader = meshDrawCurrentShader()) shader->setMatrix4(f::kUniformMvp, matrix.m);
    f::drawMesh(mesh, mesh->buffer.indexCount);
}

int32_t unbindShader(int32_t value) {
    f::ShaderTable::release();
    return value;
}

// Texture and colour may be null: that binding or uniform is then left as it was. Without a
// current shader the mesh is still drawn, with no uniform set.
void drawMeshLit(f::Mesh* mesh, f::Texture* texture, const f::Matrix4& mvp, const f::Matrix4& normal,
                 const float colour[4]) {
    if (!mesh) return;
    if (f::ShaderI* shader = meshDrawCurrentShader()) {
        if (texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(texture, 0);
        if (colour && shader->hasUniform(f::kUniformColor))
            shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        if (shader->hasUniform(f::kUniformModelViewInv)) shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    }
    f::drawMesh(mesh, mesh->buffer.indexCount);
}

void drawCachedMeshLit(f::Mesh* mesh, f::Texture* texture, const f::Matrix4& mvp, const f::Matrix4& normal) {
    if (!mesh) return;
    if (f::ShaderI* shader = meshDrawCurrentShader()) {
        if (texture && shader->hasUniform(f::kUniformSampler0)) f::GfxCache::bindTexture(texture, 0);
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        if (shader->hasUniform(f::kUniformModelViewInv)) shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    }
    drawCachedMesh(mesh, mesh->buffer.indexCount);
}

void drawCachedMesh(f::Mesh* mesh, int32_t indexCount) {
    // The engine's drawMesh asks the owning cache item to restore first.
    if (mesh) f::drawMesh(mesh, indexCount);
}

void drawResourceModel(const ResourceObject& object, f::Texture* texture, const f::Matrix4& mvp,
                       const f::Matrix4& normal, int32_t slot, int32_t blendMode, const float colour[4]) {
    meshDrawSetBlend(blendMode);
    f::ShaderI* shader = bindShaderWithColor(slot, colour);
    // In slots 6 and 8 white replaces the colour bound just above, so the caller's colour only
    // decides, through its alpha, how the fill is blended. The light direction has unit length
    // (0.8 + 0.2 = 1).
    if (slot == 8 || slot == 6) {
        shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
        shader->setVec4(f::kUniformColor2, 0, 0, 0, 0);
        shader->setVec4(f::kUniformLight, 0, 0.8944272f, 0.4472136f, 0);
        shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    } else {
        shader->setVec4(f::kUniformColor, colour[0], colour[1], colour[2], colour[3]);
    }
    drawMeshTextured(engineMeshOf(object.m_mesh.get()), texture, mvp);
    // At alpha 0.99 the fill still uses blendMode. The mode is not put back afterwards, so later
    // drawing starts from the one set last.
    if (colour[3] == 1.0f) meshDrawSetBlend(0);
    drawMeshTextured(engineMeshOf(object.m_fillMesh.get()), texture, mvp);
    f::ShaderTable::release();
}

void createSharedVisualMeshes() {
    // Frees an earlier pair first, so a second call does not leak it.
    destroySharedVisualMeshes();
    g_sharedVisualMeshes.indexTriangle = f::createIndexTriangleMesh();
    g_sharedVisualMeshes.positionColour = new f::Mesh(f::kVertexPC);
    g_sharedVisualMeshes.targetsFlipped = false;
}

void destroySharedVisualMeshes() {
    delete g_sharedVisualMeshes.indexTriangle;
    delete g_sharedVisualMeshes.positionColour;
    // Back to null pointers, so a repeated destroy deletes nothing.
    g_sharedVisualMeshes = SharedVisualMeshes{};
}

const SharedVisualMeshes& sharedVisualMeshes() { return g_sharedVisualMeshes; }

void worldSpriteMatrices(const float position[3], const float size[3], const float pivot[3], float angle,
                         uint32_t options, f::Matrix4& local, f::Matrix4& mvp) {
    local = meshDrawTranslate(position[0], position[1], position[2]);
    if (!(options & 1u)) local = local * meshDrawTurnZ(angle);
    // Scale comes first, then the pivot shift, the turn and the position, so the sprite turns
    // about its pivot. The pivot is in mesh units: with size 2 and pivot 0.5, mesh x from 0 to 1
    // becomes -1 to 1.
    local = local * meshDrawTranslate(-pivot[0] * size[0], -pivot[1] * size[1], -pivot[2] * size[2]) *
            meshDrawScale(size[0], size[1], size[2]);
    f::Matrix4 modelView = f::g_camera.view * local;
    // Only the 3 x 3 part is replaced, so the view-space place stays, pivot shift included. The
    // scale is the first column's length: under a view that does not scale, size {2, 3, 1} gives 2
    // on all three axes. The output local is not changed by this.
    if (options & 0xFFu) {
        // Facing the camera: a uniform scale and a turn about the view axis.
        const float scale = std::sqrt(modelView.m[0] * modelView.m[0] + modelView.m[1] * modelView.m[1] +
                                      modelView.m[2] * modelView.m[2]);
        const f::Matrix4 turn = meshDrawTurnZ(angle);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row) modelView.m[column * 4 + row] = scale * turn.m[column * 4 + row];
    }
    mvp = f::g_camera.projection * modelView;
    // Negates only the clip-space x offset: the sprite's origin moves to the other side of the
    // screen, but its shape is not flipped. Options 0x100 mirrors alone, 0x101 also faces the
    // camera.
    if ((options >> 8) & 0xFFu) mvp.m[12] = -mvp.m[12];
}

void drawWorldSprite(const ResourceObject& object, f::Texture* texture, const float position[3],
                     const float size[3], const float pivot[3], int32_t slot, int32_t blendMode,
                     const float colour[4], float angle, uint32_t options) {
    f::Matrix4 local;
    f::Matrix4 mvp;
    worldSpriteMatrices(position, size, pivot, angle, options, local, mvp);
    drawResourceModel(object, texture, mvp, local, slot, blendMode, colour);
}

}  // namespace kv
