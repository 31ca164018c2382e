#pragma once

#include <cstdint>

// Integer helpers of the logic layer (signed 32-bit).
class LogicMath {
public:
    static int32_t max(int32_t a, int32_t b);
    static int32_t min(int32_t a, int32_t b);
    // min wins whenever value <= min, even when min > max.
    static int32_t clamp(int32_t value, int32_t min, int32_t max);
};
