#pragma once

#include <cstdint>

#include "engine/gfx/Camera.h"

namespace f {

class Mesh;
class Texture;
namespace Ui {
struct Grid9Body;
struct Grid3Body;
}  // namespace Ui

// Colour as four floats 0-1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};
// The part of a texture a quad shows: origin (u, v) and extent (du, dv).
struct UvRect {
    float u = 0, v = 0, du = 1, dv = 1;
};
struct Size2 {
    float w = 0, h = 0;
};

// Immediate-mode 2D drawing over the UI coordinate space (x right, y down
// from the top-left corner). Every quad is one draw of a shared unit quad
// centred on its origin, its matrix, texture rectangle and colour passed as
// uniforms. Runs between begin and end with a sprite shader current.
class Draw2D {
public:
    // Shared quad and sprite batch set-up; after the shader table exists.
    static void init();
    static void shutdown();
    static Mesh* sharedQuad();

    // 2D state (no culling, alpha blending, no depth test), the projection
    // over width x uiScale by height x uiScale, and shaderId bound.
    static void begin(int32_t shaderId, float uiScale);
    static void end();
    static void useShader(int32_t shaderId);
    static int32_t currentShader();  // -1 after end
    static const Matrix4& matrix();
    // Replaces the projection of the draws that follow, until the next
    // setMatrix or begin: a node's frame multiplied in (rotated text), or
    // an offscreen target's own space. Callers restore what they saved.
    static void setMatrix(const Matrix4& projection);

    static void drawSprite(Texture* texture, const Vector3& position, Size2 size, const UvRect& rect,
                           const Color& color, float angle);
    static void drawSpriteMasked(Texture* texture, Texture* mask, const Vector3& position, Size2 size,
                                 const UvRect& rect, const Color& color, float angle);
    // The quad under a model matrix that already holds position, rotation,
    // scale and size.
    static void drawTexturedMesh(Texture* texture, const Matrix4& model, const UvRect& rect, const Color& color);
    // The same for `count` quads of one texture and colour, drawn in order:
    // through the sprite shader (13 or 19) in few draws, the picture the
    // same as one by one.
    static void drawTexturedMeshes(Texture* texture, const Matrix4* models, const UvRect* rects, int32_t count,
                                   const Color& color);
    static void drawTexturedMeshMasked(Texture* texture, Texture* mask, const Matrix4& model, const UvRect& rect,
                                       const Color& color);
    // A quad standing in the world under the camera (world y points up).
    static void drawSpriteWorld(Texture* texture, const Vector3& position, Size2 size, const UvRect& rect,
                                const Color& color, float angle);
    // A plain rectangle (shader 0); leaves shader 13 current when a 2D shader
    // was current before.
    static void drawRect(const Vector3& position, Size2 size, const Color& color);

    // Stretched grids: corners at natural size, edges stretched along one
    // axis and the centre along both; nothing is clamped (a rectangle
    // smaller than its borders draws its middle mirrored).
    // Nine pieces around centre (left column, middle, right; each top to
    // bottom); skipCentre bit 0 leaves the centre piece out.
    static void drawNineGrid(Texture* texture, const Vector3& centre, Size2 size, const Ui::Grid9Body& grid,
                             const Color& color, uint8_t skipCentre);
    // The same pieces in a node's frame (its matrix holds position,
    // rotation and scale).
    static void drawNineGridTransformed(Texture* texture, const Matrix4& matrix, Size2 size,
                                        const Ui::Grid9Body& grid, const Color& color, uint8_t skipCentre);
    // One row: -1 top, 1 bottom, 0 the middle strip over the whole height.
    static void drawNineGridRow(Texture* texture, const Vector3& centre, Size2 size, const Ui::Grid9Body& grid,
                                const Color& color, int32_t row);
    static void drawThreeGridTransformed(Texture* texture, const Matrix4& matrix, Size2 size,
                                         const Ui::Grid3Body& grid, const Color& color, bool vertical);
    // Through the additive sprite shader (16), then back to shader 13.
    static void drawThreeGridAdditive(Texture* texture, const Matrix4& matrix, Size2 size, const Ui::Grid3Body& grid,
                                      const Color& color, bool vertical, const Color& addColor);
};

// A dynamic mesh of 36-byte vertices (format 0x0F) into which a caller
// writes many quads a frame, drawn with one call: begin once, then each
// frame map, write (never past the capacities), flush; release at the end.
// The caller binds the shader (17 or 18) before flush.
struct VertexPTNC;
struct SpriteBatch {
    Mesh* mesh = nullptr;
    VertexPTNC* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    uint32_t mappedMode = 0;  // 1: the hardware buffers are mapped
    uint32_t mapped = 0;

    SpriteBatch() = default;
    ~SpriteBatch() { release(); }
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Mapped mode on the native platform, CPU arrays on OpenGL ES unless
    // mapping is preferred (OpenGL ES with the buffer-mapping extension).
    static void preferMappedBuffers(bool on);
    void begin(uint32_t vertexCapacity, uint32_t indexCapacity, const char* name);
    void map();
    void flush();
    void release();
    // Four corners and their two triangles (0, 1, 2, 2, 3, 0) when both fit;
    // false (nothing written) otherwise.
    bool addQuad(const VertexPTNC corners[4]);
};

}  // namespace f
