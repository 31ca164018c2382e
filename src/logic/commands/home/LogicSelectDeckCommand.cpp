/*
 * Switches the active saved deck of a home. execute refuses a missing home, an index outside the
 * range and the deck already in use, then stores the index and reports the change to the home's
 * listener. The index is the command's only own data and follows the base fields on the wire.
 */
#include "logic/commands/home/LogicSelectDeckCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "codec/ByteStream.h"

LogicSelectDeckCommand::LogicSelectDeckCommand() : m_deckIndex(-1) {}

LogicSelectDeckCommand::~LogicSelectDeckCommand() = default;

void LogicSelectDeckCommand::destruct()
{
    m_deckIndex = -1;
    LogicCommand::destruct();
}

int32_t LogicSelectDeckCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    // The default of -1 fails here with 3, so a command whose index was never set selects nothing.
    if (m_deckIndex < 0 || m_deckIndex >= LogicHome::SAVED_DECK_COUNT) {
        return 3;
    }
    if (m_deckIndex == home->getSelectedDeck()) {
        return 4;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // Read before the setter runs, because the listener needs the old index too.
    const int32_t previous = home->getSelectedDeck();
    home->setSelectedDeck(m_deckIndex);
    home->getChangeListener()->selectedDeckChanged(previous, home->getSelectedDeck());
    return 0;
}

void LogicSelectDeckCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_deckIndex);
}

void LogicSelectDeckCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_deckIndex = stream.readVInt();
}
