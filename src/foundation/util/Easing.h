#pragma once

namespace kv {

// One easing curve: the value at normalised time t between from (t = 0) and
// to (t = 1); p is the period of the elastic in and out curves (callers pass 0.3).
using EasingFunction = float (*)(float t, float from, float to, float p);

// The curves animation records refer to by index (0 linear, 1..3 quadratic,
// 4..6 quartic, 7..9 exponential, 10..12 sine, 13..15 elastic, 16..18 back),
// then a null entry.
inline constexpr int EASING_COUNT = 19;
extern const EasingFunction easingFunctions[EASING_COUNT + 1];

// The curve of an index; linear for an index outside the table, so a stray
// byte in an animation file cannot call through a null or foreign pointer.
EasingFunction easingFunction(int index);

// 1 - (1 - t)^2 up to t = 1, then 1.
float easeOutQuad(float t);

} // namespace kv
