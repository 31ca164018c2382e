#pragma once

#include "foundation/data/tables/LogicShopElementData.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <vector>

class LogicJSONObject;
class LogicStaticDataReader;

// One offer of a shop section. Regular sections carry prices; special-offer
// sections carry a trophy limit, a value multiplier and content elements.
class LogicShopItemData {
public:
    static constexpr int32_t ARENA_COUNT = 22;
    static constexpr int32_t READ_ELEMENT_COUNT = 3;

    void load(int32_t index, int32_t sectionType, bool specialOffer, const LogicJSONObject* element,
              LogicStaticDataReader& reader);

    int32_t getElementCount() const { return static_cast<int32_t>(m_elements.size()); }
    // Null outside 0..count-1.
    const LogicShopElementData* getElement(int32_t index) const;
    // 0 outside 0..21.
    int32_t getPricePerLevel(int32_t arena) const;

    bool m_enabled = true;
    int32_t m_index = 0;
    int32_t m_sectionType = -1;
    String m_name;
    String m_nameLocalized;
    int32_t m_id = 0;
    int32_t m_globalId = 0;
    int32_t m_value = 0;
    int32_t m_boost = 0;
    int32_t m_forceToLevel = -1;
    int32_t m_price = 0;
    int32_t m_priceInc = 0;
    int32_t m_rarity = -1;
    int32_t m_limit = 0;
    int32_t m_arena = -1;
    int32_t m_pricePerLevel[ARENA_COUNT] = {};
    String m_iap;
    int32_t m_trophyLimit = 0;
    int32_t m_valueMultiplier = 0;
    std::vector<LogicShopElementData> m_elements;
};
