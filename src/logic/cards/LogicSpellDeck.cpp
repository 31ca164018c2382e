/*
 * Manages eight fixed slots, each null or holding a card the deck owns. Slot numbers carry
 * meaning, so an empty slot keeps its place in both the stream and the JSON form. The two stream
 * forms share decodeSlots, which reads into scratch cards first and then updates the deck.
 * putSpell releases the card it replaces, while setSpellAt and swapSpells only move pointers and
 * leave ownership to the caller's care.
 */
#include "logic/cards/LogicSpellDeck.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "logic/cards/LogicSpell.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"

LogicSpellDeck::LogicSpellDeck() : m_spells{}, m_extraInt(0) {}

LogicSpellDeck::~LogicSpellDeck()
{
    destroySpells();
}

// An id of -1 or one that setDataId refuses leaves its slot empty, so the result can hold fewer
// than eight cards.
LogicSpellDeck* LogicSpellDeck::createFromIds(const int32_t ids[SIZE])
{
    LogicSpellDeck* deck = new LogicSpellDeck();
    for (int32_t slot = 0; slot < SIZE; ++slot) {
        if (ids[slot] == -1) {
            continue;
        }
        LogicSpell* spell = new LogicSpell();
        if (!spell->setDataId(ids[slot])) {
            delete spell;
            continue;
        }
        spell->setLevel(0);
        spell->setTime(1);
        spell->setCount(1);
        deck->m_spells[slot] = spell;
    }
    return deck;
}

// The cards are cloned rather than shared, because both decks delete their cards when they are
// destroyed.
LogicSpellDeck* LogicSpellDeck::clone() const
{
    LogicSpellDeck* deck = new LogicSpellDeck();
    for (int32_t slot = 0; slot < SIZE; ++slot) {
        deck->m_spells[slot] = m_spells[slot] != nullptr ? m_spells[slot]->clone() : nullptr;
    }
    return deck;
}

LogicSpell* LogicSpellDeck::getSpell(int32_t slot) const
{
    if (!isSlot(slot)) {
        Debugger::error(String::format("LogicSpellDeck.getSpell out of bounds %d/%d", slot, SIZE));
        return nullptr;
    }
    return m_spells[slot];
}

bool LogicSpellDeck::putSpell(int32_t slot, LogicSpell* spell)
{
    if (!isSlot(slot)) {
        Debugger::error(String::format("LogicSpellDeck.putSpell out of bounds %d/%d", slot, SIZE));
        return false;
    }
    // Putting the same pointer back must not delete it, since the slot would then keep a dangling
    // card. A null card empties the slot and releases what was there.
    if (m_spells[slot] != nullptr && m_spells[slot] != spell) {
        Debugger::error(String::format("LogicSpellDeck.putSpell trying to overwrite a spell at %d", slot));
        // The deck owns the card it held; dropping it would leak it.
        delete m_spells[slot];
    }
    m_spells[slot] = spell;
    return true;
}

bool LogicSpellDeck::setSpellAt(int32_t slot, LogicSpell* spell)
{
    if (!isSlot(slot)) {
        return false;
    }
    // The old pointer is simply overwritten. A caller that still needs the old card, or has to
    // delete it, must fetch it first.
    m_spells[slot] = spell;
    return true;
}

void LogicSpellDeck::swapSpells(int32_t a, int32_t b)
{
    // One bad index cancels the whole swap, so no card is lost or stored twice.
    if (isSlot(a) && isSlot(b)) {
        LogicSpell* held = m_spells[a];
        m_spells[a] = m_spells[b];
        m_spells[b] = held;
    }
}

int32_t LogicSpellDeck::getSpellCount() const
{
    int32_t count = 0;
    for (const LogicSpell* spell : m_spells) {
        count += spell != nullptr ? 1 : 0;
    }
    return count;
}

int32_t LogicSpellDeck::getTotalScore() const
{
    int32_t score = 0;
    for (const LogicSpell* spell : m_spells) {
        if (spell != nullptr) {
            score += spell->getScore();
        }
    }
    return score;
}

LogicSpell* LogicSpellDeck::getSpellByData(int32_t dataId) const
{
    const int32_t slot = getSlotOfData(dataId);
    return slot >= 0 ? m_spells[slot] : nullptr;
}

int32_t LogicSpellDeck::getSlotOfData(int32_t dataId) const
{
    for (int32_t slot = 0; slot < SIZE; ++slot) {
        // Empty slots are skipped before the comparison, so searching for -1 does not find them.
        if (m_spells[slot] != nullptr && m_spells[slot]->getDataId() == dataId) {
            return slot;
        }
    }
    return -1;
}

bool LogicSpellDeck::containsSpell(int32_t dataId) const
{
    return getSlotOfData(dataId) >= 0;
}

// The slot argument plays no part: a card of the same data blocks the put even when it sits in the
// slot that is to be filled.
bool LogicSpellDeck::canPutSpell(const LogicSpell* spell, int32_t) const
{
    return spell != nullptr && !containsSpell(spell->getDataId());
}

void LogicSpellDeck::setAllLevels()
{
    for (LogicSpell* spell : m_spells) {
        if (spell != nullptr) {
            spell->setLevel(LogicStaticData::getSpecialLevelValue());
        }
    }
}

void LogicSpellDeck::destroySpells()
{
    // The loop takes each pointer by reference so that the null reaches the slot itself. This lets
    // the slots be refilled, and lets the destructor run afterwards without a second delete.
    for (LogicSpell*& spell : m_spells) {
        delete spell;
        spell = nullptr;
    }
}

void LogicSpellDeck::clear()
{
    destroySpells();
    m_extraInt = 0;
}

void LogicSpellDeck::encode(ChecksumEncoder& encoder) const
{
    // The eight flags come before the cards so that the reader knows which slots have data
    // following.
    for (const LogicSpell* spell : m_spells) {
        encoder.writeBoolean(spell != nullptr);
    }
    for (const LogicSpell* spell : m_spells) {
        if (spell != nullptr) {
            spell->encode(encoder);
        }
    }
}

void LogicSpellDeck::encodeCompact(ChecksumEncoder& encoder) const
{
    for (const LogicSpell* spell : m_spells) {
        encoder.writeBoolean(spell != nullptr);
    }
    for (const LogicSpell* spell : m_spells) {
        if (spell != nullptr) {
            spell->encodeCompact(encoder);
        }
    }
    encoder.writeVInt(m_extraInt);
}

bool LogicSpellDeck::decode(ByteStream& stream)
{
    return decodeSlots(stream, false);
}

bool LogicSpellDeck::decodeCompact(ByteStream& stream)
{
    return decodeSlots(stream, true);
}

// Reads the flags, the flagged cards and, in the compact form, the extra int, then applies them.
// With flags set for slots 0 and 2 only, two cards follow in the stream and the other six slots
// end up empty.
bool LogicSpellDeck::decodeSlots(ByteStream& stream, bool compact)
{
    bool present[SIZE];
    for (bool& flag : present) {
        flag = stream.readBoolean();
    }
    // Read into scratch cards first so that a bad stream changes nothing.
    LogicSpell read[SIZE];
    bool ok = !stream.hasReadError();
    // The loop ends at the first bad card, as the position of whatever follows it can no longer be
    // relied on.
    for (int32_t slot = 0; slot < SIZE && ok; ++slot) {
        if (present[slot]) {
            ok = compact ? read[slot].decodeCompact(stream) : read[slot].decode(stream);
        }
    }
    const int32_t extraInt = compact && ok ? stream.readVInt() : 0;
    if (!ok || stream.hasReadError()) {
        return false;
    }
    // The read has succeeded by this point, so the deck may change. Cards already in a flagged
    // slot are updated in place, and pointers to them stay valid.
    for (int32_t slot = 0; slot < SIZE; ++slot) {
        if (!present[slot]) {
            delete m_spells[slot];
            m_spells[slot] = nullptr;
            continue;
        }
        if (m_spells[slot] == nullptr) {
            m_spells[slot] = new LogicSpell();
        }
        LogicSpell& spell = *m_spells[slot];
        if (compact) {
            // The compact form carries these three; a held card keeps the rest.
            spell.setDataId(read[slot].getDataId());
            spell.setLevel(read[slot].getLevel());
            spell.setScore(read[slot].getScore());
        } else {
            spell = read[slot];
        }
    }
    // The full form has no extra int, so a full read must leave the held value alone.
    if (compact) {
        m_extraInt = extraInt;
    }
    return true;
}

LogicJSONArray* LogicSpellDeck::saveToJSON() const
{
    LogicJSONArray* array = new LogicJSONArray(SIZE);
    for (const LogicSpell* spell : m_spells) {
        // An object without keys marks an empty slot and keeps later cards at the right index.
        LogicJSONObject* object = new LogicJSONObject(spell != nullptr ? 9 : 0);
        if (spell != nullptr) {
            spell->saveToJSON(object);
        }
        array->add(object);
    }
    return array;
}

void LogicSpellDeck::loadFromJSON(const LogicJSONArray* array)
{
    if (array == nullptr) {
        return;
    }
    // The array index is the slot. Entries without a card leave their slot as it was, so loading
    // does not empty a filled deck. An entry at index 8 or beyond is refused by putSpell and its
    // card is deleted here.
    for (int32_t i = 0; i < array->size(); ++i) {
        LogicSpell* spell = LogicSpell::createFromJSON(array->get(i));
        if (spell != nullptr && !putSpell(i, spell)) {
            delete spell;
        }
    }
}
