#pragma once

#include <cstdint>

// 64-bit id kept as two signed 32-bit halves; every encoded form carries them separately.
class LogicLong {
public:
    LogicLong();
    LogicLong(int32_t high, int32_t low);

    void setInt64(int64_t value);
    int64_t toInt64() const;

    int32_t getHigherInt() const;
    int32_t getLowerInt() const;

    static int32_t getHigherInt(int64_t value);
    static int32_t getLowerInt(int64_t value);
    static int64_t toInt64(int32_t high, int32_t low);

    // False for null, even when this id is (0, 0).
    bool equals(const LogicLong* other) const;
    // New copy owned by the caller.
    LogicLong* clone() const;

    // The stream forms live with the codec (codec/LogicLongCodec.h).

    int32_t higherInt;
    int32_t lowerInt;
};
