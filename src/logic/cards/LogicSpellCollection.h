#pragma once

#include "logic/LogicArrayList.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONObject;
class LogicSpell;

// The owned cards outside the deck, in insertion order. The collection owns
// its cards.
class LogicSpellCollection {
public:
    // As many cards as the unit table has ids; the decoder refuses more, so
    // nothing beyond it is ever stored.
    static constexpr int32_t MAX_SPELLS = 128;

    LogicSpellCollection();
    ~LogicSpellCollection();
    LogicSpellCollection(const LogicSpellCollection&) = delete;
    LogicSpellCollection& operator=(const LogicSpellCollection&) = delete;

    // Takes ownership and appends (a card of a held id is reported and
    // appended all the same). False, the card staying the caller's, when
    // the collection is full.
    bool addSpell(LogicSpell* spell);
    int32_t getSpellCount() const { return m_spells.size(); }
    // Null outside the list.
    LogicSpell* getSpellAt(int32_t index) const { return m_spells.get(index); }
    // Stores without releasing; nothing outside the list.
    void setSpellAt(int32_t index, LogicSpell* spell) { m_spells.set(index, spell); }
    // Takes the card out (the caller owns it); null outside the list.
    LogicSpell* removeSpellAt(int32_t index) { return m_spells.remove(index); }
    LogicSpell* getSpellByData(int32_t dataId) const;
    int32_t getIndexOfData(int32_t dataId) const;
    int32_t getTotalScore() const;
    void destroySpells();

    // Count, then each card's full form.
    void encode(ChecksumEncoder& encoder) const;
    // Appends what it reads; false on a read error or a count the bound or
    // the data cannot hold, the collection then staying as it was.
    bool decode(ByteStream& stream);
    // "spells": an array of card objects.
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    LogicArrayList<LogicSpell*> m_spells;
};
