#pragma once

#include "battle/world/ResourceSource.h"
#include "foundation/resources/ShapeOutline.h"

#include <string>
#include <vector>

namespace kv {

// A resource source held in memory: names with their outlines, in index order.
class ResourceTable : public ResourceSource {
public:
    // Appends a resource and returns its index.
    int32_t add(const std::string& name, std::vector<ShapeOutline> outlines);

    int32_t findByHash(uint32_t hash) const override;
    int32_t outlineCount(int32_t index) const override;
    const ShapeOutline* outline(int32_t index, int32_t i) const override;
    int32_t size() const { return static_cast<int32_t>(m_entries.size()); }
    int32_t count() const override { return size(); }

private:
    struct Entry {
        std::string name;
        uint32_t hash;
        std::vector<ShapeOutline> outlines;
    };
    std::vector<Entry> m_entries;
};

} // namespace kv
