/*
 * Copies the survival modes of a JSON array into a fixed table by position and hands them out by
 * index. Faults go to the shared reader, whose scopes track the element and key being read.
 */
#include "foundation/data/tables/LogicSurvivalTable.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicSurvivalTable::loadModes(const LogicJSONArray* modes, LogicStaticDataReader& reader)
{
    // The loop indexes m_modes with no bound of its own, so a fourth element must be stopped here.
    if (!reader.checkCapacity(modes, nullptr, MODE_COUNT)) {
        return;
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(modes); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(modes, i);
        LogicSurvivalModeData& mode = m_modes[i];
        // Every key of a mode element has a default.
        mode.m_id = reader.getInt(element, "Id", 0);
        mode.m_name = reader.getString(element, "Name", "");
        mode.m_description = reader.getString(element, "Desc", "");
        mode.m_icon = reader.getString(element, "Icon", "");
        // An element without this key gives 0, while a mode that no element reaches keeps its
        // initial -1.
        mode.m_joinCost = reader.getInt(element, "JoinCost", 0);
        mode.m_freePass = reader.getInt(element, "FreePass", 0);
        mode.m_maxWins = reader.getInt(element, "MaxWins", 0);
        mode.m_maxLoss = reader.getInt(element, "MaxLoss", 0);
        mode.m_rewardChest = reader.getInt(element, "RewardChest", 0);
        mode.m_event = reader.getInt(element, "Event", 0);
        // Slots without a card stay -1: a deck of two cards fills slots 0 and 1 only.
        if (const LogicJSONArray* deck = reader.findArray(element, "Deck")) {
            LogicStaticDataReader::Scope deckScope(reader, "Deck");
            if (reader.checkCapacity(deck, nullptr, LogicSurvivalModeData::DECK_SIZE)) {
                for (int32_t j = 0; j < deck->size(); ++j) {
                    mode.m_deck[j] = reader.getIntAt(deck, j);
                }
            }
        }
    }
}

const LogicSurvivalModeData* LogicSurvivalTable::getMode(int32_t index) const
{
    // A mode in range that was never filled is still returned, holding its initial values.
    return index >= 0 && index < MODE_COUNT ? &m_modes[index] : nullptr;
}
