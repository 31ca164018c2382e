/*
 * Implements a JSON value that holds one flag and owns no other memory; it writes itself as true
 * or false without quotes, and destruct only resets it to false.
 */
#include "foundation/data/json/LogicJSONBoolean.h"

#include "foundation/text/StringBuilder.h"

LogicJSONBoolean::LogicJSONBoolean(bool value) : m_value(value) {}

LogicJSONBoolean::~LogicJSONBoolean() {
    LogicJSONBoolean::destruct();
}

void LogicJSONBoolean::destruct() {
    m_value = false;
}

int32_t LogicJSONBoolean::getJSONNodeType() const {
    return JSON_NODE_TYPE_BOOLEAN;
}

void LogicJSONBoolean::writeToString(StringBuilder& builder) const {
    builder.append(m_value ? "true" : "false");
}

LogicJSONBoolean* LogicJSONBoolean::clone() const {
    return new LogicJSONBoolean(m_value);
}
