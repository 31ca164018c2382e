/*
 * Reads one shop offer in one of two shapes and gives bounded access to its lists. The section's
 * specialOffer flag, not the element, picks the shape: regular offers get prices, special offers
 * get a trophy limit and elements. Fields of the other shape are set to neutral values, so readers
 * need not know which shape they hold.
 */
#include "foundation/data/tables/LogicShopItemData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

// The price list and the elements are written only when their array is present, so a reused record
// would keep old ones. LogicShopSectionData::loadAll therefore calls this on freshly assigned
// items.
void LogicShopItemData::load(int32_t index, int32_t sectionType, bool specialOffer, const LogicJSONObject* element,
                             LogicStaticDataReader& reader)
{
    m_enabled = reader.getFlag(element, "Enabled");
    m_index = index;
    m_sectionType = sectionType;
    m_id = reader.getInt(element, "Id");
    m_globalId = reader.getInt(element, "GlobalId");
    m_limit = reader.getInt(element, "Limit");
    m_name = reader.getString(element, "Name");
    m_nameLocalized = reader.getString(element, "NameLocalized");
    m_arena = reader.getInt(element, "Arena");
    m_iap = reader.getString(element, "IAP");
    if (!specialOffer) {
        m_value = reader.getInt(element, "Value");
        m_price = reader.getInt(element, "Price");
        m_priceInc = reader.getInt(element, "PriceInc");
        m_boost = reader.getInt(element, "Boost", 0);
        m_forceToLevel = reader.getInt(element, "ForceToLevel", -1);
        m_trophyLimit = 0;
        m_valueMultiplier = 0;
    } else {
        m_trophyLimit = reader.getInt(element, "TrophyLimit");
        m_valueMultiplier = reader.getInt(element, "ValueMultiplier");
        m_value = 0;
        m_boost = 0;
        m_price = 0;
        m_priceInc = 0;
        // Special offers have no level of their own to force; -1 equals the member's initial
        // value.
        m_forceToLevel = -1;
    }
    m_rarity = reader.getInt(element, "Rarity", -1);

    if (!specialOffer) {
        if (const LogicJSONArray* prices = reader.findArray(element, "PricePerLevel")) {
            LogicStaticDataReader::Scope scope(reader, "PricePerLevel");
            // Values past the last arena are ignored.
            const int32_t count = prices->size() < ARENA_COUNT ? prices->size() : ARENA_COUNT;
            // A shorter list leaves the remaining arenas at their initial 0: with 10 values,
            // arenas 10 to 21 read as 0 from getPricePerLevel, the same answer as for an arena out
            // of range.
            for (int32_t k = 0; k < count; ++k) {
                m_pricePerLevel[k] = reader.getIntAt(prices, k);
            }
        }
    } else if (const LogicJSONArray* elements = reader.findArray(element, "Elements")) {
        LogicStaticDataReader::Scope scope(reader, "Elements");
        // Every element gets a record; only the first three are read.
        m_elements.assign(static_cast<std::size_t>(elements->size()), LogicShopElementData());
        // With five elements, five records exist and getElementCount says 5, but records 3 and 4
        // keep an empty name and zero ids.
        const int32_t count = elements->size() < READ_ELEMENT_COUNT ? elements->size() : READ_ELEMENT_COUNT;
        for (int32_t e = 0; e < count; ++e) {
            LogicStaticDataReader::Scope elementScope(reader, e);
            const LogicJSONObject* line = reader.getObjectAt(elements, e);
            LogicShopElementData& target = m_elements[static_cast<std::size_t>(e)];
            target.m_name = reader.getString(line, "Name");
            target.m_shopItemRefGroupId = reader.getInt(line, "ShopItemRefGroupId");
            target.m_shopItemRefGlobalId = reader.getInt(line, "ShopItemRefGlobalId");
            target.m_limitMin = reader.getInt(line, "LimitMin");
            target.m_limitMax = reader.getInt(line, "LimitMax");
        }
    }
}

const LogicShopElementData* LogicShopItemData::getElement(int32_t index) const
{
    return index >= 0 && index < getElementCount() ? &m_elements[static_cast<std::size_t>(index)] : nullptr;
}

int32_t LogicShopItemData::getPricePerLevel(int32_t arena) const
{
    return arena >= 0 && arena < ARENA_COUNT ? m_pricePerLevel[arena] : 0;
}
