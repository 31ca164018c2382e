/*
 * Declares the JSON node for a true or false value, which is false unless given and stays fixed
 * until destruct.
 */
#pragma once

#include "foundation/data/json/LogicJSONNode.h"

class LogicJSONBoolean : public LogicJSONNode {
public:
    explicit LogicJSONBoolean(bool value = false);
    ~LogicJSONBoolean() override;

    void destruct() override;
    int32_t getJSONNodeType() const override;
    void writeToString(StringBuilder& builder) const override;
    LogicJSONBoolean* clone() const override;

    bool getValue() const { return m_value; }

private:
    bool m_value;
};
