/*
 * Fills the shop sections and finds items within one. loadAll places each section by its "Type"
 * rather than its array position, then passes the type and the special-offer flag down to each
 * item. The lookups scan the items in file order and return pointers into the section's own
 * vector.
 */
#include "foundation/data/tables/LogicShopSectionData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicShopSectionData::loadAll(const LogicJSONArray* shop, LogicShopSectionData* sections,
                                   LogicStaticDataReader& reader)
{
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(shop); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(shop, i);
        const int32_t type = reader.getInt(element, "Type");
        const bool specialOffer = reader.getFlag(element, "IsSpecialOffer");
        const String name = reader.getString(element, "Name");
        // The keys are read before the type is judged, so they pass through the reader even for an
        // element that is then skipped.
        const LogicJSONArray* items = reader.getArray(element, "Items");
        if (type < 0 || type >= SECTION_COUNT) {
            continue;
        }
        // This relies on the range check above, as sections has only SECTION_COUNT slots. The type
        // is the index: an element of type 4 fills sections[4] wherever it stands in the array.
        LogicShopSectionData& section = sections[type];
        const int32_t count = LogicStaticDataReader::sizeOf(items);
        section.m_name = name;
        section.m_itemCount = count;
        section.m_specialOffer = specialOffer;
        // Fresh items are needed because load does not clear lists that are absent. Item pointers
        // handed out earlier for this section become invalid here.
        section.m_items.assign(static_cast<std::size_t>(count), LogicShopItemData());
        LogicStaticDataReader::Scope itemsScope(reader, "Items");
        for (int32_t j = 0; j < count; ++j) {
            LogicStaticDataReader::Scope itemScope(reader, j);
            section.m_items[static_cast<std::size_t>(j)].load(j, type, specialOffer, reader.getObjectAt(items, j), reader);
        }
    }
}

const LogicShopItemData* LogicShopSectionData::getItem(int32_t index) const
{
    return index >= 0 && index < getItemCount() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
}

const LogicShopItemData* LogicShopSectionData::findItemById(int32_t id) const
{
    for (const LogicShopItemData& item : m_items) {
        if (item.m_id == id) {
            return &item;
        }
    }
    return nullptr;
}

const LogicShopItemData* LogicShopSectionData::findItemByGlobalId(int32_t globalId) const
{
    for (const LogicShopItemData& item : m_items) {
        if (item.m_globalId == globalId) {
            return &item;
        }
    }
    return nullptr;
}
