#pragma once

#include "physics/common/b2Settings.h"

#include <cstdint>
#include <cstring>

// LIFO stack that keeps its first N entries inline, so ordinary tree walks
// allocate nothing; past that it doubles into b2Alloc memory. T must be
// trivially copyable.
template <typename T, int32_t N>
class b2GrowableStack
{
public:
    b2GrowableStack() = default;
    ~b2GrowableStack()
    {
        if (m_stack != m_array)
            b2Free(m_stack);
    }

    b2GrowableStack(const b2GrowableStack&) = delete;
    b2GrowableStack& operator=(const b2GrowableStack&) = delete;

    void Push(const T& element)
    {
        if (m_count == m_capacity)
        {
            T* old = m_stack;
            m_capacity *= 2;
            m_stack = static_cast<T*>(b2Alloc(static_cast<int32_t>(m_capacity * sizeof(T))));
            std::memcpy(m_stack, old, static_cast<size_t>(m_count) * sizeof(T));
            if (old != m_array)
                b2Free(old);
        }
        m_stack[m_count] = element;
        ++m_count;
    }

    // The stack must not be empty.
    T Pop()
    {
        --m_count;
        return m_stack[m_count];
    }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }

private:
    T m_array[N];
    T* m_stack = m_array;
    int32_t m_count = 0;
    int32_t m_capacity = N;
};
