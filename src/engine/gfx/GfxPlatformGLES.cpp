/*
 * Carries out the engine's graphics operations with OpenGL ES calls: textures, meshes, shader
 * programs, render state and offscreen targets. Texture binds are skipped when the shared record
 * says the unit already holds the name, so code that changes a binding directly must mark that
 * record unknown. Meshes use vertex array objects where the GL has them and set their attributes
 * on each bind otherwise. Offscreen targets register as disposable objects, can lose their GPU
 * data and rebuild it from their stored size and flags, and put the earlier framebuffer back after
 * rendering.
 */
#include "engine/gfx/GfxPlatformGLES.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/gfx/GfxReport.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/TextureFormat.h"
#include "foundation/system/Time.h"

namespace f {

namespace {

// The framebuffer binding saved by the latest TextureOffscreen_GLES::bindFramebuffer, for
// endRender to put back.
int32_t g_savedFramebuffer = 0;

// Attributes in interleaving order: bit, location, components, GL type,
// normalised, bytes.
struct VertexAttributeLayout {
    uint8_t bit;
    uint32_t location;
    GLint components;
    GLenum type;
    GLboolean normalised;
    int32_t bytes;
};
// The order of the rows is the order of the fields inside a vertex, since offsets are summed while
// walking the table. Changing it breaks existing vertex data. Locations must stay below 6, the
// size of the array in setVertexAttributes.
constexpr VertexAttributeLayout kVertexLayout[] = {
    {0x01, kAttribPosition, 3, GL_FLOAT, GL_FALSE, 12}, {0x04, kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, 8},
    {0x40, kAttribExtra, 4, GL_FLOAT, GL_FALSE, 16},    {0x02, kAttribNormal, 3, GL_FLOAT, GL_TRUE, 12},
    {0x20, kAttribWeights, 4, GL_FLOAT, GL_FALSE, 16},  {0x08, kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
};

void unbindVertexArray() {
    if (gl().hasVertexArrays()) gl().BindVertexArrayOES(0);
}

// Binds a mesh's two buffers outside any vertex array, so that the element
// binding of some other mesh's vertex array is not changed.
void bindMeshBuffers(const MeshDataHW* mesh) {
    unbindVertexArray();
    gl().BindBuffer(GL_ARRAY_BUFFER, mesh->vertexBuffer);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer);
}

// float -> int for pixel boxes without undefined behaviour on huge values.
int32_t truncToInt(float value) {
    // NaN is the one value not equal to itself.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, so whatever passes both limits fits an int32_t.
    if (value >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483520.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Matches whole words in the space-separated list. Looking for "GL_OES_depth" in "GL_OES_depth24
// GL_OES_depth", the first hit is followed by '2' and rejected, and the search goes on to the
// second. Returns false when GL gives no list, as happens without a context.
bool hasExtension(const char* name) {
    const GLubyte* text = gl().GetString(GL_EXTENSIONS);
    if (!text) return false;
    const std::string all(reinterpret_cast<const char*>(text));
    const std::string wanted(name);
    size_t at = 0;
    while ((at = all.find(wanted, at)) != std::string::npos) {
        const size_t end = at + wanted.size();
        if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' ')) return true;
        at = end;
    }
    return false;
}

// Compiles one stage: the prologue, the optional prefix, the source. 0 when
// there is no source or it does not compile (the stage object is deleted).
GLuint compileStage(GLenum type, const char* source, const char* prefix) {
    if (!source) return 0;
    // Where GL_ES is not defined, the precision qualifiers are defined away, so sources written
    // for ES can compile on desktop GL too.
    static const char kPrologue[] = "#ifndef GL_ES\n#define lowp\n#define mediump\n#define highp\n#endif\n";
    GLuint stage = gl().CreateShader(type);
    if (stage == 0) return 0;
    const GLchar* texts[3];
    GLsizei count = 0;
    texts[count++] = kPrologue;
    if (prefix) texts[count++] = prefix;
    texts[count++] = source;
    // A null length array tells GL that the strings are zero-terminated.
    gl().ShaderSource(stage, count, texts, nullptr);
    gl().CompileShader(stage);
    GLint compiled = GL_FALSE;
    gl().GetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[512] = {};
        // The buffer starts zeroed and its last byte is not offered to GL, so the log is
        // terminated whatever happens.
        gl().GetShaderInfoLog(stage, sizeof log - 1, nullptr, log);
        std::string text = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                           " shader does not compile: " + log;
        // The message is its own key, so each different compile error is reported once.
        reportGfxOnce(text.c_str(), text.c_str());
        gl().DeleteShader(stage);
        return 0;
    }
    return stage;
}

}  // namespace

int32_t& savedFramebufferBinding() { return g_savedFramebuffer; }

// Marks the units recorded with this name as unknown. Needed whenever a texture is deleted,
// because GL may give the same name to a new texture.
void forgetBoundTexture(uint32_t name) {
    for (int unit = 0; unit < 4; ++unit)
        if (textureBindingCache()[unit] == static_cast<int32_t>(name)) textureBindingCache()[unit] = -1;
}

// Sums the sizes of the fields present: format 0x0D, with position, texture coordinates and
// colour, gives 12 + 8 + 4 = 24 bytes.
int32_t vertexFormatSize(uint8_t format) {
    int32_t size = 0;
    for (const VertexAttributeLayout& a : kVertexLayout)
        if (format & a.bit) size += a.bytes;
    return size;
}

// With a vertex buffer bound, base is null and the pointers act as byte offsets; with none bound,
// base is the address of client memory. Format 0x0D puts position at 0, texture coordinates at 12
// and colour at 20.
void setVertexAttributes(uint8_t format, int32_t stride, const void* base) {
    const uint8_t* at = static_cast<const uint8_t*>(base);
    bool present[6] = {};
    for (const VertexAttributeLayout& a : kVertexLayout) {
        if (!(format & a.bit)) continue;
        present[a.location] = true;
        gl().EnableVertexAttribArray(a.location);
        gl().VertexAttribPointer(a.location, a.components, a.type, a.normalised, stride, at);
        at += a.bytes;
    }
    // Arrays left enabled by an earlier format would make GL read data this mesh does not have.
    for (uint32_t location = 0; location < 6; ++location)
        if (!present[location]) gl().DisableVertexAttribArray(location);
}

// ---- textures

void GfxPlatform_GLES::bindTexture(TextureDataHW* texture, uint32_t unit) {
    const uint32_t name = texture ? texture->name : 0;
    if (unit < 4) {
        int32_t& cached = textureBindingCache()[unit];
        // This skips ActiveTexture as well, so callers cannot count on the unit being active after
        // the call. Units from 4 up have no record and go to GL each time.
        if (cached == static_cast<int32_t>(name)) return;
        cached = static_cast<int32_t>(name);
    }
    gl().ActiveTexture(GL_TEXTURE0 + unit);
    gl().BindTexture(GL_TEXTURE_2D, name);
}

void GfxPlatform_GLES::deleteTexture(TextureDataHW* texture) {
    if (!texture || texture->name == 0) return;
    if (GfxPlatform::graphicsAlive()) {
        gl().DeleteTextures(1, &texture->name);
        // GL unbinds a deleted texture and hands its name out again: a unit
        // still recorded with it would skip binding the name's next texture.
        forgetBoundTexture(texture->name);
    }
    // Cleared even when graphics are gone, so the handle reads as empty and a second call does
    // nothing.
    texture->name = 0;
}

void GfxPlatform_GLES::uploadTexture(TextureDataHW* texture, int32_t width, int32_t height, const void* pixels,
                                     size_t bytes, int32_t format, int32_t flags) {
    if (!texture) return;
    // A handle that already holds a texture would lose it to the new one.
    deleteTexture(texture);
    gl().GenTextures(1, &texture->name);
    gl().ActiveTexture(GL_TEXTURE3);
    gl().BindTexture(GL_TEXTURE_2D, texture->name);
    // Unit 3 now holds the new texture, whatever its record said.
    textureBindingCache()[3] = -1;

    const bool mipmaps = (flags & kTextureMipmaps) != 0;
    const bool linear = (flags & kTextureLinear) != 0;
    // Without the mipmap flag one level is uploaded, and the filter chosen below does not ask for
    // others.
    const int32_t levels = mipmaps ? mipmapLevelCount(width, height) : 1;
    GLint minFilter = linear ? (mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                             : (mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = (flags & kTextureClamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The texture keeps its name and parameters but gets no image.
    if (width <= 0 || height <= 0) return;

    GLenum glFormat = 0, glType = GL_UNSIGNED_BYTE, compressed = 0;
    switch (format) {
        case 0: glFormat = GL_RGBA; break;
        case 1: glFormat = GL_RGB; break;
        case 3: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_4_4_4_4; break;
        case 4: glFormat = GL_ALPHA; break;
        case 5: glFormat = GL_RGB; glType = GL_UNSIGNED_SHORT_5_6_5; break;
        case 13: compressed = 0x8C01; break;
        case 14: compressed = 0x8C03; break;
        case 15: compressed = 0x8C00; break;
        case 16: compressed = 0x8C02; break;
        default: return;  // no image for this format here
    }
    if (compressed != 0) {
        // Asked once, at the first compressed upload, and kept for the life of the process.
        static const bool hasPvrtc = hasExtension("GL_IMG_texture_compression_pvrtc");
        if (!hasPvrtc) {
            reportGfxOnce("pvrtc", "compressed textures of formats 13-16 are not supported by this GL: no image");
            return;
        }
    }
    // The sizes assume tightly packed rows.
    gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uint8_t* data = static_cast<const uint8_t*>(pixels);
    size_t offset = 0;
    int32_t w = width, h = height;
    for (int32_t level = 0; level < levels; ++level) {
        const size_t levelBytes = textureByteSize(format, w, h);
        // offset is tested first so that bytes - offset cannot wrap around. With levels of 64, 16
        // and 4 bytes and 80 bytes given, two levels are uploaded and the third stops the loop,
        // since 4 > 0. Null pixels skip the test and allocate storage without contents.
        if (data && (offset > bytes || levelBytes > bytes - offset)) {
            reportGfxOnce("texture-short", "texture data shorter than its levels: the missing levels are not read");
            break;
        }
        const void* levelData = data ? data + offset : nullptr;
        if (compressed != 0)
            gl().CompressedTexImage2D(GL_TEXTURE_2D, level, compressed, w, h, 0, static_cast<GLsizei>(levelBytes),
                                      levelData);
        else
            gl().TexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(glFormat), w, h, 0, glFormat, glType, levelData);
        offset += levelBytes;
        // Sizes halve rounding down but stay at least 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        w = w / 2 > 1 ? w / 2 : 1;
        h = h / 2 > 1 ? h / 2 : 1;
    }
    // 4 is GL's default, which other uploads may count on.
    gl().PixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TextureOffscreen* GfxPlatform_GLES::createTextureOffscreen() { return new TextureOffscreen_GLES(); }

// ---- meshes

void GfxPlatform_GLES::bindMesh(MeshDataHW* mesh) {
    if (!mesh) return;
    if (gl().hasVertexArrays()) {
        // The vertex array recalls the attribute setup and index buffer recorded by uploadMesh, so
        // nothing else has to be bound. Before the first upload its name is 0, which binds no
        // mesh.
        gl().BindVertexArrayOES(mesh->vertexArray);
        return;
    }
    gl().BindBuffer(GL_ARRAY_BUFFER, mesh->vertexBuffer);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer);
    setVertexAttributes(mesh->format, mesh->vertexSize, nullptr);
}

void GfxPlatform_GLES::unbindMesh(MeshDataHW*) {
    if (gl().hasVertexArrays()) {
        gl().BindVertexArrayOES(0);
        return;
    }
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Creates the GL objects whose names are 0 and refills existing ones under the same names. Null
// vertices or indices allocate storage without contents, which dynamic meshes use.
void GfxPlatform_GLES::uploadMesh(MeshDataHW* mesh, const void* vertices, int32_t vertexCount,
                                  const uint16_t* indices, int32_t indexCount, uint32_t usage) {
    if (!mesh) return;
    const bool vao = gl().hasVertexArrays();
    if (vao) {
        if (mesh->vertexArray == 0) gl().GenVertexArraysOES(1, &mesh->vertexArray);
        // Must come before the index buffer is bound, because that binding is stored in the vertex
        // array.
        gl().BindVertexArrayOES(mesh->vertexArray);
    }
    // For example, 100 vertices of 24 bytes make 2400 bytes; indices take 2 bytes each. Negative
    // counts become 0.
    mesh->vertexBytes = vertexCount > 0 ? static_cast<size_t>(vertexCount) * mesh->vertexSize : 0;
    mesh->indexBytes = indexCount > 0 ? static_cast<size_t>(indexCount) * 2 : 0;
    if (mesh->vertexBuffer == 0) gl().GenBuffers(1, &mesh->vertexBuffer);
    gl().BindBuffer(GL_ARRAY_BUFFER, mesh->vertexBuffer);
    gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertexBytes), vertices, usage);
    if (mesh->indexBuffer == 0) gl().GenBuffers(1, &mesh->indexBuffer);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indexBytes), indices, usage);
    if (vao) {
        setVertexAttributes(mesh->format, mesh->vertexSize, nullptr);
        // Unbound so that later buffer and attribute calls do not alter this mesh's vertex array.
        gl().BindVertexArrayOES(0);
    }
}

void GfxPlatform_GLES::releaseMesh(MeshDataHW* mesh) {
    if (!mesh) return;
    if (GfxPlatform::graphicsAlive()) {
        if (mesh->vertexBuffer) gl().DeleteBuffers(1, &mesh->vertexBuffer);
        if (mesh->indexBuffer) gl().DeleteBuffers(1, &mesh->indexBuffer);
        if (mesh->vertexArray && gl().hasVertexArrays()) gl().DeleteVertexArraysOES(1, &mesh->vertexArray);
    }
    // With the names at 0 isValid() is false and the next uploadMesh generates new objects. This
    // also happens when graphics are gone and nothing could be deleted.
    mesh->vertexBuffer = mesh->indexBuffer = mesh->vertexArray = 0;
    mesh->vertexBytes = mesh->indexBytes = 0;
}

// Draws whatever mesh is bound and ignores its argument, so bindMesh must come first. The null
// pointer means offset 0 in the bound index buffer.
void GfxPlatform_GLES::drawTriangles(MeshDataHW*, int32_t indexCount) {
    if (indexCount > 0) gl().DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void GfxPlatform_GLES::drawLines(MeshDataHW*, int32_t indexCount) {
    if (indexCount > 0) gl().DrawElements(GL_LINES, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

namespace {
// Client-memory draws: no vertex array and no buffer objects.
void prepareClientArrays(const MeshDataHW* mesh, const void* vertices) {
    // Done first, or the calls below would change the vertex array of the mesh bound last.
    unbindVertexArray();
    // With buffer 0 bound, GL takes the attribute pointers as memory addresses; with another
    // buffer they would be read as offsets into it.
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    setVertexAttributes(mesh->format, mesh->vertexSize, vertices);
}
}  // namespace

void GfxPlatform_GLES::drawTrianglesClient(MeshDataHW* mesh, const void* vertices, int32_t, const uint16_t* indices,
                                           int32_t indexCount) {
    if (!mesh || !vertices || !indices || indexCount <= 0) return;
    prepareClientArrays(mesh, vertices);
    gl().DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices);
}

void GfxPlatform_GLES::drawLineArray(MeshDataHW* mesh, const void* vertices, int32_t vertexCount) {
    if (!mesh || !vertices || vertexCount <= 0) return;
    prepareClientArrays(mesh, vertices);
    // Vertices are taken in pairs: 5 vertices draw 2 lines and the last one is ignored.
    gl().DrawArrays(GL_LINES, 0, vertexCount);
}

void GfxPlatform_GLES::drawTriangleStrip(MeshDataHW* mesh, const void* vertices, int32_t vertexCount) {
    if (!mesh || !vertices || vertexCount <= 0) return;
    prepareClientArrays(mesh, vertices);
    // After the first two vertices each further one adds a triangle, so n vertices give n - 2.
    gl().DrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
}

// The mesh must have been uploaded before, as mapping needs existing storage. Either pointer of
// the result can be null when GL refuses, so callers have to test both. The pointers are valid
// until unmapMesh.
MappedMesh GfxPlatform_GLES::mapMesh(MeshDataHW* mesh) {
    if (!mesh || !mesh->isValid()) return {};
    if (!gl().hasBufferMapping()) {
        reportGfxOnce("map", "this GL cannot map buffers: mapped meshes stay empty");
        return {};
    }
    bindMeshBuffers(mesh);
    MappedMesh mapped;
    mapped.vertices = gl().MapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    mapped.indices = static_cast<uint16_t*>(gl().MapBufferOES(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
    return mapped;
}

void GfxPlatform_GLES::unmapMesh(MeshDataHW* mesh) {
    if (!mesh || !mesh->isValid() || !gl().hasBufferMapping()) return;
    // Bound again because unmapping acts on the bound buffers, and others may have been bound
    // while the caller was writing.
    bindMeshBuffers(mesh);
    gl().UnmapBufferOES(GL_ELEMENT_ARRAY_BUFFER);
    gl().UnmapBufferOES(GL_ARRAY_BUFFER);
}

// Gives a mesh that already has buffers new storage of the given size; the old contents are lost.
// A mesh without buffers is left alone, as uploadMesh is what creates them.
void GfxPlatform_GLES::resizeMesh(MeshDataHW* mesh, int32_t vertexCount, int32_t indexCount, uint32_t usage) {
    if (!mesh || !mesh->isValid()) return;
    bindMeshBuffers(mesh);
    mesh->vertexBytes = vertexCount > 0 ? static_cast<size_t>(vertexCount) * mesh->vertexSize : 0;
    mesh->indexBytes = indexCount > 0 ? static_cast<size_t>(indexCount) * 2 : 0;
    gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertexBytes), nullptr, usage);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indexBytes), nullptr, usage);
}

// ---- shader programs

ShaderI* GfxPlatform_GLES::createShaderProgram(ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix) {
    auto* glesShader = dynamic_cast<ShaderI_GLES*>(shader);
    if (!glesShader) {
        delete shader;
        return nullptr;
    }
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, shader->vertexSource(), vertexPrefix);
    const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, shader->fragmentSource(), fragmentPrefix);
    // Stored before the first failing exit that follows, so that deleting the shader also releases
    // the stages.
    glesShader->vertexShader = vertex;
    glesShader->fragmentShader = fragment;
    if (vertex == 0 && fragment == 0) {
        delete shader;
        return nullptr;
    }
    const GLuint program = gl().CreateProgram();
    if (program == 0) {
        delete shader;  // deletes both stages
        return nullptr;
    }
    if (vertex) gl().AttachShader(program, vertex);
    if (fragment) gl().AttachShader(program, fragment);
    glesShader->program = program;
    // Must come before linking: attribute locations bound later would take effect at the next link
    // only.
    shader->bindAttributes();
    gl().LinkProgram(program);
    GLint linked = GL_FALSE;
    gl().GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[512] = {};
        gl().GetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        const std::string text = std::string("shader program does not link: ") + log;
        reportGfxOnce(text.c_str(), text.c_str());
        gl().DeleteProgram(program);
        // The name is free for GL to hand out again: the shader must not
        // delete it a second time.
        glesShader->program = 0;
        delete shader;
        return nullptr;
    }
    // Uniform locations exist only in a linked program.
    shader->fetchUniforms();
    return shader;
}

GfxStateImpl* GfxPlatform_GLES::createGfxState(uint8_t clearFlags) { return new GfxState_GLES(clearFlags); }

// ---- render state

GfxState_GLES::GfxState_GLES(uint8_t clearFlags) : clearFlags_(clearFlags) {
    rect_ = {0, 0, g_screenMetrics.uiWidth, g_screenMetrics.uiHeight};
}

GfxState_GLES::~GfxState_GLES() {
    // A later state cannot rely on what this one left bound, so the units become unknown.
    resetTextureBindingCache();
    currentBlendMode() = 0;
}

// Compares with a process-wide word, so blend calls made to GL elsewhere go unnoticed here.
void GfxState_GLES::setBlendMode(int32_t mode) {
    int32_t& current = currentBlendMode();
    if (mode == current) return;
    // Mode 5 is the one that changes the blend equation. Leaving it has to restore addition, or
    // the next mode would subtract too.
    if (current == 5) gl().BlendEquation(GL_FUNC_ADD);
    current = mode;
    // Mode 1 is ordinary alpha blending, 2 adds, 3 expects colours already multiplied by alpha,
    // and 5 subtracts the source from what is there. An unknown mode is recorded but sets no blend
    // function.
    switch (mode) {
        case 0: gl().Disable(GL_BLEND); break;
        case 1: gl().Enable(GL_BLEND); gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
        case 2: gl().Enable(GL_BLEND); gl().BlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case 3: gl().Enable(GL_BLEND); gl().BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case 4: gl().Enable(GL_BLEND); gl().BlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
        case 5:
            gl().Enable(GL_BLEND);
            gl().BlendFunc(GL_SRC_ALPHA, GL_ONE);
            gl().BlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            break;
        default: break;
    }
}

void GfxState_GLES::setCullMode(int32_t mode) {
    switch (mode) {
        case 0: gl().Disable(GL_CULL_FACE); break;
        case 1: gl().Enable(GL_CULL_FACE); gl().CullFace(GL_BACK); break;
        case 2: gl().Enable(GL_CULL_FACE); gl().CullFace(GL_FRONT); break;
        default: break;
    }
}

void GfxState_GLES::setDepthTest(int32_t mode, bool write) {
    GLenum function = 0;
    switch (mode) {
        // The write argument is not used here: GL writes no depth while the test is disabled.
        case 0: gl().Disable(GL_DEPTH_TEST); return;
        case 1: function = GL_LEQUAL; break;
        case 2: function = GL_GEQUAL; break;
        case 3: function = GL_LESS; break;
        default: return;
    }
    gl().Enable(GL_DEPTH_TEST);
    gl().DepthFunc(function);
    gl().DepthMask(write ? GL_TRUE : GL_FALSE);
}

void GfxState_GLES::setDepthWrite(bool on) { gl().DepthMask(on ? GL_TRUE : GL_FALSE); }

bool GfxState_GLES::setScissor(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Kept in UI units as the caller gave it, for getScissorRect.
    rect_ = {float(x), float(y), float(w), float(h)};
    // UI units to pixels; a broken scale counts as one unit per pixel.
    const float scale = g_screenMetrics.uiScale > 0 ? g_screenMetrics.uiScale : 1.0f;
    const int32_t px = truncToInt(float(x) / scale), py = truncToInt(float(y) / scale);
    const int32_t pw = truncToInt(float(w) / scale), ph = truncToInt(float(h) / scale);
    gl().Enable(GL_SCISSOR_TEST);
    // GL counts y from the bottom, the UI from the top. At scale 0.5 on a screen 640 pixels high,
    // the box 10, 20, 100, 50 becomes 20, 40, 200, 100 in pixels, and its GL y is 640 - (40 + 100)
    // = 500.
    gl().Scissor(px, g_screenMetrics.pixelHeight - (py + ph), pw, ph);
    return true;
}

// Passes the box to GL as it is, with y counted from the bottom, and the recorded rectangle is in
// pixels as well.
void GfxState_GLES::setScissorPixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    gl().Enable(GL_SCISSOR_TEST);
    gl().Scissor(x, y, w, h);
    rect_ = {float(x), float(y), float(w), float(h)};
}

void GfxState_GLES::disableScissor() {
    rect_ = {0, 0, g_screenMetrics.uiWidth, g_screenMetrics.uiHeight};
    gl().Disable(GL_SCISSOR_TEST);
}

void GfxState_GLES::setViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Takes pixels from the top left: y 0 and height 100 on a 640 pixel screen give a GL y of 540.
    gl().Viewport(x, g_screenMetrics.pixelHeight - y - h, w, h);
}

void GfxState_GLES::resetViewport() { gl().Viewport(0, 0, g_screenMetrics.pixelWidth, g_screenMetrics.pixelHeight); }

void GfxState_GLES::setClearColor(const float rgba[4]) { gl().ClearColor(rgba[0], rgba[1], rgba[2], rgba[3]); }

void GfxState_GLES::clear() {
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (clearFlags_ & 1) mask |= GL_STENCIL_BUFFER_BIT;
    if (clearFlags_ & 2) mask |= GL_DEPTH_BUFFER_BIT;
    gl().Clear(mask);
    // Forgetting the binding record at each clear keeps a stale entry from lasting: the next bind
    // on each unit reaches GL.
    resetTextureBindingCache();
}

// GL applies the depth mask and the scissor box to clears, so depth writes must be on for this to
// have an effect.
void GfxState_GLES::clearDepth() { gl().Clear(GL_DEPTH_BUFFER_BIT); }

void GfxState_GLES::setLineWidth(float width) { gl().LineWidth(width); }

// ---- offscreen targets

TextureOffscreen_GLES::~TextureOffscreen_GLES() {
    // A target deleted without destroy() must not stay in the registry.
    if (registered_) unregisterDisposable(this);
}

// Can be called again to change the size. The target registers once, and a refused size frees the
// old GPU objects and leaves a target of 0 x 0 that beginRender and endRender pass over.
void TextureOffscreen_GLES::init(int32_t w, int32_t h, uint8_t targetFlags) {
    flags = targetFlags;
    if (!registered_) {
        registerDisposable(this);
        registered_ = true;
    }
    GLint maxTexture = 0, maxRenderbuffer = 0;
    gl().GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    gl().GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // The texture and the depth renderbuffer share one size, so the smaller limit counts.
    const GLint limit = maxTexture < maxRenderbuffer ? maxTexture : maxRenderbuffer;
    refused_ = w <= 0 || h <= 0 || w > limit || h > limit;
    if (refused_) {
        releaseGpu();
        reportGfxOnce("offscreen-size", "offscreen target size is 0, negative or above the GL maximum: refused");
        width = height = 0;
        return;
    }
    // A new size needs new GPU objects.
    if ((texture != 0 || framebuffer != 0) && (static_cast<float>(w) != width || static_cast<float>(h) != height))
        releaseGpu();
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    // Does nothing when objects of the same size still exist, which is why a changed size had to
    // release them first.
    restoreGpu();
}

// Builds the GPU objects from the stored size and flags, and returns at once while they exist.
// beginRender can therefore call it for each render.
int TextureOffscreen_GLES::restoreGpu() {
    if (refused_ || texture != 0 || framebuffer != 0) return 0;
    if (width <= 0 || height <= 0) return 0;
    gl().GenFramebuffers(1, &framebuffer);
    gl().GenTextures(1, &texture);
    // The current framebuffer is put back at the end, so a rebuild does not redirect drawing that
    // is under way.
    GLint previous = 0;
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl().ActiveTexture(GL_TEXTURE3);
    gl().BindTexture(GL_TEXTURE_2D, texture);
    // The texture was bound to unit 3 directly, so its record no longer holds.
    textureBindingCache()[3] = -1;
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (flags & kLinear) ? GL_LINEAR : GL_NEAREST);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (flags & kExactMag) ? GL_NEAREST : GL_LINEAR);
    const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    // Null pixels reserve storage with undefined contents; beginRender clears it before drawing.
    gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (flags & kDepth) {
        gl().GenRenderbuffers(1, &depthBuffer);
        gl().BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        gl().RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
        gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    }
    if (gl().CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        reportGfxOnce("offscreen-incomplete", "offscreen target framebuffer is incomplete");
    gl().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The new texture has no image yet, so a mark from an earlier render must go.
    flags &= static_cast<uint8_t>(~(kReleased | kRendered));
    return 0;
}

// Keeps width, height and the registration, so restoreGpu can build the target again. The names
// are cleared even when graphics are gone.
int TextureOffscreen_GLES::releaseGpu() {
    if (texture == 0 && framebuffer == 0) return 0;
    if (GfxPlatform::graphicsAlive()) {
        forgetBoundTexture(texture);
        if (texture) gl().DeleteTextures(1, &texture);
        if (framebuffer) gl().DeleteFramebuffers(1, &framebuffer);
        if (depthBuffer) gl().DeleteRenderbuffers(1, &depthBuffer);
    }
    texture = framebuffer = depthBuffer = 0;
    flags = static_cast<uint8_t>((flags & ~kRendered) | kReleased);
    return 0;
}

void TextureOffscreen_GLES::destroy() {
    if (registered_) {
        unregisterDisposable(this);
        registered_ = false;
    }
    releaseGpu();
}

void TextureOffscreen_GLES::bindFramebuffer() {
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebufferBinding());
    gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void TextureOffscreen_GLES::beginRender(Size size, const float clearColour[4]) {
    restoreGpu();
    // Still 0 for a refused or sizeless target: nothing is bound and the depth count is unchanged.
    // endRender makes the same test, so the pair stays balanced.
    if (framebuffer == 0) return;
    bindFramebuffer();
    // The screen's clear colour lives in GL: keep it for endRender.
    gl().GetFloatv(GL_COLOR_CLEAR_VALUE, savedClearColour_);
    gl().ClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    gl().Clear(GL_COLOR_BUFFER_BIT | ((flags & kDepth) ? GL_DEPTH_BUFFER_BIT : 0));
    // Places the viewport at the upper edge of the target: a height of 256 and size.h of 100 give
    // y 156.
    gl().Viewport(0, static_cast<GLint>(height) - size.h, size.w, size.h);
    flags |= kRendered;
    ++offscreenRenderDepth();
}

void TextureOffscreen_GLES::endRender() {
    if (framebuffer == 0) return;
    if (offscreenRenderDepth() > 0) --offscreenRenderDepth();
    // The extension may be absent, so the function pointer is tested. Depth is not needed after
    // the render, and the discard has to come while this target is still bound.
    if ((flags & kDepth) && gl().DiscardFramebufferEXT) {
        const GLenum attachment = GL_DEPTH_ATTACHMENT;
        gl().DiscardFramebufferEXT(GL_FRAMEBUFFER, 1, &attachment);
    }
    gl().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebufferBinding()));
    gl().ClearColor(savedClearColour_[0], savedClearColour_[1], savedClearColour_[2], savedClearColour_[3]);
    // beginRender changed the viewport, which is not part of the framebuffer binding and would
    // otherwise stay.
    if (g_gfxState) g_gfxState->resetViewport();
}

void TextureOffscreen_GLES::bindAsTexture(uint32_t unit) {
    // Marking the unit unknown forces a real bind, even if the record already shows this name.
    if (unit < 4) textureBindingCache()[unit] = -1;
    // A temporary handle is enough to pass the target's GL name to the platform's ordinary bind.
    TextureDataHW handle;
    handle.name = texture;
    if (GfxPlatform* platform = GfxPlatform::current()) platform->bindTexture(&handle, unit);
    lastUse = Time::getSeconds(0);
}

// Returns an empty image when there is no framebuffer or the memory cannot be allocated. Rows come
// bottom first, as GL reads them, with 4 bytes per pixel.
ImageBuffer TextureOffscreen_GLES::readPixels() {
    ImageBuffer image;
    if (framebuffer == 0) return image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.format = 0;
    if (!image.allocate()) return ImageBuffer{};
    GLint previous = 0;
    gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl().ReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    gl().PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

}  // namespace f
