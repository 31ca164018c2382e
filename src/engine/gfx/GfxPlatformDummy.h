#pragma once

#include <vector>

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/TextureOffscreen.h"

namespace f {

// The platform that draws nothing: runs the engine without GL (servers of
// the game's logic, tests, the headless job).
class GfxPlatform_Dummy : public GfxPlatform {
public:
    bool init() override { return true; }
    void bindTexture(TextureDataHW*, uint32_t) override {}
    void deleteTexture(TextureDataHW* texture) override;
    void uploadTexture(TextureDataHW*, int32_t, int32_t, const void*, size_t, int32_t, int32_t) override {}
    TextureOffscreen* createTextureOffscreen() override;
    void bindMesh(MeshDataHW*) override {}
    void unbindMesh(MeshDataHW*) override {}
    void uploadMesh(MeshDataHW* mesh, const void*, int32_t vertexCount, const uint16_t*, int32_t indexCount,
                    uint32_t) override;
    void releaseMesh(MeshDataHW*) override {}
    void drawTriangles(MeshDataHW*, int32_t) override {}
    void drawLines(MeshDataHW*, int32_t) override {}
    void drawTrianglesClient(MeshDataHW*, const void*, int32_t, const uint16_t*, int32_t) override {}
    void drawLineArray(MeshDataHW*, const void*, int32_t) override {}
    void drawTriangleStrip(MeshDataHW*, const void*, int32_t) override {}
    // Scratch memory of the mesh's own size: writers that map a mesh write
    // as much as the mesh holds.
    MappedMesh mapMesh(MeshDataHW* mesh) override;
    void unmapMesh(MeshDataHW*) override {}
    void resizeMesh(MeshDataHW* mesh, int32_t vertexCount, int32_t indexCount, uint32_t) override;
    ShaderI* createShaderProgram(ShaderI* shader, const char*, const char*) override;
    GfxStateImpl* createGfxState(uint8_t) override;

private:
    std::vector<uint8_t> vertexScratch_;
    std::vector<uint16_t> indexScratch_;
};

// The phone's own low-level graphics back end. This system has no such
// device, so init always reports none and the factory falls back to
// OpenGL ES.
class GfxPlatform_Metal final : public GfxPlatform_Dummy {
public:
    bool init() override { return false; }
};

class GfxState_Dummy final : public GfxStateImpl {
public:
    void setBlendMode(int32_t) override {}
    void setCullMode(int32_t) override {}
    void setDepthTest(int32_t, bool) override {}
    void setDepthWrite(bool) override {}
    bool setScissor(int32_t, int32_t, int32_t, int32_t) override { return false; }
    void setScissorPixels(int32_t, int32_t, int32_t, int32_t) override {}
    void disableScissor() override {}
    void setViewport(int32_t, int32_t, int32_t, int32_t) override {}
    void resetViewport() override {}
    void setClearColor(const float*) override {}
    void clear() override {}
    void clearDepth() override {}
    void setLineWidth(float) override {}
    Rect getScissorRect() const override { return Rect{}; }
};

class TextureOffscreen_Dummy final : public TextureOffscreen {
public:
    int releaseGpu() override { return 0; }
    int restoreGpu() override { return 0; }
    void init(int32_t, int32_t, uint8_t) override {}
    void destroy() override {}
    void beginRender(Size, const float*) override {}
    void endRender() override {}
    void bindFramebuffer() override {}
    void bindAsTexture(uint32_t) override {}
};

}  // namespace f
