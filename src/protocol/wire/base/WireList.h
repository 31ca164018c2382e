#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A message's list of owned values that can also be absent: a null list
// (count -1 on the wire) differs from an empty one. A null list answers
// size 0. Items may be null where the wire form allows it (null strings).
template <class T>
class WireList {
public:
    WireList() = default;
    WireList(WireList&&) noexcept = default;
    WireList& operator=(WireList&&) noexcept = default;

    bool isNull() const { return !m_present; }
    int32_t size() const { return static_cast<int32_t>(m_items.size()); }
    // Null outside 0..size-1.
    T* get(int32_t index) const { return index >= 0 && index < size() ? m_items[static_cast<size_t>(index)].get() : nullptr; }

    // Appends, making a null list empty first.
    void add(std::unique_ptr<T> item)
    {
        m_present = true;
        m_items.push_back(std::move(item));
    }
    // Takes an item out; later items move down one.
    std::unique_ptr<T> remove(int32_t index)
    {
        if (index < 0 || index >= size()) {
            return nullptr;
        }
        std::unique_ptr<T> item = std::move(m_items[static_cast<size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        return item;
    }
    // An empty, present list with room for capacity items.
    void makeEmpty(int32_t capacity = 0)
    {
        m_present = true;
        m_items.clear();
        if (capacity > 0) {
            m_items.reserve(static_cast<size_t>(capacity));
        }
    }
    // Frees the items; the list becomes null.
    void reset()
    {
        m_present = false;
        m_items.clear();
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
    bool m_present = false;
};

// Items that are not null: what a list of records puts on the wire.
template <class T>
int32_t countPresent(const WireList<T>& list)
{
    int32_t count = 0;
    for (int32_t i = 0; i < list.size(); ++i) {
        count += list.get(i) != nullptr ? 1 : 0;
    }
    return count;
}
