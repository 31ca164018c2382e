/*
 * Forwards the battle's resource lookups to the static resource catalogue; it holds no state, so
 * one shared instance serves its callers.
 */
#include "battle/world/CatalogueResources.h"

#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/resources/ShapeOutline.h"

namespace kv {

int32_t CatalogueResources::findByHash(uint32_t hash) const
{
    return Resources::findByHash(hash);
}

int32_t CatalogueResources::count() const
{
    return Resources::getCount();
}

int32_t CatalogueResources::outlineCount(int32_t index) const
{
    const ResourceObject* object = Resources::get(index);
    return object != nullptr ? static_cast<int32_t>(object->getOutlines(0).size()) : 0;
}

const ShapeOutline* CatalogueResources::outline(int32_t index, int32_t i) const
{
    const ResourceObject* object = Resources::get(index);
    // Both ends are checked, so a caller counting down past zero, as rescaleFixtures can, gets
    // null and not a bad read.
    if (object == nullptr || i < 0 || i >= static_cast<int32_t>(object->getOutlines(0).size())) {
        return nullptr;
    }
    return &object->getOutlines(0)[static_cast<size_t>(i)];
}

const CatalogueResources& catalogueResources()
{
    // Built on the first call, so other static initialisers may use it.
    static const CatalogueResources resources;
    return resources;
}

} // namespace kv
