#pragma once

#include "foundation/data/tables/LogicShopItemData.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <vector>

class LogicJSONArray;
class LogicStaticDataReader;

// One shop section ("Shop", indexed by its "Type" 0..6: 0 gold, 1 cards,
// 2 chests, 3 gem packs, 4 starter packs, 5 special-offer packs, 6
// special-offer chests).
class LogicShopSectionData {
public:
    static constexpr int32_t SECTION_COUNT = 7;
    static constexpr int32_t CHEST_SECTION = 2;

    // Elements whose "Type" is outside 0..6 are read and change nothing; a
    // later element of the same type replaces the earlier section.
    static void loadAll(const LogicJSONArray* shop, LogicShopSectionData* sections, LogicStaticDataReader& reader);

    int32_t getItemCount() const { return static_cast<int32_t>(m_items.size()); }
    // Null outside 0..count-1.
    const LogicShopItemData* getItem(int32_t index) const;
    // First item with the id or the global id; null when none.
    const LogicShopItemData* findItemById(int32_t id) const;
    const LogicShopItemData* findItemByGlobalId(int32_t globalId) const;

    String m_name;
    int32_t m_itemCount = 0;
    bool m_specialOffer = false;
    std::vector<LogicShopItemData> m_items;
};
