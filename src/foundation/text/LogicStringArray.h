#pragma once

#include <cstdint>

class String;

// Growable owned array of Strings.
class LogicStringArray {
public:
    explicit LogicStringArray(int32_t capacity = 0);
    ~LogicStringArray();
    LogicStringArray(const LogicStringArray&) = delete;
    LogicStringArray& operator=(const LogicStringArray&) = delete;

    // Copies text into the next slot; a full array grows to twice its count (5 when empty).
    void add(const String& text);
    // Copy of the String at index; later Strings move down one slot. Out of range gives an empty String.
    String remove(int32_t index);
    // Grows to n slots when n exceeds the capacity.
    void ensureCapacity(int32_t n);

    int32_t size() const { return m_count; }
    int32_t getCapacity() const { return m_capacity; }
    // The String at index; out of range gives a shared empty String.
    const String& get(int32_t index) const;

private:
    String* m_items;
    int32_t m_count;
    int32_t m_capacity;
};
