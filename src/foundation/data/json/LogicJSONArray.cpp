/*
 * Keeps child nodes in a growing buffer of pointers and owns them: destruct deletes them, while
 * writeToString and clone pass the call on to each child. Nodes come in through add, which
 * enlarges the buffer with reserve. The typed getters share getTyped, which compares the node's
 * type number before they cast. Null entries are allowed, so code that walks the list has to check
 * for them.
 */
#include "foundation/data/json/LogicJSONArray.h"

#include "foundation/system/Debugger.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <cstring>

LogicJSONArray::LogicJSONArray() : LogicJSONArray(20) {}

LogicJSONArray::LogicJSONArray(int32_t capacity) : m_items(nullptr), m_count(0), m_capacity(0) {
    reserve(capacity);
}

LogicJSONArray::~LogicJSONArray() {
    // destruct leaves a zero count and a null buffer, so running it again here after an explicit
    // destruct does nothing.
    LogicJSONArray::destruct();
}

void LogicJSONArray::destruct() {
    for (int32_t i = m_count - 1; i >= 0; --i) {
        LogicJSONNode* node = m_items[i];
        if (node != nullptr) {
            node->destruct();
            delete node;
        }
    }
    delete[] m_items;
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

int32_t LogicJSONArray::getJSONNodeType() const {
    return JSON_NODE_TYPE_ARRAY;
}

void LogicJSONArray::writeToString(StringBuilder& builder) const {
    builder.append('[');
    for (int32_t i = 0; i < m_count; ++i) {
        if (i > 0) builder.append(',');
        if (m_items[i] != nullptr) {
            m_items[i]->writeToString(builder);
        } else {
            builder.append("null");
        }
    }
    builder.append(']');
}

LogicJSONArray* LogicJSONArray::clone() const {
    // Makes room for exactly the present children; an empty source gives a copy that has no buffer
    // until its first add.
    auto* copy = new LogicJSONArray(m_count);
    for (int32_t i = 0; i < m_count; ++i) copy->add(m_items[i] != nullptr ? m_items[i]->clone() : nullptr);
    return copy;
}

void LogicJSONArray::reserve(int64_t capacity) {
    // The capacity arrives in 64 bits so that doubling cannot overflow: 1073741824 doubled is
    // 2147483648, which is cut to 2147483647. A request not above the present capacity, a negative
    // one included, changes nothing.
    if (capacity > INT32_MAX) capacity = INT32_MAX;
    if (capacity <= m_capacity) return;
    auto** items = new LogicJSONNode*[static_cast<size_t>(capacity)];
    if (m_count > 0) memcpy(items, m_items, sizeof(LogicJSONNode*) * static_cast<size_t>(m_count));
    delete[] m_items;
    m_items = items;
    m_capacity = static_cast<int32_t>(capacity);
}

void LogicJSONArray::add(LogicJSONNode* node) {
    if (m_count == m_capacity) {
        if (m_capacity == INT32_MAX) {
            // Cannot grow further: the node is dropped rather than leaked.
            Debugger::error("LogicJSONArray::add array is full");
            if (node != nullptr) {
                node->destruct();
                delete node;
            }
            return;
        }
        // A full list of 20 grows to 40. From zero, as after destruct, doubling would stay at
        // zero, hence the start at 5.
        reserve(m_capacity == 0 ? 5 : static_cast<int64_t>(m_capacity) * 2);
    }
    m_items[m_count++] = node;
}

LogicJSONNode* LogicJSONArray::get(int32_t index) const {
    if (index < 0 || index >= m_count) return nullptr;
    return m_items[index];
}

LogicJSONNode* LogicJSONArray::getTyped(int32_t index, int32_t type, const char* warning) const {
    LogicJSONNode* node = get(index);
    // An index out of range and a null entry both end here, without a warning.
    if (node == nullptr) return nullptr;
    const int32_t found = node->getJSONNodeType();
    if (found != type) {
        // The getters' texts name the type first and the index second, so the arguments must keep
        // this order.
        Debugger::warning(String::format(warning, found, index));
        return nullptr;
    }
    return node;
}

LogicJSONNumber* LogicJSONArray::getJSONNumber(int32_t index) const {
    // The cast relies on getTyped returning either a node that reported this type or null, which
    // stays null.
    return static_cast<LogicJSONNumber*>(
        getTyped(index, JSON_NODE_TYPE_NUMBER, "LogicJSONArray::getJSONNumber wrong type %d, index %d"));
}

LogicJSONObject* LogicJSONArray::getJSONObject(int32_t index) const {
    return static_cast<LogicJSONObject*>(
        getTyped(index, JSON_NODE_TYPE_OBJECT, "LogicJSONArray::getJSONObject wrong type %d, index %d"));
}

LogicJSONBoolean* LogicJSONArray::getJSONBoolean(int32_t index) const {
    return static_cast<LogicJSONBoolean*>(
        getTyped(index, JSON_NODE_TYPE_BOOLEAN, "LogicJSONArray::getJSONBoolean wrong type %d, index %d"));
}

LogicJSONArray* LogicJSONArray::getJSONArray(int32_t index) const {
    return static_cast<LogicJSONArray*>(
        getTyped(index, JSON_NODE_TYPE_ARRAY, "LogicJSONArray::getJSONArray wrong type %d, index %d"));
}

LogicJSONString* LogicJSONArray::getJSONString(int32_t index) const {
    return static_cast<LogicJSONString*>(
        getTyped(index, JSON_NODE_TYPE_STRING, "LogicJSONArray::getJSONString wrong type %d, index %d"));
}
