/*
 * Clears the new marks on cards and tells the home's listener about each one. A filled list names
 * the cards by data id; an empty list stands for the whole deck and collection. Both paths end in
 * markSpellSeen, and neither runs unless the command is being applied.
 */
#include "logic/commands/home/LogicSpellPageOpenedCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "codec/ByteStream.h"
#include "codec/LogicList.h"

namespace {

// Resets both the flag and the count, then reports the card's data id. Null is skipped here, so
// callers can pass the result of a slot read or lookup straight in. The report is made even if the
// card carried no mark.
void markSpellSeen(LogicHome* home, LogicSpell* spell)
{
    if (spell == nullptr) {
        return;
    }
    spell->setNew(false);
    spell->setNewCount(0);
    home->getChangeListener()->spellPageOpened(spell->getDataId());
}

} // namespace

LogicSpellPageOpenedCommand::LogicSpellPageOpenedCommand() = default;

LogicSpellPageOpenedCommand::~LogicSpellPageOpenedCommand() = default;

void LogicSpellPageOpenedCommand::destruct()
{
    m_spells.clear();
    LogicCommand::destruct();
}

int32_t LogicSpellPageOpenedCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // Deck and collection are separate containers, so both are walked; leaving one out would keep
    // its marks.
    if (m_spells.size() == 0) {
        // Every slot, so that a gap in the deck hides no card.
        LogicSpellDeck* deck = home->getSpellDeck();
        for (int32_t slot = LogicSpellDeck::getSize() - 1; slot >= 0; --slot) {
            markSpellSeen(home, deck->getSpell(slot));
        }
        LogicSpellCollection* collection = home->getSpellCollection();
        for (int32_t i = collection->getSpellCount() - 1; i >= 0; --i) {
            markSpellSeen(home, collection->getSpellAt(i));
        }
        return 0;
    }
    for (int32_t i = m_spells.size() - 1; i >= 0; --i) {
        // The list holds ids, not spells, so each is looked up in the home at this point.
        markSpellSeen(home, home->getSpellByData(m_spells.get(i)));
    }
    return 0;
}

void LogicSpellPageOpenedCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    LogicList<int32_t>::encode(&encoder, &m_spells);
}

void LogicSpellPageOpenedCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    // Cleared first so that no ids from an earlier use of this object stay in the list.
    m_spells.clear();
    LogicList<int32_t>::decode(&stream, &m_spells);
}
