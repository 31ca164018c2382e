#pragma once

#include <cstdint>

#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"

namespace f {

// Coloured line segments: collected into one line list drawn with a single
// call, or drawn one at a time with their endpoints as shader uniforms.
// Process-wide; init after the shader table exists.
class LineBatch {
public:
    static void init();
    static void shutdown();
    // Sets the line width; empties the batch; grows its arrays to hold
    // capacity segments (a smaller capacity keeps the larger arrays).
    static void reserve(int32_t capacity, float lineWidth);
    // Ignored once the reserved capacity is full.
    static void addLine(const Vector3& from, const Vector3& to, const Color& color);
    // Draws the batch with shader 10: under the camera when worldSpace, else
    // over the UI space of the screen at uiScale (origin top left).
    static void flush(bool worldSpace, float uiScale);
    static int32_t count();
    static int32_t capacity();

    // Single lines: begin binds shader 9 with the width, drawLine draws one
    // segment under the camera (and the model matrix when given), end
    // releases the shader.
    static void begin(float lineWidth);
    static void end();
    static void drawLine(const Vector3& from, const Vector3& to, const Color& color, const Matrix4* model);
};

}  // namespace f
