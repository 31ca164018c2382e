#pragma once

#include <cstdint>

class LogicHomeAccess;
class LogicIntArray;

// A weighted pool of cards: a challenge side's candidates, or a deck drawn
// from them. Entries keep file order.
class LogicCardPool {
public:
    struct Entry {
        int32_t m_unit;
        int32_t m_weight;
        int32_t m_group;
    };

    static constexpr int32_t DEFAULT_WEIGHT = 100;

    LogicCardPool();
    ~LogicCardPool();
    LogicCardPool(const LogicCardPool&) = delete;
    LogicCardPool& operator=(const LogicCardPool&) = delete;

    // Reserves room for capacity entries and sets the three counts.
    void init(int32_t capacity, int32_t minCards, int32_t maxCards, int32_t extraChance);
    // Deletes the entries and returns to the initial values.
    void clear();
    void addEntry(int32_t unit, int32_t weight = DEFAULT_WEIGHT, int32_t group = 0);

    // Null outside 0..count-1.
    Entry* getEntry(int32_t index);
    const Entry* getEntry(int32_t index) const;
    // -1 outside 0..count-1.
    int32_t getUnitAt(int32_t index) const;
    bool contains(int32_t unit) const;

    // New pool owned by the caller.
    LogicCardPool* clone() const;
    // New pool (caller owns) with the entries whose unit the home owns, each
    // weight raised by the low 16 bits of the first bonus word whose high 16
    // bits name the unit; the maximum drops to the entry count when larger.
    LogicCardPool* cloneOwned(const LogicHomeAccess& home, const LogicIntArray* bonuses) const;

    int32_t getMinCards() const { return m_minCards; }
    int32_t getMaxCards() const { return m_maxCards; }
    int32_t getExtraChance() const { return m_extraChance; }
    int32_t getEntryCount() const { return m_entryCount; }
    int32_t getCapacity() const { return m_capacity; }
    void setMaxCards(int32_t maxCards) { m_maxCards = maxCards; }

private:
    void reserve(int32_t capacity);

    int32_t m_minCards;
    int32_t m_maxCards;
    int32_t m_extraChance;
    int32_t m_entryCount;
    int32_t m_capacity;
    Entry* m_pEntries;
};
