/*
 * Keeps one owned String, possibly null, as a JSON leaf that is written through the shared literal
 * writer and deep-copied on clone.
 */
#include "foundation/data/json/LogicJSONString.h"

#include "foundation/data/json/LogicJSONWriter.h"
#include "foundation/text/String.h"

LogicJSONString::LogicJSONString() : m_value(nullptr) {}

LogicJSONString::LogicJSONString(const String& value) : m_value(new String(value)) {}

LogicJSONString::LogicJSONString(String* value) : m_value(value) {}

LogicJSONString::~LogicJSONString() {
    LogicJSONString::destruct();
}

void LogicJSONString::destruct() {
    delete m_value;
    // Cleared so that the destructor, which comes through here too, deletes nothing after an
    // explicit destruct().
    m_value = nullptr;
}

int32_t LogicJSONString::getJSONNodeType() const {
    return JSON_NODE_TYPE_STRING;
}

void LogicJSONString::writeToString(StringBuilder& builder) const {
    LogicJSONWriter::writeString(m_value, builder);
}

LogicJSONString* LogicJSONString::clone() const {
    return new LogicJSONString(m_value != nullptr ? new String(*m_value) : nullptr);
}
