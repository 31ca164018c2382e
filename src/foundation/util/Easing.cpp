/*
 * Computes the easing curves of animations and offers them through a table. The curves share one
 * signature so that easingFunctions can hold them by index, and easingFunction is the
 * bounds-checked way in. Linear and the quadratic in and out curves stay at their end value once t
 * passes 1; the other table entries go on evaluating their formula.
 */
#include "foundation/util/Easing.h"

#include <cmath>

namespace kv {

namespace {

constexpr float kEaseHalfPi = 1.5707964f;
constexpr float kEasePi = 3.1415927f;
constexpr float kEaseTwoPi = 6.2831855f;

float easeQuartic(float u)
{
    return u * u * u * u;
}

float easeLinear(float t, float from, float to, float)
{
    return t > 1.0f ? to : from * (1.0f - t) + to * t;
}

float easeQuadIn(float t, float from, float to, float)
{
    const float u = t * t;
    return t > 1.0f ? to : from * (1.0f - u) + to * u;
}

float easeQuadOut(float t, float from, float to, float)
{
    // Equals 1 - (1 - t)^2, so t = 0.5 is already 0.75 of the way.
    const float u = t * (2.0f - t);
    return t > 1.0f ? to : from * (1.0f - u) + to * u;
}

float easeQuadInOut(float t, float from, float to, float)
{
    const float c = to - from;
    const float d = 2.0f * t;
    // Two parabolas meet halfway: from 0 to 100, t = 0.25 gives 12.5 and t = 0.75 gives 87.5.
    return d < 1.0f ? from + c / 2.0f * d * d : from + c / 2.0f * (1.0f - (d - 1.0f) * (d - 3.0f));
}

float easeQuartIn(float t, float from, float to, float)
{
    return from + (to - from) * easeQuartic(t);
}

float easeQuartOut(float t, float from, float to, float)
{
    // The bracket runs from 0 to -1, hence the leading minus; t = 0.5 covers 0.9375 of the
    // distance.
    return from - (to - from) * (easeQuartic(t - 1.0f) - 1.0f);
}

float easeQuartInOut(float t, float from, float to, float)
{
    const float c = to - from;
    const float d = 2.0f * t;
    return d < 1.0f ? from + c / 2.0f * easeQuartic(d) : from - c / 2.0f * (easeQuartic(d - 2.0f) - 2.0f);
}

float easeExpoIn(float t, float from, float to, float)
{
    // At t = 0 the power is 2^-10, so the curve starts about 0.1% past from; it ends exactly on
    // to.
    return from + (to - from) * std::exp2(10.0f * t - 10.0f);
}

float easeExpoOut(float t, float from, float to, float)
{
    // Mirrors the in curve: exact at the start, 2^-10 of the distance short at t = 1.
    return from + (to - from) * (1.0f - std::exp2(-10.0f * t));
}

float easeExpoInOut(float t, float from, float to, float)
{
    const float c = to - from;
    return 2.0f * t < 1.0f ? from + c / 2.0f * std::exp2(20.0f * t - 10.0f)
                           : from + c / 2.0f * (2.0f - std::exp2(10.0f - 20.0f * t));
}

float easeSineIn(float t, float from, float to, float)
{
    return to - (to - from) * std::cos(t * kEaseHalfPi);
}

float easeSineOut(float t, float from, float to, float)
{
    return from + (to - from) * std::sin(t * kEaseHalfPi);
}

float easeSineInOut(float t, float from, float to, float)
{
    return from - (to - from) / 2.0f * (std::cos(kEasePi * t) - 1.0f);
}

float easeElasticIn(float t, float from, float to, float p)
{
    // The formula is not exactly from at t = 0, so the end points are returned directly. Elsewhere
    // p is a divisor and must not be 0.
    if (t == 0.0f) {
        return from;
    }
    if (t == 1.0f) {
        return to;
    }
    // The p / 4 shift puts the sine at its peak when t reaches 1, where the swing arrives at to.
    return from + (to - from) * std::exp2(10.0f * (t - 1.0f)) * std::sin((p / 4.0f - (t - 1.0f)) * kEaseTwoPi / p);
}

float easeElasticOut(float t, float from, float to, float p)
{
    if (t == 0.0f) {
        return from;
    }
    if (t == 1.0f) {
        return to;
    }
    return to + (to - from) * std::exp2(-10.0f * t) * std::sin((t - p / 4.0f) * kEaseTwoPi / p);
}

float easeElasticInOut(float t, float from, float to, float)
{
    if (t == 0.0f) {
        return from;
    }
    if (t == 1.0f) {
        return to;
    }
    const float c = to - from;
    // The frequency is fixed, one swing taking about 0.225 of t, so the caller's period has no
    // effect here.
    const float a = 27.925266f * t - 15.533429f;
    return 2.0f * t < 1.0f ? from - c / 2.0f * std::exp2(20.0f * t - 10.0f) * std::sin(a)
                           : from + c + c / 2.0f * std::exp2(10.0f - 20.0f * t) * std::sin(a);
}

float easeBackIn(float t, float from, float to, float)
{
    // The bracket is negative until t is about 0.63, so the value first moves away from to before
    // heading there.
    return from + (to - from) * t * t * (2.70158f * t - 1.70158f);
}

float easeBackOut(float t, float from, float to, float)
{
    const float u = t - 1.0f;
    // u runs from -1 to 0; past t of about 0.37 the value overshoots to, then settles back on it.
    return from + (to - from) * (u * u * (2.70158f * u + 1.70158f) + 1.0f);
}

float easeBackInOut(float t, float from, float to, float)
{
    const float c = to - from;
    const float d = 2.0f * t;
    if (d < 1.0f) {
        return from + c * d * t * (7.189819f * t - 2.5949094f);
    }
    const float u = d - 2.0f;
    // Both halves give the midpoint at t = 0.5, so the curve has no jump there.
    return from + c / 2.0f * (u * u * (7.189819f * t - 4.5949097f) + 2.0f);
}

} // namespace

// The position of a curve is its index, so reordering would change what stored indices play.
const EasingFunction easingFunctions[EASING_COUNT + 1] = {
    easeLinear,       easeQuadIn,     easeQuadOut,    easeQuadInOut, easeQuartIn,    easeQuartOut,   easeQuartInOut,
    easeExpoIn,       easeExpoOut,    easeExpoInOut,  easeSineIn,    easeSineOut,    easeSineInOut,  easeElasticIn,
    easeElasticOut,   easeElasticInOut, easeBackIn,   easeBackOut,   easeBackInOut,  nullptr,
};

EasingFunction easingFunction(int index)
{
    return index >= 0 && index < EASING_COUNT ? easingFunctions[index] : easeLinear;
}

float easeOutQuad(float t)
{
    // Without this stop the parabola would turn back: t = 1.5 would give 0.75.
    if (t > 1.0f) {
        return 1.0f;
    }
    const float u = 1.0f - t;
    return 1.0f - u * u;
}

} // namespace kv
