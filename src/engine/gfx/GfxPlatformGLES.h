#pragma once

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/TextureOffscreen.h"

namespace f {

// OpenGL ES 2.0 through the table of GlApi.h (vertex array objects, buffer
// mapping and framebuffer discard when the driver offers them).
class GfxPlatform_GLES final : public GfxPlatform {
public:
    bool init() override { return true; }
    void bindTexture(TextureDataHW* texture, uint32_t unit) override;
    void deleteTexture(TextureDataHW* texture) override;
    void uploadTexture(TextureDataHW* texture, int32_t width, int32_t height, const void* pixels, size_t bytes,
                       int32_t format, int32_t flags) override;
    TextureOffscreen* createTextureOffscreen() override;
    void bindMesh(MeshDataHW* mesh) override;
    void unbindMesh(MeshDataHW* mesh) override;
    void uploadMesh(MeshDataHW* mesh, const void* vertices, int32_t vertexCount, const uint16_t* indices,
                    int32_t indexCount, uint32_t usage) override;
    void releaseMesh(MeshDataHW* mesh) override;
    void drawTriangles(MeshDataHW* mesh, int32_t indexCount) override;
    void drawLines(MeshDataHW* mesh, int32_t indexCount) override;
    void drawTrianglesClient(MeshDataHW* mesh, const void* vertices, int32_t vertexCount, const uint16_t* indices,
                             int32_t indexCount) override;
    void drawLineArray(MeshDataHW* mesh, const void* vertices, int32_t vertexCount) override;
    void drawTriangleStrip(MeshDataHW* mesh, const void* vertices, int32_t vertexCount) override;
    MappedMesh mapMesh(MeshDataHW* mesh) override;
    void unmapMesh(MeshDataHW* mesh) override;
    void resizeMesh(MeshDataHW* mesh, int32_t vertexCount, int32_t indexCount, uint32_t usage) override;
    ShaderI* createShaderProgram(ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix) override;
    GfxStateImpl* createGfxState(uint8_t clearFlags) override;
};

// Byte size of one vertex of a format (the sum of its attributes).
int32_t vertexFormatSize(uint8_t format);

// Points the attribute arrays of locations 0-5 at an interleaved vertex of
// `format` (present ones enabled at their running offset, absent ones
// disabled), `base` being a buffer offset or client memory.
void setVertexAttributes(uint8_t format, int32_t stride, const void* base);

class GfxState_GLES final : public GfxStateImpl {
public:
    explicit GfxState_GLES(uint8_t clearFlags);
    ~GfxState_GLES() override;
    void setBlendMode(int32_t mode) override;
    void setCullMode(int32_t mode) override;
    void setDepthTest(int32_t mode, bool write) override;
    void setDepthWrite(bool on) override;
    bool setScissor(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void setScissorPixels(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void disableScissor() override;
    void setViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void resetViewport() override;
    void setClearColor(const float rgba[4]) override;
    void clear() override;
    void clearDepth() override;
    void setLineWidth(float width) override;
    Rect getScissorRect() const override { return rect_; }

private:
    uint8_t clearFlags_;
    Rect rect_;
};

class TextureOffscreen_GLES final : public TextureOffscreen {
public:
    ~TextureOffscreen_GLES() override;
    int releaseGpu() override;
    int restoreGpu() override;
    // A size of 0 or less, or above the GL maximum, is refused: the target
    // then stays without GPU objects and draws nothing.
    void init(int32_t width, int32_t height, uint8_t flags) override;
    void destroy() override;
    // Renders into the target; endRender restores the framebuffer, the
    // clear colour and the viewport of the screen.
    void beginRender(Size size, const float clearColour[4]) override;
    void endRender() override;
    void bindFramebuffer() override;
    void bindAsTexture(uint32_t unit) override;
    // Reads the target's own framebuffer (whatever else is bound) and
    // restores the binding; rows bottom-up.
    ImageBuffer readPixels() override;

    uint32_t texture = 0;
    uint32_t framebuffer = 0;
    uint32_t depthBuffer = 0;

private:
    bool registered_ = false;
    bool refused_ = false;
    float savedClearColour_[4] = {0, 0, 0, 0};
};

// The framebuffer bound when an offscreen target started rendering.
int32_t& savedFramebufferBinding();

// Drops a texture name from the binding cache (it was deleted).
void forgetBoundTexture(uint32_t name);

}  // namespace f
