#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

class ChecksumEncoder;
class ByteStream;
class LogicIntArray;

// Growable array of plain values (count, capacity). A full list doubles its
// capacity, an empty one grows to 5.
template <class T>
class LogicList {
    static_assert(std::is_trivially_copyable_v<T>, "LogicList holds plain values");

public:
    LogicList() : m_data(nullptr), m_count(0), m_capacity(0) {}
    explicit LogicList(int32_t capacity) : LogicList() { ensureCapacity(capacity); }
    LogicList(const LogicList& other) : LogicList() { *this = other; }
    ~LogicList() { delete[] m_data; }

    LogicList& operator=(const LogicList& other)
    {
        if (this != &other) {
            m_count = 0;
            ensureCapacity(other.m_count);
            if (other.m_count > 0) {
                std::memcpy(m_data, other.m_data, sizeof(T) * static_cast<size_t>(other.m_count));
            }
            m_count = other.m_count;
        }
        return *this;
    }

    int32_t size() const { return m_count; }
    int32_t getCapacity() const { return m_capacity; }
    T& operator[](int32_t index) { return m_data[index]; }
    const T& operator[](int32_t index) const { return m_data[index]; }
    T get(int32_t index) const { return m_data[index]; }
    void set(int32_t index, T value) { m_data[index] = value; }

    void add(T value)
    {
        if (m_count == m_capacity) {
            ensureCapacity(m_count == 0 ? 5 : m_count * 2);
        }
        m_data[m_count++] = value;
    }

    // Grows the storage to at least n entries, keeping the values.
    void ensureCapacity(int32_t n)
    {
        if (n <= m_capacity) {
            return;
        }
        T* data = new T[static_cast<size_t>(n)]();
        if (m_count > 0) {
            std::memcpy(data, m_data, sizeof(T) * static_cast<size_t>(m_count));
        }
        delete[] m_data;
        m_data = data;
        m_capacity = n;
    }

    void clear() { m_count = 0; }

    // Wire form of an int list: a VInt count, then one VInt per element.
    // The logic layer's LogicIntArray travels the same way.
    static void encode(ChecksumEncoder* encoder, const LogicList<T>* list);
    static void encode(ChecksumEncoder* encoder, const LogicIntArray* list);
    // Appends what it reads; the count is clamped to 0..100000.
    static void decode(ByteStream* stream, LogicList<T>* list);
    static void decode(ByteStream* stream, LogicIntArray* list);

private:
    T* m_data;
    int32_t m_count;
    int32_t m_capacity;
};

template <>
void LogicList<int32_t>::encode(ChecksumEncoder* encoder, const LogicList<int32_t>* list);
template <>
void LogicList<int32_t>::decode(ByteStream* stream, LogicList<int32_t>* list);
template <>
void LogicList<int32_t>::encode(ChecksumEncoder* encoder, const LogicIntArray* list);
template <>
void LogicList<int32_t>::decode(ByteStream* stream, LogicIntArray* list);
