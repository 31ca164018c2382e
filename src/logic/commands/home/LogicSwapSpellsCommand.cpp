/*
 * Applies one of two deck edits, chosen by which index is -1. With a collection index of -1 the
 * two deck slots trade cards; with a second deck slot of -1 the collection card goes into the deck
 * slot, and the card it displaces takes over its collection index. All arguments are checked
 * before anything changes, and a mode that does not apply stops after those checks with 0. Each
 * refusal returns its own nonzero code.
 */
#include "logic/commands/home/LogicSwapSpellsCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "codec/ByteStream.h"

LogicSwapSpellsCommand::LogicSwapSpellsCommand() : m_collectionIndex(-1), m_deckSlot(-1), m_secondDeckSlot(-1) {}

LogicSwapSpellsCommand::~LogicSwapSpellsCommand() = default;

void LogicSwapSpellsCommand::destruct()
{
    m_collectionIndex = -1;
    m_deckSlot = -1;
    m_secondDeckSlot = -1;
    LogicCommand::destruct();
}

int32_t LogicSwapSpellsCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    // Only one source may be set: a collection index of 4 together with a second slot of 2 would
    // ask for both edits at once, so it is refused before either path runs.
    if (m_collectionIndex != -1 && m_secondDeckSlot != -1) {
        return m_deckSlot == -1 ? 3 : 2;
    }
    LogicSpellDeck* deck = home->getSpellDeck();
    if (deck == nullptr) {
        return 4;
    }
    if (m_deckSlot < 0 || m_deckSlot >= LogicSpellDeck::getSize()) {
        return 5;
    }
    if (m_collectionIndex == -1) {
        if (m_secondDeckSlot < 0 || m_secondDeckSlot >= LogicSpellDeck::getSize()) {
            return 40;
        }
        if (m_secondDeckSlot == m_deckSlot) {
            return 41;
        }
        const LogicSpell* first = deck->getSpell(m_deckSlot);
        const LogicSpell* second = deck->getSpell(m_secondDeckSlot);
        if (first == nullptr) {
            return 42;
        }
        if (second == nullptr) {
            return 43;
        }
        if (first->getDataId() == second->getDataId()) {
            return 44;
        }
        if (isApplying(mode)) {
            deck->swapSpells(m_deckSlot, m_secondDeckSlot);
        }
        return 0;
    }
    LogicSpellCollection* collection = home->getSpellCollection();
    if (collection == nullptr) {
        return 20;
    }
    // An index of -1 took the slot swap above, so this catches other negatives such as -2 as well
    // as an index past the end.
    if (m_collectionIndex < 0 || m_collectionIndex >= collection->getSpellCount()) {
        return 21;
    }
    LogicSpell* previous = deck->getSpell(m_deckSlot);
    LogicSpell* incoming = collection->getSpellAt(m_collectionIndex);
    if (incoming == nullptr) {
        return 23;
    }
    const bool fits = deck->canPutSpell(incoming, m_deckSlot);
    // A check answers what the change would answer: 0 when the card fits, else
    // 24 over a held slot and 22 over an empty one.
    if (!fits) {
        return previous != nullptr ? 24 : 22;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // The displaced card was read before this line overwrites the slot; read afterwards, it could
    // no longer be handed back to the collection.
    deck->setSpellAt(m_deckSlot, incoming);
    if (previous != nullptr) {
        collection->setSpellAt(m_collectionIndex, previous);
    } else {
        // An empty slot gives nothing back, so the entry goes away; otherwise the incoming card
        // would sit in the deck and the collection at once.
        collection->removeSpellAt(m_collectionIndex);
    }
    home->getChangeListener()->deckChanged(incoming, previous, deck);
    return 0;
}

void LogicSwapSpellsCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_collectionIndex);
    encoder.writeVInt(m_deckSlot);
    encoder.writeVInt(m_secondDeckSlot);
}

void LogicSwapSpellsCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    // The three values must be read in the order encode writes them, after the base part.
    m_collectionIndex = stream.readVInt();
    m_deckSlot = stream.readVInt();
    m_secondDeckSlot = stream.readVInt();
}
