#pragma once

#include <cstdint>

// Integer helpers of the logic layer (signed 32-bit).
class LogicMath {
public:
    static int32_t max(int32_t a, int32_t b);
    static int32_t min(int32_t a, int32_t b);
    // min wins whenever value <= min, even when min > max.
    static int32_t clamp(int32_t value, int32_t min, int32_t max);
    // A 64-bit intermediate brought back into the int32 range, for the
    // rules whose overflow must neither wrap nor trap.
    static int32_t saturate(int64_t value);
};
