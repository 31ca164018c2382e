/*
 * Declares the node for an explicit JSON null, which differs from a null node pointer.
 */
#pragma once

#include "foundation/data/json/LogicJSONNode.h"

class LogicJSONNull : public LogicJSONNode {
public:
    LogicJSONNull() = default;
    ~LogicJSONNull() override;

    int32_t getJSONNodeType() const override;
    void writeToString(StringBuilder& builder) const override;
    LogicJSONNull* clone() const override;
};
