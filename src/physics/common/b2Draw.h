/*
 * Declares the drawing interface a debug view implements, along with the colour type its calls
 * take. The base class only stores a mask of the parts to draw; the drawing calls are pure
 * virtual. Vectors and transforms are merely forward-declared, so an implementation has to include
 * their definitions.
 */
#pragma once

#include "physics/common/b2Fixed.h"

#include <cstdint>

struct b2Vec2;
struct b2Transform;
struct b2ParticleColor;

struct b2Color
{
    constexpr b2Color() = default;
    constexpr b2Color(b2Fixed rIn, b2Fixed gIn, b2Fixed bIn) : r(rIn), g(gIn), b(bIn) {}
    constexpr void Set(b2Fixed rIn, b2Fixed gIn, b2Fixed bIn) { r = rIn; g = gIn; b = bIn; }

    b2Fixed r, g, b;
};

// Debug drawing of a world; implemented by the application's debug view.
class b2Draw
{
public:
    // Bits to be combined with OR: 0x01 | 0x40 selects the shapes of all bodies.
    enum
    {
        e_shapeBit = 0x01,         // shapes of non-static bodies
        e_jointBit = 0x02,
        e_aabbBit = 0x04,
        e_centerOfMassBit = 0x10,
        e_particleBit = 0x20,
        e_staticShapeBit = 0x40,   // shapes of static bodies
    };

    b2Draw() = default;
    virtual ~b2Draw();

    // Replaces the whole mask; to add one bit, pass GetFlags() | bit.
    void SetFlags(uint32_t flags) { m_drawFlags = flags; }
    uint32_t GetFlags() const { return m_drawFlags; }

    virtual void DrawPolygon(const b2Vec2* vertices, int32_t vertexCount, const b2Color& color) = 0;
    virtual void DrawSolidPolygon(const b2Vec2* vertices, int32_t vertexCount, const b2Color& color) = 0;
    virtual void DrawCircle(const b2Vec2& center, b2Fixed radius, const b2Color& color) = 0;
    virtual void DrawSolidCircle(const b2Vec2& center, b2Fixed radius, const b2Vec2& axis,
                                 const b2Color& color) = 0;
    // `colors` may be null.
    virtual void DrawParticles(const b2Vec2* centers, b2Fixed radius, const b2ParticleColor* colors,
                               int32_t count) = 0;
    virtual void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) = 0;
    virtual void DrawTransform(const b2Transform& xf) = 0;

protected:
    // Zero selects nothing until SetFlags is called.
    uint32_t m_drawFlags = 0;
};
