/*
 * Keeps an ordered list of owned card pointers, bounded by MAX_SPELLS, and moves it to and from
 * streams and JSON. Lookups scan from the front and dereference each entry they visit, so the list
 * must not hold null pointers. Stream reading collects cards in a temporary list and hands them
 * over only when the read has succeeded. JSON loading adds cards one at a time through addSpell.
 */
#include "logic/cards/LogicSpellCollection.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "logic/cards/LogicSpell.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"

namespace {

// A card's full form takes at least eight bytes (seven VInts, one flag byte).
constexpr int32_t MIN_SPELL_BYTES = 8;

} // namespace

LogicSpellCollection::LogicSpellCollection() = default;

LogicSpellCollection::~LogicSpellCollection()
{
    destroySpells();
}

bool LogicSpellCollection::addSpell(LogicSpell* spell)
{
    if (spell == nullptr) {
        return false;
    }
    if (m_spells.size() >= MAX_SPELLS) {
        Debugger::error("LogicSpellCollection.addSpell collection full");
        return false;
    }
    // Lookup returns the first match, so a second card of the same id can be reached by index but
    // not by data id while the first is held.
    if (getIndexOfData(spell->getDataId()) >= 0) {
        Debugger::error(String::format(
            "LogicSpellCollection.addSpell Trying to add spell that already exists in collection, data:%d",
            spell->getDataId()));
    }
    m_spells.add(spell);
    return true;
}

LogicSpell* LogicSpellCollection::getSpellByData(int32_t dataId) const
{
    // A missing id becomes index -1, which lies outside the list and therefore gives null.
    return m_spells.get(getIndexOfData(dataId));
}

int32_t LogicSpellCollection::getIndexOfData(int32_t dataId) const
{
    for (int32_t i = 0; i < m_spells.size(); ++i) {
        if (m_spells.get(i)->getDataId() == dataId) {
            return i;
        }
    }
    return -1;
}

int32_t LogicSpellCollection::getTotalScore() const
{
    int32_t score = 0;
    for (int32_t i = 0; i < m_spells.size(); ++i) {
        score += m_spells.get(i)->getScore();
    }
    return score;
}

void LogicSpellCollection::destroySpells()
{
    for (int32_t i = m_spells.size() - 1; i >= 0; --i) {
        delete m_spells.get(i);
    }
    // The pointers are dangling after the loop. Clearing the list keeps a later call, or the
    // destructor, from deleting them again.
    m_spells.clear();
}

void LogicSpellCollection::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_spells.size());
    for (int32_t i = 0; i < m_spells.size(); ++i) {
        m_spells.get(i)->encode(encoder);
    }
}

bool LogicSpellCollection::decode(ByteStream& stream)
{
    if (m_spells.size() != 0) {
        Debugger::error(String::format(
            "LogicSpellCollection.decode Trying to decode when already %d spells in collection", m_spells.size()));
    }
    const int32_t count = stream.readVInt();
    // The count is checked before anything is allocated. The sum is made in 64 bits so that a huge
    // count cannot overflow: 120 held and 10 announced make 130, which is refused. The data must
    // also be long enough: 100 bytes left allow at most 100 / 8 = 12 cards.
    if (count < 0 || static_cast<int64_t>(count) + m_spells.size() > MAX_SPELLS ||
        count > stream.getBytesLeft() / MIN_SPELL_BYTES) {
        stream.setReadError();
        return false;
    }
    LogicArrayList<LogicSpell*> read(count);
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        LogicSpell* spell = new LogicSpell();
        // The card joins the temporary list before it is decoded, so the clean-up below also frees
        // the one that failed.
        read.add(spell);
        ok = spell->decode(stream);
    }
    if (!ok || stream.hasReadError()) {
        for (int32_t i = 0; i < read.size(); ++i) {
            delete read.get(i);
        }
        return false;
    }
    // Ownership passes to the collection here. The bound was checked above, so these additions
    // cannot exceed it.
    for (int32_t i = 0; i < read.size(); ++i) {
        m_spells.add(read.get(i));
    }
    return true;
}

void LogicSpellCollection::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONArray* array = new LogicJSONArray(m_spells.size());
    for (int32_t i = 0; i < m_spells.size(); ++i) {
        // Nine is the number of keys a card writes.
        LogicJSONObject* card = new LogicJSONObject(9);
        m_spells.get(i)->saveToJSON(card);
        array->add(card);
    }
    object->put("spells", array);
}

void LogicSpellCollection::loadFromJSON(const LogicJSONObject* object)
{
    if (m_spells.size() != 0) {
        Debugger::error(String::format(
            "LogicSpellCollection.load Trying to load when already %d spells in collection", m_spells.size()));
    }
    // A null object or a missing "spells" key adds nothing.
    const LogicJSONArray* array = object != nullptr ? object->getJSONArray("spells") : nullptr;
    for (int32_t i = 0; array != nullptr && i < array->size(); ++i) {
        LogicSpell* spell = LogicSpell::createFromJSON(array->get(i));
        // A refused card still belongs to this loop and must be deleted here. Entries that give no
        // card are skipped without ending the load.
        if (spell != nullptr && !addSpell(spell)) {
            delete spell;
        }
    }
}
