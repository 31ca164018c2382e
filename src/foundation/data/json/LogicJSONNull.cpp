/*
 * Implements the stateless null node, which writes the literal null and clones to a fresh
 * instance.
 */
#include "foundation/data/json/LogicJSONNull.h"

#include "foundation/text/StringBuilder.h"

LogicJSONNull::~LogicJSONNull() = default;

int32_t LogicJSONNull::getJSONNodeType() const {
    return JSON_NODE_TYPE_NULL;
}

void LogicJSONNull::writeToString(StringBuilder& builder) const {
    builder.append("null");
}

LogicJSONNull* LogicJSONNull::clone() const {
    return new LogicJSONNull();
}
