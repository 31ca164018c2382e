#pragma once

#include "battle/world/ResourceSource.h"

namespace kv {

// The battle's view of the process-wide resource catalogue: indices by name
// hash and the collision outlines (list 0) of each object's model.
class CatalogueResources : public ResourceSource {
public:
    int32_t findByHash(uint32_t hash) const override;
    int32_t outlineCount(int32_t index) const override;
    const ShapeOutline* outline(int32_t index, int32_t i) const override;
    int32_t count() const override;
};

// The one view every loader of levels and prototypes shares: without it a
// prototype keeps resource 0 and its unit no collision outline.
const CatalogueResources& catalogueResources();

} // namespace kv
