/*
 * Converts an id between one 64-bit value and two signed 32-bit halves. The instance methods rely
 * on the static ones, so splitting and joining are each defined once and undo each other.
 */
#include "foundation/util/LogicLong.h"

LogicLong::LogicLong() : higherInt(0), lowerInt(0) {}

LogicLong::LogicLong(int32_t high, int32_t low) : higherInt(high), lowerInt(low) {}

void LogicLong::setInt64(int64_t value)
{
    higherInt = getHigherInt(value);
    lowerInt = getLowerInt(value);
}

int64_t LogicLong::toInt64() const
{
    return toInt64(higherInt, lowerInt);
}

int32_t LogicLong::getHigherInt() const
{
    return higherInt;
}

int32_t LogicLong::getLowerInt() const
{
    return lowerInt;
}

int32_t LogicLong::getHigherInt(int64_t value)
{
    // The halves are plain bit patterns: -2 splits into high -1 and low -2.
    return static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
}

int32_t LogicLong::getLowerInt(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// High 1 with low -1 joins to 0x1FFFFFFFF, which is 8589934591.
int64_t LogicLong::toInt64(int32_t high, int32_t low)
{
    // The low half is a bit pattern: a negative low word must not spill into the high half.
    uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    return static_cast<int64_t>(bits);
}

bool LogicLong::equals(const LogicLong* other) const
{
    // Null is tested first, before any field is read.
    return other != nullptr && other->higherInt == higherInt && other->lowerInt == lowerInt;
}

LogicLong* LogicLong::clone() const
{
    return new LogicLong(higherInt, lowerInt);
}
