/*
 * Declares an integer leaf node whose value is set at construction and goes back to 0 on destruct.
 */
#pragma once

#include "foundation/data/json/LogicJSONNode.h"

// Integer-only JSON number held in 64 bits.
class LogicJSONNumber : public LogicJSONNode {
public:
    LogicJSONNumber();
    explicit LogicJSONNumber(int32_t value); // sign-extended
    explicit LogicJSONNumber(int64_t value);
    ~LogicJSONNumber() override;

    void destruct() override;
    int32_t getJSONNodeType() const override;
    void writeToString(StringBuilder& builder) const override;
    LogicJSONNumber* clone() const override;

    // Lower 32 bits as a signed int.
    int32_t getIntValue() const { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(m_value))); }
    // The full stored value. For 4294967297 this returns the number itself, while getIntValue
    // returns 1.
    int64_t getLongValue() const { return m_value; }

private:
    int64_t m_value;
};
