/*
 * Stores weighted card entries in a hand-managed array that grows on demand, and produces copies
 * of itself. Adding to a full pool moves the entries to a larger block, so entry pointers handed
 * out earlier die when the array grows or is cleared. The filtered copy keeps the entries whose
 * unit the home has and adds a bonus to their weight, leaving this pool unchanged.
 */
#include "foundation/data/tables/LogicCardPool.h"

#include "foundation/data/tables/LogicHomeAccess.h"
#include "foundation/util/LogicIntArray.h"

#include <cstddef>
#include <cstring>

namespace {

// Low 16 bits (unsigned) of the first word whose high 16 bits, taken
// arithmetically, equal unit; 0 when none does.
int32_t bonusFor(const LogicIntArray* bonuses, int32_t unit)
{
    if (bonuses == nullptr) {
        return 0;
    }
    for (int32_t i = 0; i < bonuses->size(); ++i) {
        const int32_t word = bonuses->get(i);
        // The word 0x0005000A holds unit 5 and bonus 10.
        if ((word >> 16) == unit) {
            return word & 0xFFFF;
        }
    }
    return 0;
}

} // namespace

LogicCardPool::LogicCardPool()
    : m_minCards(1), m_maxCards(1), m_extraChance(50), m_entryCount(0), m_capacity(0), m_pEntries(nullptr)
{
}

LogicCardPool::~LogicCardPool()
{
    delete[] m_pEntries;
}

void LogicCardPool::init(int32_t capacity, int32_t minCards, int32_t maxCards, int32_t extraChance)
{
    // Only grows the array and keeps existing entries, so reuse for a fresh set needs clear()
    // first.
    reserve(capacity);
    m_minCards = minCards;
    m_maxCards = maxCards;
    m_extraChance = extraChance;
}

void LogicCardPool::clear()
{
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_entryCount = 0;
    m_capacity = 0;
    m_minCards = 1;
    m_maxCards = 1;
    m_extraChance = 50;
}

void LogicCardPool::reserve(int32_t capacity)
{
    if (capacity <= m_capacity) {
        return;
    }
    Entry* entries = new Entry[static_cast<std::size_t>(capacity)]();
    // An empty pool may still have a null array, which memcpy must not be given.
    if (m_entryCount > 0) {
        std::memcpy(entries, m_pEntries, sizeof(Entry) * static_cast<std::size_t>(m_entryCount));
    }
    delete[] m_pEntries;
    m_pEntries = entries;
    m_capacity = capacity;
}

void LogicCardPool::addEntry(int32_t unit, int32_t weight, int32_t group)
{
    if (m_entryCount == m_capacity) {
        // Starting from nothing the room goes 5, 10, 20 and so on; 0 is a separate case because
        // doubling it would stay 0.
        reserve(m_capacity == 0 ? 5 : m_capacity * 2);
    }
    m_pEntries[m_entryCount++] = Entry{unit, weight, group};
}

LogicCardPool::Entry* LogicCardPool::getEntry(int32_t index)
{
    return index >= 0 && index < m_entryCount ? &m_pEntries[index] : nullptr;
}

const LogicCardPool::Entry* LogicCardPool::getEntry(int32_t index) const
{
    return index >= 0 && index < m_entryCount ? &m_pEntries[index] : nullptr;
}

int32_t LogicCardPool::getUnitAt(int32_t index) const
{
    return index >= 0 && index < m_entryCount ? m_pEntries[index].m_unit : -1;
}

bool LogicCardPool::contains(int32_t unit) const
{
    for (int32_t i = 0; i < m_entryCount; ++i) {
        if (m_pEntries[i].m_unit == unit) {
            return true;
        }
    }
    return false;
}

LogicCardPool* LogicCardPool::clone() const
{
    LogicCardPool* pool = new LogicCardPool();
    pool->init(m_capacity, m_minCards, m_maxCards, m_extraChance);
    for (int32_t i = 0; i < m_entryCount; ++i) {
        pool->addEntry(m_pEntries[i].m_unit, m_pEntries[i].m_weight, m_pEntries[i].m_group);
    }
    return pool;
}

LogicCardPool* LogicCardPool::cloneOwned(const LogicHomeAccess& home, const LogicIntArray* bonuses) const
{
    LogicCardPool* pool = new LogicCardPool();
    // The filtered copy can't exceed the source count, so no addEntry below has to reallocate.
    pool->init(m_entryCount, m_minCards, m_maxCards, m_extraChance);
    for (int32_t i = 0; i < m_entryCount; ++i) {
        const Entry& entry = m_pEntries[i];
        if (home.hasSpell(entry.m_unit)) {
            // Added as unsigned so that an overflowing weight wraps instead of being undefined.
            const int32_t weight = static_cast<int32_t>(static_cast<uint32_t>(entry.m_weight) +
                                                        static_cast<uint32_t>(bonusFor(bonuses, entry.m_unit)));
            pool->addEntry(entry.m_unit, weight, entry.m_group);
        }
    }
    // With 3 owned entries a maximum of 8 becomes 3, while the minimum stays as it was for the
    // caller to handle.
    if (pool->m_entryCount < m_maxCards) {
        pool->m_maxCards = pool->m_entryCount;
    }
    return pool;
}
