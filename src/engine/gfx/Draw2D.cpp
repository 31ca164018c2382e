/*
 * Draws textured or plain quads by stretching one shared unit quad with a matrix per quad, and
 * collects larger numbers of quads in SpriteBatch's own mesh. The quad functions share g_draw2d:
 * init makes its meshes, begin sets the render state, the pixel matrix and the shader, and end
 * lets the shader go. Long runs of like quads switch to a second shader and back again. A
 * SpriteBatch goes through begin once, then map, addQuad and flush for each frame, and finally
 * release; it selects no shader or texture, so its caller must do that before flush.
 */
#include "engine/gfx/Draw2D.h"

#include <cmath>
#include <cstring>

#include "engine/gfx/EngineShaders.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/Texture.h"

namespace f {

namespace {

constexpr int32_t kSpriteShader = 13;
constexpr int32_t kPlainColorShader = 0;
constexpr uint32_t kBatchUsageStream = 35040;

// Runs of quads sharing texture and colour through the sprite shader go in
// one draw each: the software renderer pays per draw. The run shader is the
// sprite shader with the matrix and texture rectangle picked per quad from
// uniform arrays by the index each corner carries (in its colour's red), so
// every pixel comes out as the one-by-one draws gave it.
constexpr int32_t kSpriteRunSlot = 66;
// Must equal the array sizes written in kSpriteRunVs: a larger run would index past the uniforms.
constexpr int32_t kRunQuads = 16;
constexpr int32_t kRunVertexBytes = 24;  // position, texture coordinate, colour

// The quad index arrives as a byte divided by 255, so 5 may come back as slightly less than 5;
// adding 0.5 before the truncation restores it.
const char kSpriteRunVs[] =
    "attribute highp vec4 a_position;\n"
    "attribute mediump vec2 a_texCoord;\n"
    "attribute lowp vec4 a_color;\n"
    "uniform highp mat4 u_MTXmodelViewProj[16];\n"
    "uniform mediump vec2 u_uvFrom[16];\n"
    "uniform mediump vec2 u_uvSize[16];\n"
    "varying mediump vec2 v_uv;\n"
    "void main() {\n"
    "  int k = int(a_color.r * 255.0 + 0.5);\n"
    "  v_uv = a_texCoord * u_uvSize[k] + u_uvFrom[k];\n"
    "  gl_Position = u_MTXmodelViewProj[k] * a_position;\n"
    "}\n";

// The description is built at the first call and kept. Its fragment stage belongs to shader 13, so
// a change there reaches the runs as well, and the varyings of the vertex stage must keep matching
// it.
const EngineShaderDesc& spriteRunDesc() {
    // The sprite shader's fragment stage, unchanged.
    static const EngineShaderDesc desc = {
        "ShaderTextureSpriteRun",
        (1u << kAttribPosition) | (1u << kAttribTexCoord) | (1u << kAttribColor),
        {{kUniformMvp, "u_MTXmodelViewProj"},
         {kUniformSampler0, "u_texture"},
         {kUniformColor, "u_color"},
         {kUniformRect, "u_uvFrom"},
         {kUniformSpecific11, "u_uvSize"}},
        kSpriteRunVs,
        engineShaderDesc(13)->fragment};
    return desc;
}

class ShaderTextureSpriteRun final : public EngineShader {
public:
    ShaderTextureSpriteRun() : EngineShader(spriteRunDesc()) {}
};

// State kept between calls: the meshes last from init to shutdown, the shader and its id from
// useShader to end. An id of -1 means that no 2D shader has been selected.
struct Draw2DState {
    Mesh* quad = nullptr;
    Mesh* run = nullptr;  // kRunQuads quads, each corner's colour red its quad's index
    // Remembers a failed build so that later runs do not try it again; only shutdown clears it.
    bool runShaderFailed = false;
    int32_t shaderId = -1;
    ShaderI* shader = nullptr;
    Matrix4 matrix = Matrix4::identity();
    float uiScale = 1;
};
Draw2DState g_draw2d;

// Maps the unit quad to a rectangle centred on the position: with size 40 x 20 at (100, 50),
// corner (0.5, 0.5) lands at (120, 60). The angle is in radians and, under the matrix of begin
// with its y axis down, turns clockwise. A ySign of -1 flips the quad for spaces where y runs up.
Matrix4 draw2dModel(const Vector3& position, Size2 size, float angle, float ySign) {
    Matrix4 model;
    float ax = size.w, ay = 0, bx = 0, by = size.h * ySign;
    if (angle != 0) {
        const float c = std::cos(angle), s = std::sin(angle);
        ax = size.w * c;
        ay = size.w * s;
        bx = -size.h * ySign * s;
        by = size.h * ySign * c;
    }
    model.m[0] = ax;
    model.m[1] = ay;
    model.m[4] = bx;
    model.m[5] = by;
    model.m[10] = 1;
    model.m[12] = position.x;
    model.m[13] = position.y;
    model.m[14] = position.z;
    model.m[15] = 1;
    return model;
}

ShaderI* draw2dShader() {
    // With no shader selected the sprite shader is fetched and its pointer kept, but the id stays
    // -1, so currentShader still reports none.
    if (!g_draw2d.shader) g_draw2d.shader = ShaderTable::use(g_draw2d.shaderId >= 0 ? g_draw2d.shaderId : kSpriteShader);
    return g_draw2d.shader;
}

void draw2dQuad() {
    GfxPlatform* platform = GfxPlatform::current();
    Mesh* quad = g_draw2d.quad;
    // Before init or without a platform nothing is drawn.
    if (!platform || !quad) return;
    platform->bindMesh(quad->buffer.hardware);
    platform->drawTriangles(quad->buffer.hardware, quad->buffer.indexCount);
    platform->unbindMesh(quad->buffer.hardware);
}

void draw2dTextured(Texture* texture, Texture* mask, const Matrix4& mvp, const UvRect& rect, const Color& color,
                    bool colorAlways) {
    ShaderI* shader = draw2dShader();
    shader->setVec4(kUniformRect, rect.u, rect.v, rect.du, rect.dv);
    // With colorAlways the colour is set without asking whether the shader has such a uniform.
    if (colorAlways || shader->hasUniform(kUniformColor)) shader->setVec4(kUniformColor, color.r, color.g, color.b, color.a);
    shader->setMatrix4(kUniformMvp, mvp.m);
    if (texture) GfxCache::bindTexture(texture, 0);
    if (mask) GfxCache::bindTexture(mask, 1);
    draw2dQuad();
}

// The run shader, built at its first use (a table rebuilt after a lost
// context is refilled the same way); null where it does not build.
ShaderI* spriteRunShader() {
    if (ShaderI* shader = ShaderTable::get(kSpriteRunSlot)) return shader;
    if (g_draw2d.runShaderFailed) return nullptr;
    ShaderTable::set(kSpriteRunSlot, new ShaderTextureSpriteRun(), nullptr, nullptr);
    // The slot is read back because this is how a failed build shows: it is still null.
    ShaderI* shader = ShaderTable::get(kSpriteRunSlot);
    g_draw2d.runShaderFailed = shader == nullptr;
    return shader;
}

Mesh* makeRunMesh() {
    Mesh* run = new Mesh(kVertexPTC);
    // The mesh is filled but not uploaded here; draw2dQuadRun hands its arrays to the platform
    // with each draw.
    run->buffer.allocate(4 * kRunQuads, 6 * kRunQuads);
    // The shared quad's corners: position x, y and texture u, v.
    const float corners[4][4] = {{0.5f, 0.5f, 1, 1}, {-0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}};
    for (int32_t k = 0; k < kRunQuads; ++k) {
        for (int32_t c = 0; c < 4; ++c) {
            uint8_t* vertex = run->buffer.vertices + size_t(4 * k + c) * kRunVertexBytes;
            // Five floats fill the first 20 bytes of a vertex and the colour the last 4, which
            // makes up kRunVertexBytes.
            const float values[5] = {corners[c][0], corners[c][1], 0, corners[c][2], corners[c][3]};
            std::memcpy(vertex, values, sizeof values);
            const uint8_t colour[4] = {uint8_t(k), 0, 0, 0};
            std::memcpy(vertex + sizeof values, colour, sizeof colour);
        }
        // Each quad has its own four vertices, because the index in their colour differs: quad 3
        // starts at 12 and uses 12, 13, 14, 14, 15, 12.
        const uint16_t base = uint16_t(4 * k);
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                  uint16_t(base + 2), uint16_t(base + 3), base};
        std::memcpy(run->buffer.indices + 6 * k, quad, sizeof quad);
    }
    return run;
}

}  // namespace

Matrix4 draw2dSpriteModel(const Vector3& position, Size2 size) { return draw2dModel(position, size, 0, 1); }

// Quads of one texture and colour under the current 2D shader, in order: in
// runs of up to kRunQuads a draw where that shader is the sprite shader (13,
// or 19 with its sources), else one by one as draw2dTextured draws them.
void draw2dQuadRun(Texture* texture, const Matrix4* models, const UvRect* rects, int32_t count, const Color& color,
                   bool colorAlways) {
    const int32_t id = g_draw2d.shaderId;
    GfxPlatform* platform = GfxPlatform::current();
    // The table's id is compared too, since other code may have selected another shader after
    // useShader; the run shader can only stand in for the sprite shader.
    const bool sprite = (id == 13 || id == 19) && ShaderTable::currentId() == id;
    // A single quad gains nothing from a run, so it takes the plain path, as does every call where
    // the shader or mesh is not available.
    ShaderI* run = count > 1 && sprite && platform && g_draw2d.run ? spriteRunShader() : nullptr;
    if (!run) {
        for (int32_t i = 0; i < count; ++i)
            draw2dTextured(texture, nullptr, g_draw2d.matrix * models[i], rects[i], color, colorAlways);
        return;
    }
    ShaderTable::use(kSpriteRunSlot);
    run->setVec4(kUniformColor, color.r, color.g, color.b, color.a);
    if (texture) GfxCache::bindTexture(texture, 0);
    MeshBuffer& buffer = g_draw2d.run->buffer;
    for (int32_t first = 0; first < count; first += kRunQuads) {
        // The last draw takes what is left: 40 quads go as 16, 16 and 8.
        const int32_t n = count - first < kRunQuads ? count - first : kRunQuads;
        float mvps[16 * kRunQuads], from[2 * kRunQuads], size[2 * kRunQuads];
        for (int32_t i = 0; i < n; ++i) {
            const Matrix4 mvp = g_draw2d.matrix * models[first + i];
            std::memcpy(mvps + 16 * i, mvp.m, sizeof mvp.m);
            const UvRect& rect = rects[first + i];
            from[2 * i] = rect.u, from[2 * i + 1] = rect.v;
            size[2 * i] = rect.du, size[2 * i + 1] = rect.dv;
        }
        run->setMatrix4Array(kUniformMvp, mvps, n);
        run->setVec2Array(kUniformRect, from, n);
        run->setVec2Array(kUniformSpecific11, size, n);
        // Only the first n quads of the mesh are drawn, and their corners carry the indices 0 to n
        // - 1, so no uniform entry left unset is read.
        platform->drawTrianglesClient(buffer.hardware, buffer.vertices, 4 * n, buffer.indices, 6 * n);
    }
    // The run shader was never recorded as the 2D shader, so the id is still the caller's and
    // later draws continue with it.
    g_draw2d.shader = ShaderTable::use(id);
}

void Draw2D::drawTexturedMeshes(Texture* texture, const Matrix4* models, const UvRect* rects, int32_t count,
                                const Color& color) {
    draw2dQuadRun(texture, models, rects, count, color, true);
}

void Draw2D::init() {
    // A second call keeps the existing meshes; without this test they would leak.
    if (g_draw2d.quad) return;
    Mesh* quad = new Mesh(kVertexPT);
    quad->buffer.allocate(4, 6);
    // Each vertex is x, y, z, u, v. The quad is centred on the origin so that scaling and rotation
    // work about its middle, and v grows with y.
    const float vertices[20] = {0.5f, 0.5f, 0, 1, 1,  -0.5f, 0.5f,  0, 0, 1,
                                -0.5f, -0.5f, 0, 0, 0, 0.5f,  -0.5f, 0, 1, 0};
    std::memcpy(quad->buffer.vertices, vertices, sizeof vertices);
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    std::memcpy(quad->buffer.indices, indices, sizeof indices);
    quad->buffer.upload(false);
    g_draw2d.quad = quad;
    g_draw2d.run = makeRunMesh();
}

void Draw2D::shutdown() {
    delete g_draw2d.quad;
    delete g_draw2d.run;
    // The state owned both meshes. Resetting all of it also drops the cached shader and lets a
    // later init try the run shader afresh.
    g_draw2d = Draw2DState{};
}

Mesh* Draw2D::sharedQuad() { return g_draw2d.quad; }

void Draw2D::begin(int32_t shaderId, float uiScale) {
    if (g_gfxState) {
        g_gfxState->setCullMode(0);
        g_gfxState->setBlendMode(1);
        g_gfxState->setDepthTest(0, false);
    }
    g_draw2d.uiScale = uiScale;
    // The bottom is the height and the top 0, so y runs down from the upper edge. The units are
    // pixels times uiScale: 1920 pixels at 0.5 make 960 units across. Depths from -100 to 100 are
    // kept.
    g_draw2d.matrix = orthographicMatrix(0, g_screenMetrics.pixelWidthF * uiScale,
                                         g_screenMetrics.pixelHeightF * uiScale, 0, -100, 100);
    useShader(shaderId);
}

float draw2dUiScale() { return g_draw2d.uiScale; }

void Draw2D::end() {
    ShaderTable::release();
    // The pointer is dropped along with the id, so that no later draw uses a released shader. The
    // matrix and the scale stay until the next begin.
    g_draw2d.shader = nullptr;
    g_draw2d.shaderId = -1;
}

void Draw2D::useShader(int32_t shaderId) {
    g_draw2d.shader = ShaderTable::use(shaderId);
    g_draw2d.shaderId = shaderId;
}

int32_t Draw2D::currentShader() { return g_draw2d.shaderId; }
const Matrix4& Draw2D::matrix() { return g_draw2d.matrix; }
// The replacement holds until the next call or the next begin, which sets the pixel matrix again.
void Draw2D::setMatrix(const Matrix4& projection) { g_draw2d.matrix = projection; }

void Draw2D::drawSprite(Texture* texture, const Vector3& position, Size2 size, const UvRect& rect, const Color& color,
                        float angle) {
    draw2dTextured(texture, nullptr, g_draw2d.matrix * draw2dModel(position, size, angle, 1), rect, color, false);
}

void Draw2D::drawSpriteMasked(Texture* texture, Texture* mask, const Vector3& position, Size2 size,
                              const UvRect& rect, const Color& color, float angle) {
    draw2dTextured(texture, mask, g_draw2d.matrix * draw2dModel(position, size, angle, 1), rect, color, false);
}

void Draw2D::drawTexturedMesh(Texture* texture, const Matrix4& model, const UvRect& rect, const Color& color) {
    draw2dTextured(texture, nullptr, g_draw2d.matrix * model, rect, color, true);
}

void Draw2D::drawTexturedMeshMasked(Texture* texture, Texture* mask, const Matrix4& model, const UvRect& rect,
                                    const Color& color) {
    draw2dTextured(texture, mask, g_draw2d.matrix * model, rect, color, false);
}

void Draw2D::drawSpriteWorld(Texture* texture, const Vector3& position, Size2 size, const UvRect& rect,
                             const Color& color, float angle) {
    // This goes through the 3D camera instead of the 2D matrix. The height is negated because y
    // runs up there, which keeps the v = 0 edge of the texture on top.
    const Matrix4 mvp = g_camera.projection * g_camera.view * draw2dModel(position, size, angle, -1);
    ShaderI* shader = draw2dShader();
    // Each uniform is tested because the current shader may be one that does without it.
    if (shader->hasUniform(kUniformRect)) shader->setVec4(kUniformRect, rect.u, rect.v, rect.du, rect.dv);
    if (shader->hasUniform(kUniformColor)) shader->setVec4(kUniformColor, color.r, color.g, color.b, color.a);
    if (shader->hasUniform(kUniformMvp)) shader->setMatrix4(kUniformMvp, mvp.m);
    if (texture) GfxCache::bindTexture(texture, 0);
    draw2dQuad();
}

void Draw2D::drawRect(const Vector3& position, Size2 size, const Color& color) {
    const Matrix4 mvp = g_draw2d.matrix * draw2dModel(position, size, 0, 1);
    const bool had2dShader = g_draw2d.shaderId >= 0;
    // The 2D shader is released before the plain one is taken, and afterwards shader 13 is
    // selected if a 2D shader was active. A caller working with another id has to select it again
    // after a rectangle.
    if (had2dShader) ShaderTable::release();
    ShaderI* shader = ShaderTable::use(kPlainColorShader);
    shader->setVec4(kUniformColor, color.r, color.g, color.b, color.a);
    shader->setMatrix4(kUniformMvp, mvp.m);
    draw2dQuad();
    ShaderTable::release();
    g_draw2d.shader = nullptr;
    if (had2dShader) useShader(kSpriteShader);
}

// ---- sprite batch

namespace {
bool g_batchPrefersMapping = false;
}

// Read by SpriteBatch::begin only, so batches already begun keep their mode.
void SpriteBatch::preferMappedBuffers(bool on) { g_batchPrefersMapping = on; }

void SpriteBatch::begin(uint32_t vertices, uint32_t indices, const char* name) {
    // A batch may be begun again: its old mesh goes first, and all sizes start from zero.
    release();
    vertexCapacity = vertices > 65535 ? 65535 : vertices;  // 16-bit indices
    // A quad takes 6 indices but 4 vertices, so at the cap the indices run out first, after 10922
    // quads.
    indexCapacity = indices > 65535 ? 65535 : indices;
    mapped = 0;
    // The tests run from left to right, so gl() is asked about mapping only on OpenGL ES.
    mappedMode = GfxPlatform::typeWord() == kGfxMetal ||
                 (g_batchPrefersMapping && GfxPlatform::typeWord() == kGfxOpenGLES && gl().hasBufferMapping());
    mesh = new Mesh(kVertexPTNC);
    if (mappedMode) {
        mesh->buffer.vertexCount = uint16_t(vertexCapacity);
        mesh->buffer.indexCount = uint16_t(indexCapacity);
        // Null data reserves storage for the full capacity; the contents come later through map.
        if (GfxPlatform* platform = GfxPlatform::current())
            platform->uploadMesh(mesh->buffer.hardware, nullptr, int32_t(vertexCapacity), nullptr,
                                 int32_t(indexCapacity), kBatchUsageStream);
        GfxCacheItemMesh* item = GfxCacheItemMesh::create(mesh, kVertexPTNC);
        item->setName(name, -1);
        item->name.clear();  // no file behind it: restored as fresh storage
        item->flags = GfxCacheItemMesh::kDynamic;
        // This one reference is the batch's own, and release gives it back.
        item->references = 1;
        GfxCache::meshes().insert(item);
        vertexWrite = nullptr;
        indexWrite = nullptr;
    } else {
        mesh->buffer.allocate(uint16_t(vertexCapacity), uint16_t(indexCapacity));
        // In this mode the write pointers are valid from here on and stay the same, while a mapped
        // batch has none until map succeeds.
        vertexWrite = reinterpret_cast<VertexPTNC*>(mesh->buffer.vertices);
        indexWrite = mesh->buffer.indices;
    }
    vertexCount = indexCount = 0;
}

void SpriteBatch::map() {
    if (!mesh) return;
    if (mappedMode) {
        GfxPlatform* platform = GfxPlatform::current();
        // A buffer whose hardware side is no longer valid is loaded again through its cache item,
        // as mapping needs a live one.
        if (mesh->owner && !mesh->buffer.hardware->isValid()) GfxCache::meshes().loadItem(mesh->owner);
        const MappedMesh target = platform ? platform->mapMesh(mesh->buffer.hardware) : MappedMesh{};
        vertexWrite = static_cast<VertexPTNC*>(target.vertices);
        indexWrite = target.indices;
        // A buffer that cannot be mapped takes no writes this frame.
        if (!vertexWrite || !indexWrite) vertexWrite = nullptr, indexWrite = nullptr;
    }
    // Filling starts over, so quads from the previous frame are overwritten.
    vertexCount = indexCount = 0;
    mapped = 1;
}

bool SpriteBatch::addQuad(const VertexPTNC corners[4]) {
    // A quad is taken whole or not at all, and a refusal changes nothing: with room for 10
    // vertices two quads fit, and the third would need 12.
    if (!vertexWrite || !indexWrite || vertexCount + 4 > vertexCapacity || indexCount + 6 > indexCapacity) return false;
    std::memcpy(vertexWrite + vertexCount, corners, 4 * sizeof(VertexPTNC));
    // Indices count from the start of the batch; the cap of 65535 vertices keeps them within 16
    // bits.
    const uint16_t base = uint16_t(vertexCount);
    const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 3), base};
    std::memcpy(indexWrite + indexCount, quad, sizeof quad);
    vertexCount += 4;
    indexCount += 6;
    return true;
}

void SpriteBatch::flush() {
    GfxPlatform* platform = GfxPlatform::current();
    if (!mesh || !platform) return;
    MeshDataHW* hw = mesh->buffer.hardware;
    if (mappedMode) {
        // The buffer has to be unmapped before it is drawn from, and the resize waits until after
        // the draw, which still needs the contents.
        if (mapped) platform->unmapMesh(hw);
        platform->bindMesh(hw);
        platform->drawTriangles(hw, int32_t(indexCount));
        platform->resizeMesh(hw, int32_t(vertexCapacity), int32_t(indexCapacity), kBatchUsageStream);
        platform->unbindMesh(hw);
    } else {
        // The index count alone limits what is drawn; vertices beyond the added quads are passed
        // along but no index refers to them.
        platform->drawTrianglesClient(hw, mesh->buffer.vertices, int32_t(vertexCapacity), mesh->buffer.indices,
                                      int32_t(indexCount));
    }
    // Neither the counts nor the write pointers are reset here, so map must run before the next
    // quad is added.
    mapped = 0;
}

void SpriteBatch::release() {
    if (mesh) {
        GfxPlatform* platform = GfxPlatform::current();
        // A batch released between map and flush still holds a mapping, which must end before its
        // buffer goes away.
        if (mappedMode && mapped && platform) platform->unmapMesh(mesh->buffer.hardware);
        if (mesh->owner) {
            GfxCache::meshes().releaseResource(mesh);  // the item deletes the mesh
        } else {
            delete mesh;
        }
    }
    mesh = nullptr;
    vertexWrite = nullptr;
    indexWrite = nullptr;
    // With the capacities at zero and the pointers null, addQuad refuses everything until the next
    // begin.
    vertexCount = indexCount = vertexCapacity = indexCapacity = 0;
    mapped = 0;
}

}  // namespace f
