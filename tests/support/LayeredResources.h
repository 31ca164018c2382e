#pragma once

// The world resource catalogue with a small table of test shapes from index
// BASE on, so units built inline can stand in a level loaded from the packs.

#include "battle/world/CatalogueResources.h"
#include "battle/world/ResourceTable.h"
#include "support/BattleWorldFixture.h"

namespace battletest {

// The catalogue's resources, with a small table of test shapes from index BASE on.
class LayeredResources : public kv::ResourceSource {
public:
    static constexpr int32_t BASE = 10000;
    enum Shape { BOX = BASE + 1, CIRCLE = BASE + 2 };

    LayeredResources()
    {
        table.add("none", {});
        table.add("box", {boxOutline(0.5f)});
        table.add("circle", {circleOutline(0, 0, 0.5f)});
    }
    int32_t findByHash(uint32_t hash) const override { return catalogue.findByHash(hash); }
    int32_t outlineCount(int32_t index) const override
    {
        return index >= BASE ? table.outlineCount(index - BASE) : catalogue.outlineCount(index);
    }
    const kv::ShapeOutline* outline(int32_t index, int32_t i) const override
    {
        return index >= BASE ? table.outline(index - BASE, i) : catalogue.outline(index, i);
    }

    kv::CatalogueResources catalogue;
    kv::ResourceTable table;
};

} // namespace battletest
