/*
 * Stores, prints and copies an integer node; both integer constructors fill the same 64-bit field.
 */
#include "foundation/data/json/LogicJSONNumber.h"

#include "foundation/text/StringBuilder.h"

LogicJSONNumber::LogicJSONNumber() : m_value(0) {}

LogicJSONNumber::LogicJSONNumber(int32_t value) : m_value(value) {}

LogicJSONNumber::LogicJSONNumber(int64_t value) : m_value(value) {}

LogicJSONNumber::~LogicJSONNumber() {
    // The qualified name fixes the call to this class's version, as virtual dispatch does not
    // reach derived classes here.
    LogicJSONNumber::destruct();
}

void LogicJSONNumber::destruct() {
    m_value = 0;
}

int32_t LogicJSONNumber::getJSONNodeType() const {
    return JSON_NODE_TYPE_NUMBER;
}

void LogicJSONNumber::writeToString(StringBuilder& builder) const {
    builder.append(m_value);
}

LogicJSONNumber* LogicJSONNumber::clone() const {
    return new LogicJSONNumber(m_value);
}
