/*
 * Keeps ints in one owned heap array, of which the first m_count of m_capacity slots are in use.
 * The capacity constructor, assignment and add all grow it through ensureCapacity, and copy
 * construction reuses assignment.
 */
#include "foundation/util/LogicIntArray.h"

#include <cstddef>
#include <cstring>

LogicIntArray::LogicIntArray() : m_data(nullptr), m_count(0), m_capacity(0) {}

LogicIntArray::LogicIntArray(int32_t capacity) : LogicIntArray()
{
    ensureCapacity(capacity);
}

LogicIntArray::LogicIntArray(const LogicIntArray& other) : LogicIntArray()
{
    *this = other;
}

LogicIntArray& LogicIntArray::operator=(const LogicIntArray& other)
{
    if (this != &other) {
        // With the count at 0, ensureCapacity does not copy old values that are about to be
        // replaced.
        m_count = 0;
        ensureCapacity(other.m_count);
        if (other.m_count > 0) {
            std::memcpy(m_data, other.m_data, sizeof(int32_t) * static_cast<std::size_t>(other.m_count));
        }
        m_count = other.m_count;
    }
    return *this;
}

LogicIntArray::~LogicIntArray()
{
    delete[] m_data;
}

void LogicIntArray::add(int32_t value)
{
    if (m_count == m_capacity) {
        // Repeated adds to an empty list give capacities 5, 10, 20 and so on.
        ensureCapacity(m_capacity == 0 ? 5 : m_capacity * 2);
    }
    m_data[m_count++] = value;
}

// Growth moves the values, so a pointer taken from data() before it is no longer valid. Zero,
// negative or smaller n changes nothing.
void LogicIntArray::ensureCapacity(int32_t n)
{
    if (n <= m_capacity) {
        return;
    }
    int32_t* data = new int32_t[static_cast<std::size_t>(n)]();
    if (m_count > 0) {
        std::memcpy(data, m_data, sizeof(int32_t) * static_cast<std::size_t>(m_count));
    }
    delete[] m_data;
    m_data = data;
    m_capacity = n;
}

void LogicIntArray::clear()
{
    delete[] m_data;
    m_data = nullptr;
    m_count = 0;
    m_capacity = 0;
}

int32_t LogicIntArray::get(int32_t index) const
{
    return index >= 0 && index < m_count ? m_data[index] : 0;
}

void LogicIntArray::set(int32_t index, int32_t value)
{
    if (index >= 0 && index < m_count) {
        m_data[index] = value;
    }
}

int32_t LogicIntArray::indexOf(int32_t value) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_data[i] == value) {
            return i;
        }
    }
    return -1;
}
