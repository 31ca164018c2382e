#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONArray;
class LogicSpell;

// The eight cards in play. The deck owns its cards; a slot index outside
// 0..7 is reported and never reaches the storage.
class LogicSpellDeck {
public:
    static constexpr int32_t SIZE = 8;

    LogicSpellDeck();
    ~LogicSpellDeck();
    LogicSpellDeck(const LogicSpellDeck&) = delete;
    LogicSpellDeck& operator=(const LogicSpellDeck&) = delete;

    // New deck (caller owns): every id but -1 gets a first-level card.
    static LogicSpellDeck* createFromIds(const int32_t ids[SIZE]);
    // New deck with copies of the cards; the extra int is 0.
    LogicSpellDeck* clone() const;

    static constexpr int32_t getSize() { return SIZE; }
    LogicSpell* getSpell(int32_t slot) const;
    // Takes ownership; a card already in the slot is reported and deleted.
    // False (the card stays the caller's) for a slot outside 0..7.
    bool putSpell(int32_t slot, LogicSpell* spell);
    // Stores without reporting or releasing; false for a slot outside 0..7.
    bool setSpellAt(int32_t slot, LogicSpell* spell);
    void swapSpells(int32_t a, int32_t b);
    int32_t getSpellCount() const;
    int32_t getTotalScore() const;
    LogicSpell* getSpellByData(int32_t dataId) const;
    int32_t getSlotOfData(int32_t dataId) const;
    bool containsSpell(int32_t dataId) const;
    // No slot holds a card of the same data.
    bool canPutSpell(const LogicSpell* spell, int32_t slot) const;
    // Every card at the level that equalises battles.
    void setAllLevels();
    void destroySpells();
    void clear();
    int32_t getExtraInt() const { return m_extraInt; }
    void setExtraInt(int32_t value) { m_extraInt = value; }

    // Full form: 8 flags, then each present card.
    void encode(ChecksumEncoder& encoder) const;
    // False on a read error; the deck then stays as it was.
    bool decode(ByteStream& stream);
    // Compact form: 8 flags, each present card compact, the extra int.
    void encodeCompact(ChecksumEncoder& encoder) const;
    bool decodeCompact(ByteStream& stream);
    // New array (caller owns) of 8 entries, an empty object for an empty slot.
    LogicJSONArray* saveToJSON() const;
    void loadFromJSON(const LogicJSONArray* array);

private:
    static bool isSlot(int32_t slot) { return slot >= 0 && slot < SIZE; }
    bool decodeSlots(ByteStream& stream, bool compact);

    LogicSpell* m_spells[SIZE];
    int32_t m_extraInt;
};
