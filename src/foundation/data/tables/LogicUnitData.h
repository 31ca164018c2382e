#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class LogicJSONArray;
class LogicJSONObject;
class LogicStaticDataReader;

// One unit card ("Units", unit index = position 0..127).
class LogicUnitData {
public:
    static constexpr int32_t UNIT_COUNT = 128;
    static constexpr int32_t DEFAULT_MANA_COST_SLOTS = 4;

    // Fills records[0..127]; more than 128 elements are refused.
    static void loadAll(const LogicJSONArray* units, LogicUnitData* records, LogicStaticDataReader& reader);

    bool isPresent() const { return m_present != 0; }
    // Decks, shops and opponents hold only units flagged as cards.
    bool isCard() const { return m_isCard > 0; }

    String m_name;
    int32_t m_present = 0; // 1 once an element filled the record
    int32_t m_rarity = 0;
    int32_t m_index = 0;
    int32_t m_availableAtLevel = 0;
    int32_t m_manaCostSlots = 0;
    int32_t m_isCard = 0;      // "IsCard", above 0 for a card
    int32_t m_cardDataId = -1; // "CardDataId", the unit index a card stands for; -1 none

private:
    void load(int32_t index, const LogicJSONObject* element, LogicStaticDataReader& reader);
};
