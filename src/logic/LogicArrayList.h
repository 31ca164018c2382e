#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

// The logic layer's growable list of values (pointers or small records). A
// full list doubles its capacity, an empty one grows to 5. An index outside
// the list reads as a default value and changes nothing.
template <class T>
class LogicArrayList {
public:
    LogicArrayList() = default;
    explicit LogicArrayList(int32_t capacity) { ensureCapacity(capacity); }
    LogicArrayList(const LogicArrayList& other) { *this = other; }
    LogicArrayList& operator=(const LogicArrayList& other)
    {
        if (this != &other) {
            clear();
            ensureCapacity(other.m_count);
            for (int32_t i = 0; i < other.m_count; ++i) {
                m_data[i] = other.m_data[i];
            }
            m_count = other.m_count;
        }
        return *this;
    }
    ~LogicArrayList() { delete[] m_data; }

    void add(const T& value)
    {
        // The value may live in this list, so it is copied before a regrow.
        T copy = value;
        if (!grow()) {
            return;
        }
        m_data[m_count++] = std::move(copy);
    }
    // Inserts at index (clamped to 0..size); later values move up one.
    void add(int32_t index, const T& value)
    {
        T copy = value;
        if (!grow()) {
            return;
        }
        const int32_t at = index < 0 ? 0 : index > m_count ? m_count : index;
        for (int32_t i = m_count; i > at; --i) {
            m_data[i] = std::move(m_data[i - 1]);
        }
        m_data[at] = std::move(copy);
        ++m_count;
    }
    // Takes the value out; later values move down one.
    T remove(int32_t index)
    {
        if (index < 0 || index >= m_count) {
            return T();
        }
        T value = std::move(m_data[index]);
        for (int32_t i = index; i + 1 < m_count; ++i) {
            m_data[i] = std::move(m_data[i + 1]);
        }
        m_data[--m_count] = T();
        return value;
    }
    // Grows the storage to at least n values, keeping the held ones.
    void ensureCapacity(int32_t n)
    {
        if (n <= m_capacity) {
            return;
        }
        T* data = new T[static_cast<std::size_t>(n)]();
        for (int32_t i = 0; i < m_count; ++i) {
            data[i] = std::move(m_data[i]);
        }
        delete[] m_data;
        m_data = data;
        m_capacity = n;
    }
    // Frees the storage; owned pointees are the caller's to delete first.
    void clear()
    {
        delete[] m_data;
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    int32_t size() const { return m_count; }
    int32_t getCapacity() const { return m_capacity; }
    T get(int32_t index) const { return index >= 0 && index < m_count ? m_data[index] : T(); }
    void set(int32_t index, const T& value)
    {
        if (index >= 0 && index < m_count) {
            m_data[index] = value;
        }
    }
    int32_t indexOf(const T& value) const
    {
        for (int32_t i = 0; i < m_count; ++i) {
            if (m_data[i] == value) {
                return i;
            }
        }
        return -1;
    }

private:
    // Room for one more value; false when the count cannot grow.
    bool grow()
    {
        if (m_count < m_capacity) {
            return true;
        }
        if (m_capacity == INT32_MAX) {
            return false;
        }
        ensureCapacity(m_capacity == 0 ? 5 : m_capacity <= INT32_MAX / 2 ? m_capacity * 2 : INT32_MAX);
        return true;
    }

    T* m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
