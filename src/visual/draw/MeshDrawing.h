#pragma once

#include <cstdint>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDisposable.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/Mesh.h"

namespace f {
class ShaderI;
class Texture;
}  // namespace f

namespace kv {

class ResourceObject;

// Keeps a mesh's device buffers in step with the graphics context: the mesh
// keeps its CPU arrays, and a restore uploads them again. The holder owns
// the mesh, registers the wrapper and unregisters it before deleting both.
template <typename Vertex>
class DisposableMesh final : public f::GfxCacheDisposableItem {
public:
    explicit DisposableMesh(f::Mesh* mesh = nullptr) : mesh_(mesh) {}
    void setMesh(f::Mesh* mesh) { mesh_ = mesh; }
    f::Mesh* mesh() const { return mesh_; }

    int releaseGpu() override {
        if (mesh_ && mesh_->buffer.hardware)
            if (f::GfxPlatform* platform = f::GfxPlatform::current()) platform->releaseMesh(mesh_->buffer.hardware);
        return 0;
    }
    int restoreGpu() override {
        if (!mesh_ || !mesh_->buffer.hardware || !mesh_->buffer.vertices) return 0;
        if (f::GfxPlatform* platform = f::GfxPlatform::current())
            platform->uploadMesh(mesh_->buffer.hardware, mesh_->buffer.vertices, mesh_->buffer.vertexCount,
                                 mesh_->buffer.indices, mesh_->buffer.indexCount, 0x88E4);
        return mesh_->buffer.byteSize();
    }

private:
    static_assert(sizeof(Vertex) % 4 == 0, "vertex layouts are whole floats");
    f::Mesh* mesh_;
};

struct VertexP {
    float x, y, z;
};
struct VertexPT {
    float x, y, z;
    float u, v;
};
using VertexPNTC = f::VertexPTNC;

// Binds a table slot; uniform 4 = colour when the shader has it.
f::ShaderI* bindShaderWithColor(int32_t slot, const float colour[4]);
// projection x view x model of the current camera.
f::Matrix4 computeModelViewProjection(const f::Matrix4& model);
// The current shader: the texture on unit 0 when it samples uniform 8,
// uniform 0 = matrix, every index drawn. Nothing for a null mesh.
void drawMeshTextured(f::Mesh* mesh, f::Texture* texture, const f::Matrix4& matrix);
// The current shader's uniform 0 = matrix, then every index of the mesh.
void drawMeshWithMatrix(f::Mesh* mesh, const f::Matrix4& matrix);
// Marks the current shader as no longer in use (it stays bound).
int32_t unbindShader(int32_t value);
void drawMeshLit(f::Mesh* mesh, f::Texture* texture, const f::Matrix4& mvp, const f::Matrix4& normal,
                 const float colour[4]);
void drawCachedMeshLit(f::Mesh* mesh, f::Texture* texture, const f::Matrix4& mvp, const f::Matrix4& normal);
// Restores the mesh through its cache item when its device data is gone,
// then draws that many indices.
void drawCachedMesh(f::Mesh* mesh, int32_t indexCount);
// A model's MESH then FILL with one shader and blend mode; an opaque colour
// (alpha exactly 1) draws FILL without blending.
void drawResourceModel(const ResourceObject& object, f::Texture* texture, const f::Matrix4& mvp,
                       const f::Matrix4& normal, int32_t slot, int32_t blendMode, const float colour[4]);
// A resource model placed as a sprite in the world. Options: bit 0 keeps
// the quad unturned in the world; byte 0 non-zero faces the camera; byte 1
// non-zero mirrors the screen x.
void drawWorldSprite(const ResourceObject& object, f::Texture* texture, const float position[3],
                     const float size[3], const float pivot[3], int32_t slot, int32_t blendMode,
                     const float colour[4], float angle, uint32_t options);

// Meshes the game shares from graphics creation to teardown: the
// three-corner index mesh, an empty position-colour mesh, and whether render
// targets come out upside down (never on OpenGL ES).
struct SharedVisualMeshes {
    f::Mesh* indexTriangle = nullptr;
    f::Mesh* positionColour = nullptr;
    bool targetsFlipped = false;
};
void createSharedVisualMeshes();
void destroySharedVisualMeshes();
const SharedVisualMeshes& sharedVisualMeshes();

// The world-sprite matrices, for callers and tests: local and
// model-view-projection.
void worldSpriteMatrices(const float position[3], const float size[3], const float pivot[3], float angle,
                         uint32_t options, f::Matrix4& local, f::Matrix4& mvp);

}  // namespace kv
