/*
 * Keeps one sphere mesh in a function-local static and draws it, lit and blended, at a body's
 * transform. create builds the mesh and registers its wrapper for graphics restores, draw uses it
 * with the current camera, and destroy undoes create in reverse. Drawing without a mesh does
 * nothing.
 */
#include "visual/draw/SoftBodySphere.h"

#include <cmath>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/MeshFactory.h"
#include "engine/gfx/ShaderTable.h"

namespace kv {

namespace {

struct SoftBodySphereState {
    f::Mesh* mesh = nullptr;
    DisposableMesh<VertexPNTC> wrapper;
    f::Texture* textures[2] = {nullptr, nullptr};
    float radius = 0.0f;
};

SoftBodySphereState& softSphereState() {
    static SoftBodySphereState state;
    return state;
}

}  // namespace

f::Matrix4 inverseUpper3x3(const f::Matrix4& m) {
    // Column-major: a(r, c) = m[c * 4 + r].
    auto a = [&](int r, int c) { return m.m[c * 4 + r]; };
    // Cofactors of row 0, used both for the determinant and as column 0 of the inverse. For a
    // uniform scale of 2, c00 is 4 and the determinant 8, so each diagonal element becomes 0.5.
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    f::Matrix4 out = f::Matrix4::identity();
    // Avoids dividing by almost zero. A uniform scale below about 0.0001 already falls under this
    // limit and gives the identity.
    if (std::fabs(det) < 1e-12f) return out;
    const float k = 1.0f / det;
    auto set = [&](int r, int c, float v) { out.m[c * 4 + r] = v * k; };
    set(0, 0, c00);
    set(1, 0, c01);
    set(2, 0, c02);
    set(0, 1, a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2));
    set(1, 1, a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0));
    set(2, 1, a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1));
    set(0, 2, a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1));
    set(1, 2, a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2));
    set(2, 2, a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0));
    return out;
}

void SoftBodySphere::create(f::Texture* textureA, f::Texture* textureB, float radius) {
    SoftBodySphereState& state = softSphereState();
    // The old mesh must go before the pointer is overwritten, or it would leak and its wrapper
    // would be registered twice.
    if (state.mesh) destroy();
    // The stored radius is the enlarged one: 1.0 becomes 1.1, which radius() then returns.
    state.radius = radius + 0.1f;
    state.mesh = f::createSphereMesh(2, false, state.radius);
    state.wrapper.setMesh(state.mesh);
    f::registerDisposable(&state.wrapper);
    state.textures[0] = textureA;
    state.textures[1] = textureB;
}

void SoftBodySphere::destroy() {
    SoftBodySphereState& state = softSphereState();
    if (state.mesh) {
        // Unregister before the delete: the wrapper's release and restore read through the mesh
        // pointer.
        f::unregisterDisposable(&state.wrapper);
        delete state.mesh;
        state.mesh = nullptr;
        state.wrapper.setMesh(nullptr);
    }
    state.textures[0] = state.textures[1] = nullptr;
}

void SoftBodySphere::draw(const float bodyPosition[3], const f::Matrix4& bodyTransform) {
    SoftBodySphereState& state = softSphereState();
    if (!state.mesh) return;
    f::ShaderI* shader = f::ShaderTable::use(24);
    if (state.textures[1]) f::GfxCache::bindTexture(state.textures[1], 0);
    shader->setVec4(f::kUniformColor2, 0.1f, 0.25f, 0.1f, 1.0f);
    shader->setVec4(f::kUniformLight, -0.3244429f, 0.8111072f, 0.4866643f, 1.0f);
    shader->setVec4(f::kUniformColor, 0, 0, 0, 0);
    if (f::g_gfxState) f::g_gfxState->setBlendMode(1);
    // Keep one side of the sphere towards the camera.
    const f::Matrix4& view = f::g_camera.view;
    f::Matrix4 facing = f::Matrix4::identity();
    // In a view without rotation, elements 12 to 14 are minus the eye position, so this is eye
    // minus body: eye (0, 0, 10) and body (1, 0, 2) give (-1, 0, 8).
    const f::Vector3 towards{-(view.m[12] + bodyPosition[0]), -(view.m[13] + bodyPosition[1]),
                             -(view.m[14] + bodyPosition[2])};
    // A unit direction keeps the sphere round; at the camera itself there is
    // no direction and the sphere stays unturned.
    const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
    if (length > 1e-6f) f::matrixFromDirection(facing, {towards.x / length, towards.y / length, towards.z / length});
    // The facing turn acts first, in the sphere's own space; bodyTransform then places it.
    // bodyPosition serves only to find the direction.
    const f::Matrix4 model = bodyTransform * facing;
    const f::Matrix4 mvp = computeModelViewProjection(model);
    shader->setMatrix4(f::kUniformMvp, mvp.m);
    shader->setMatrix4(f::kUniformModelViewInv, inverseUpper3x3(view * model).m);
    f::drawMesh(state.mesh, state.mesh->buffer.indexCount);
    f::ShaderTable::unbind();
    if (f::g_gfxState) f::g_gfxState->setBlendMode(0);
}

f::Mesh* SoftBodySphere::mesh() { return softSphereState().mesh; }

float SoftBodySphere::radius() { return softSphereState().radius; }

}  // namespace kv
