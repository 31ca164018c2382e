/*
 * Turns what b2World::DrawDebugData reports into float lines at z = 0. The Draw methods convert
 * from fixed point and end in line(), the one place that checks for a batch, so the drawer can
 * stay attached to a world while none is set. The batch has to be begun before the drawing and
 * ended after it, as PhysicsWorld::drawDebug does.
 */
#include "battle/world/PhysicsDebug.h"

#include "battle/world/DebugLineBatch.h"
#include "physics/common/b2Math.h"
#include "physics/particles/b2Particle.h"

namespace kv {

namespace {

// Alpha is always 1 here, whatever the colour carries.
void debugColour(const b2Color& color, float out[4])
{
    out[0] = color.r.toFloat();
    out[1] = color.g.toFloat();
    out[2] = color.b.toFloat();
    out[3] = 1.0f;
}

// Unit circle points of the 16-gon, so drawing needs no libm call.
constexpr float kDebugCircle[PhysicsDebug::CIRCLE_SEGMENTS][2] = {
    {1.0f, 0.0f},         {0.9238795f, 0.38268343f},  {0.70710677f, 0.70710677f},  {0.38268343f, 0.9238795f},
    {0.0f, 1.0f},         {-0.38268343f, 0.9238795f}, {-0.70710677f, 0.70710677f}, {-0.9238795f, 0.38268343f},
    {-1.0f, 0.0f},        {-0.9238795f, -0.38268343f}, {-0.70710677f, -0.70710677f}, {-0.38268343f, -0.9238795f},
    {0.0f, -1.0f},        {0.38268343f, -0.9238795f}, {0.70710677f, -0.70710677f}, {0.9238795f, -0.38268343f},
};

} // namespace

PhysicsDebug::PhysicsDebug()
{
    // Box2D draws just the kinds whose flag is set, and a new b2Draw has none.
    SetFlags(DRAW_FLAGS);
}

void PhysicsDebug::line(float x1, float y1, float x2, float y2, const float colour[4])
{
    if (m_batch == nullptr) {
        return;
    }
    const float from[3] = {x1, y1, 0.0f};
    const float to[3] = {x2, y2, 0.0f};
    m_batch->drawLine(from, to, colour);
}

void PhysicsDebug::DrawPolygon(const b2Vec2* vertices, int32_t vertexCount, const b2Color& color)
{
    float colour[4];
    debugColour(color, colour);
    for (int32_t i = 0; i < vertexCount; ++i) {
        const b2Vec2& a = vertices[i];
        // The modulo closes the outline: four vertices give 0-1, 1-2, 2-3 and 3-0. With no
        // vertices the loop never runs, so there is no division by zero.
        const b2Vec2& b = vertices[(i + 1) % vertexCount];
        line(a.x.toFloat(), a.y.toFloat(), b.x.toFloat(), b.y.toFloat(), colour);
    }
}

void PhysicsDebug::DrawSolidPolygon(const b2Vec2* vertices, int32_t vertexCount, const b2Color& color)
{
    DrawPolygon(vertices, vertexCount, color);
}

void PhysicsDebug::DrawCircle(const b2Vec2& center, b2Fixed radius, const b2Color& color)
{
    float colour[4];
    debugColour(color, colour);
    const float cx = center.x.toFloat();
    const float cy = center.y.toFloat();
    const float r = radius.toFloat();
    for (int i = 0; i < CIRCLE_SEGMENTS; ++i) {
        const float* a = kDebugCircle[i];
        const float* b = kDebugCircle[(i + 1) % CIRCLE_SEGMENTS];
        // For centre (2, 3) and radius 2 the first side runs from (4, 3) to about (3.85, 3.77).
        line(cx + r * a[0], cy + r * a[1], cx + r * b[0], cy + r * b[1], colour);
    }
}

void PhysicsDebug::DrawSolidCircle(const b2Vec2& center, b2Fixed radius, const b2Vec2& axis, const b2Color& color)
{
    DrawCircle(center, radius, color);
    float colour[4];
    debugColour(color, colour);
    const float cx = center.x.toFloat();
    const float cy = center.y.toFloat();
    const float r = radius.toFloat();
    // The spoke along the axis makes the body's rotation visible, which a bare circle would hide.
    line(cx, cy, cx + r * axis.x.toFloat(), cy + r * axis.y.toFloat(), colour);
}

void PhysicsDebug::DrawParticles(const b2Vec2* centers, b2Fixed radius, const b2ParticleColor* colors, int32_t count)
{
    const float r = radius.toFloat();
    for (int32_t i = 0; i < count; ++i) {
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (colors != nullptr) {
            // Bytes become 0 to 1, so 51 gives 0.2; unlike debugColour this keeps the alpha.
            colour[0] = static_cast<float>(colors[i].r) / 255.0f;
            colour[1] = static_cast<float>(colors[i].g) / 255.0f;
            colour[2] = static_cast<float>(colors[i].b) / 255.0f;
            colour[3] = static_cast<float>(colors[i].a) / 255.0f;
        }
        const float x = centers[i].x.toFloat();
        const float y = centers[i].y.toFloat();
        line(x - r, y, x + r, y, colour);
        line(x, y - r, x, y + r, colour);
    }
}

void PhysicsDebug::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
    float colour[4];
    debugColour(color, colour);
    line(p1.x.toFloat(), p1.y.toFloat(), p2.x.toFloat(), p2.y.toFloat(), colour);
}

void PhysicsDebug::DrawTransform(const b2Transform& xf)
{
    constexpr float kAxis = 0.4f;
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float x = xf.p.x.toFloat();
    const float y = xf.p.y.toFloat();
    // q holds the cosine and sine, so the axes are (c, s) and (-s, c). At 90 degrees red points to
    // (0, 0.4) and green to (-0.4, 0).
    line(x, y, x + kAxis * xf.q.c.toFloat(), y + kAxis * xf.q.s.toFloat(), red);
    line(x, y, x - kAxis * xf.q.s.toFloat(), y + kAxis * xf.q.c.toFloat(), green);
}

} // namespace kv
