/*
 * Stores named outline sets in a vector and finds them by name hash; an entry's index is its place
 * in order of adding.
 */
#include "battle/world/ResourceTable.h"

#include "foundation/util/MurmurHash2.h"

namespace kv {

int32_t ResourceTable::add(const std::string& name, std::vector<ShapeOutline> outlines)
{
    m_entries.push_back(Entry{name, f::murmurHash2(name.data(), static_cast<int32_t>(name.size()), f::NAME_HASH_SEED),
                              std::move(outlines)});
    return static_cast<int32_t>(m_entries.size()) - 1;
}

// The first match wins, so a later duplicate name is reachable by index alone. A result of 0 may
// mean the first entry or no match.
int32_t ResourceTable::findByHash(uint32_t hash) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].hash == hash) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

int32_t ResourceTable::outlineCount(int32_t index) const
{
    if (index < 0 || index >= size()) {
        return 0;
    }
    return static_cast<int32_t>(m_entries[static_cast<size_t>(index)].outlines.size());
}

const ShapeOutline* ResourceTable::outline(int32_t index, int32_t i) const
{
    // A bad index counts zero outlines, so this one test covers both arguments.
    if (i < 0 || i >= outlineCount(index)) {
        return nullptr;
    }
    return &m_entries[static_cast<size_t>(index)].outlines[static_cast<size_t>(i)];
}

} // namespace kv
