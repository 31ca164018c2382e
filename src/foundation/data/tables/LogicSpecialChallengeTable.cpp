/*
 * Loads the special challenge battles into a fixed table and serves them by index. Each row gets
 * its event first and then its deck, so a row with a refused deck still has its event.
 */
#include "foundation/data/tables/LogicSpecialChallengeTable.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicSpecialChallengeTable::loadRows(const LogicJSONArray* rows, LogicStaticDataReader& reader)
{
    if (!reader.checkCapacity(rows, nullptr, ROW_COUNT)) {
        return;
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(rows); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(rows, i);
        LogicSpecialChallengeData& row = m_rows[i];
        row.m_event = reader.getInt(element, "Event");
        const LogicJSONArray* deck = reader.getArray(element, "Deck");
        LogicStaticDataReader::Scope deckScope(reader, "Deck");
        // The check protects the four fixed slots. A refused or missing deck leaves them
        // unchanged, and a deck of three cards leaves the fourth at -1 in a fresh row.
        if (deck != nullptr && reader.checkCapacity(deck, nullptr, LogicSpecialChallengeData::DECK_SIZE)) {
            for (int32_t j = 0; j < deck->size(); ++j) {
                row.m_deck[j] = reader.getIntAt(deck, j);
            }
        }
    }
}

const LogicSpecialChallengeData* LogicSpecialChallengeTable::getRow(int32_t index) const
{
    // A row that no element filled is still returned, with event 0 and all cards at -1, so a
    // non-null result does not prove that the challenge was loaded.
    return index >= 0 && index < ROW_COUNT ? &m_rows[index] : nullptr;
}
