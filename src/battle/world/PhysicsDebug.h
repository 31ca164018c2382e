#pragma once

#include "physics/common/b2Draw.h"

namespace kv {

class DebugLineBatch;

// The physics world's debug drawer: every shape, joint and transform the
// world reports becomes outline lines in the plane z = 0 of a debug line
// batch (none: nothing is drawn). Filled shapes are drawn as their
// outlines; a circle as a 16-sided polygon.
class PhysicsDebug : public b2Draw {
public:
    // Shapes of non-static and static bodies and joints.
    static constexpr uint32_t DRAW_FLAGS = 67;
    static constexpr int CIRCLE_SEGMENTS = 16;

    PhysicsDebug();

    void setLineBatch(DebugLineBatch* batch) { m_batch = batch; }
    DebugLineBatch* lineBatch() const { return m_batch; }

    void DrawPolygon(const b2Vec2* vertices, int32_t vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32_t vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, b2Fixed radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, b2Fixed radius, const b2Vec2& axis, const b2Color& color) override;
    // A small cross at every particle, in its colour (white without colours).
    void DrawParticles(const b2Vec2* centers, b2Fixed radius, const b2ParticleColor* colors, int32_t count) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    // The x axis in red and the y axis in green, 0.4 long.
    void DrawTransform(const b2Transform& xf) override;

private:
    void line(float x1, float y1, float x2, float y2, const float colour[4]);

    DebugLineBatch* m_batch = nullptr;
};

} // namespace kv
