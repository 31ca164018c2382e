#pragma once

#include <cstdint>

// The logic layer's growable list of 32-bit ints. A full list doubles its
// capacity, an empty one grows to 5.
class LogicIntArray {
public:
    LogicIntArray();
    explicit LogicIntArray(int32_t capacity);
    LogicIntArray(const LogicIntArray& other);
    LogicIntArray& operator=(const LogicIntArray& other);
    ~LogicIntArray();

    void add(int32_t value);
    // Grows the storage to at least n values, keeping the held ones.
    void ensureCapacity(int32_t n);
    void clear();

    int32_t size() const { return m_count; }
    int32_t getCapacity() const { return m_capacity; }
    // 0 outside 0..size-1.
    int32_t get(int32_t index) const;
    // Ignored outside 0..size-1.
    void set(int32_t index, int32_t value);
    int32_t indexOf(int32_t value) const;
    const int32_t* data() const { return m_data; }

private:
    int32_t* m_data;
    int32_t m_count;
    int32_t m_capacity;
};
