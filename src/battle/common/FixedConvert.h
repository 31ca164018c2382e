#pragma once

#include <cstdint>

namespace kv {

// The one way a float parameter enters fixed-point arithmetic: p × 65536
// truncated toward zero, saturating at the int32 limits, NaN giving 0.
int32_t fixed(float p);

// A float parameter used as a tick count: truncated toward zero, saturating,
// NaN giving 0.
int32_t tickCount(float p);

// Cosine and sine of an outline's rotation angle from plain double
// arithmetic (no libm call that a compiler might fold differently), rounded
// to float; a non-finite angle gives no rotation.
void outlineRotation(float angle, float& c, float& s);

// The raw word of a float and back, for blocks that hold floats.
uint32_t floatBits(float f);
float bitsFloat(uint32_t bits);

} // namespace kv
