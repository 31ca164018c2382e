#include "foundation/data/json/LogicJSONNumber.h"

#include "foundation/text/StringBuilder.h"

LogicJSONNumber::LogicJSONNumber() : m_value(0) {}

LogicJSONNumber::LogicJSONNumber(int32_t value) : m_value(value) {}

LogicJSONNumber::LogicJSONNumber(int64_t value) : m_value(value) {}

LogicJSONNumber::~LogicJSONNumber() {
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

int32_t LogicJSONNumber::getIntValue() const {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(m_value)));
}
