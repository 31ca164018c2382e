/*
 * Keeps Strings in one heap block whose first m_count slots are in use. Growth copies them into a
 * larger block and deletes the old one, so a reference from get must not be kept across add or
 * ensureCapacity.
 */
#include "foundation/text/LogicStringArray.h"

#include "foundation/text/String.h"

#include <cstddef>

LogicStringArray::LogicStringArray(int32_t capacity)
    : m_items(nullptr), m_count(0), m_capacity(capacity > 0 ? capacity : 0) {
    if (m_capacity > 0) m_items = new String[static_cast<size_t>(m_capacity)];
}

LogicStringArray::~LogicStringArray() {
    delete[] m_items;
}

void LogicStringArray::ensureCapacity(int32_t n) {
    if (n <= m_capacity) return;
    String* items = new String[static_cast<size_t>(n)];
    for (int32_t i = 0; i < m_count; ++i) items[i] = m_items[i];
    delete[] m_items;
    m_items = items;
    m_capacity = n;
}

void LogicStringArray::add(const String& text) {
    if (m_count == m_capacity) {
        // Keeps the doubling below within int32_t; from this count on a full array drops the text
        // silently.
        if (m_count >= INT32_MAX / 2) return; // cannot grow further
        // text may be an element of this array: keep a copy across the growth.
        const String copy(text);
        ensureCapacity(m_count == 0 ? 5 : m_count * 2);
        m_items[m_count++] = copy;
        return;
    }
    m_items[m_count++] = text;
}

String LogicStringArray::remove(int32_t index) {
    if (index < 0 || index >= m_count) return String();
    // Copied out first, since the shift below overwrites this slot.
    String removed(m_items[index]);
    for (int32_t i = index; i < m_count - 1; ++i) m_items[i] = m_items[i + 1];
    --m_count;
    // Empties the vacated slot, which still holds a second copy of the last String.
    m_items[m_count] = String();
    return removed;
}

const String& LogicStringArray::get(int32_t index) const {
    static const String kEmpty;
    if (index < 0 || index >= m_count) return kEmpty;
    return m_items[index];
}
