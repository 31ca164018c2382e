#pragma once

#include <cstddef>
#include <cstdint>

namespace f {

class GfxStateImpl;
class ShaderI;
class TextureOffscreen;

// One hardware texture: its GL name (0 = none).
class TextureDataHW {
public:
    virtual ~TextureDataHW() = default;
    uint32_t name = 0;
};

// One hardware mesh: vertex format bits, vertex size in bytes and the GL
// names of its vertex buffer, index buffer and vertex array (0 = none).
class MeshDataHW {
public:
    MeshDataHW(uint8_t vertexSize, uint8_t vertexFormat) : format(vertexFormat), vertexSize(vertexSize) {}
    virtual ~MeshDataHW() = default;
    virtual bool isValid() const { return vertexBuffer != 0 && indexBuffer != 0; }

    uint8_t format;
    uint8_t vertexSize;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t vertexArray = 0;
    // Byte sizes of the two buffers as last specified (the dummy platform
    // sizes its mapping from them).
    size_t vertexBytes = 0;
    size_t indexBytes = 0;
};

// Where a mapped mesh is written.
struct MappedMesh {
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
};

// Texture upload flags.
enum TextureUploadFlags : int32_t {
    kTextureClamp = 1,    // clamp to edge, else repeat
    kTextureLinear = 2,   // linear filtering, else nearest
    kTextureMipmaps = 4,  // the data holds the whole mipmap chain
};

// Platform type words.
enum GfxPlatformType : int32_t { kGfxOpenGLES = 0, kGfxMetal = 1, kGfxDummy = 2 };

// Every GPU operation of the engine goes through the one current platform.
// The application creates it once with create(); callers never test which
// implementation they hold except through typeWord().
class GfxPlatform {
public:
    virtual ~GfxPlatform() = default;

    virtual bool init() = 0;
    virtual TextureDataHW* createTextureData() { return new TextureDataHW(); }
    virtual void bindTexture(TextureDataHW* texture, uint32_t unit) = 0;
    virtual void deleteTexture(TextureDataHW* texture) = 0;
    // `bytes` bounds what is read: a level that does not fit is not uploaded.
    virtual void uploadTexture(TextureDataHW* texture, int32_t width, int32_t height, const void* pixels,
                               size_t bytes, int32_t format, int32_t flags) = 0;
    virtual TextureOffscreen* createTextureOffscreen() = 0;
    virtual MeshDataHW* createMeshData(uint8_t vertexSize, uint8_t vertexFormat) {
        return new MeshDataHW(vertexSize, vertexFormat);
    }
    virtual void bindMesh(MeshDataHW* mesh) = 0;
    virtual void unbindMesh(MeshDataHW* mesh) = 0;
    virtual void uploadMesh(MeshDataHW* mesh, const void* vertices, int32_t vertexCount, const uint16_t* indices,
                            int32_t indexCount, uint32_t usage) = 0;
    virtual void releaseMesh(MeshDataHW* mesh) = 0;
    virtual void drawTriangles(MeshDataHW* mesh, int32_t indexCount) = 0;
    virtual void drawLines(MeshDataHW* mesh, int32_t indexCount) = 0;
    virtual void drawTrianglesClient(MeshDataHW* mesh, const void* vertices, int32_t vertexCount,
                                     const uint16_t* indices, int32_t indexCount) = 0;
    virtual void drawLineArray(MeshDataHW* mesh, const void* vertices, int32_t vertexCount) = 0;
    virtual void drawTriangleStrip(MeshDataHW* mesh, const void* vertices, int32_t vertexCount) = 0;
    virtual MappedMesh mapMesh(MeshDataHW* mesh) = 0;
    virtual void unmapMesh(MeshDataHW* mesh) = 0;
    virtual void resizeMesh(MeshDataHW* mesh, int32_t vertexCount, int32_t indexCount, uint32_t usage) = 0;
    // Takes the shader over: returns it built (programs linked, uniform
    // locations fetched) or, on failure, deletes it and returns null. The
    // dummy platform returns a dummy shader in its place.
    virtual ShaderI* createShaderProgram(ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix) = 0;
    virtual void beginShaderCreation() {}
    virtual void afterShadersDestroyed() {}
    virtual GfxStateImpl* createGfxState(uint8_t clearFlags) = 0;

    // The factory: 0 OpenGL ES; 1 the native back end, falling back to
    // OpenGL ES when it finds no device; 2 and any other value the dummy
    // (the value is kept as the type word). Never fails. Sets graphics alive.
    static GfxPlatform* create(int32_t type);
    static GfxPlatform* current();
    static int32_t typeWord();
    static bool graphicsAlive();
    // Ends graphics for the process (orderly shutdown and tests): deletes the
    // current platform, clears graphics alive and resets the shared words.
    static void destroyCurrent();
};

// Process-wide words shared by the render state, textures and targets.
// The GL name last bound per texture unit 0-3 (-1: unknown).
int32_t* textureBindingCache();
void resetTextureBindingCache();
// The blend mode last applied by setBlendMode.
int32_t& currentBlendMode();

}  // namespace f
