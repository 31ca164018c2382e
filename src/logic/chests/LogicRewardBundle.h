#pragma once

#include <cstdint>
#include <vector>

class ByteStream;
class ChecksumEncoder;
class LogicJSONObject;
class LogicSpell;

// The rewards of one chest: cards, gold, diamonds and a story scroll.
class LogicRewardBundle {
public:
    using SpellList = std::vector<LogicSpell*>;

    LogicRewardBundle();
    ~LogicRewardBundle();
    LogicRewardBundle(const LogicRewardBundle&) = delete;
    LogicRewardBundle& operator=(const LogicRewardBundle&) = delete;

    // Deletes the cards and the list; back to the initial values.
    void destruct();

    // Takes ownership of list (null: no cards); a different list replaces and
    // deletes the held one. With reverse set, a list of two or more cards is
    // reversed.
    void setSpells(SpellList* list, bool reverse);
    // Null when the bundle holds no card list.
    const SpellList* getSpells() const { return m_pSpells; }
    int32_t getGold() const { return m_gold; }
    void setGold(int32_t gold) { m_gold = gold; }
    int32_t getDiamonds() const { return m_diamonds; }
    void setDiamonds(int32_t diamonds) { m_diamonds = diamonds; }
    // -1 when the bundle holds no story scroll.
    int32_t getScroll() const { return m_scroll; }
    void setScroll(int32_t scroll) { m_scroll = scroll; }

    // Card count (-1 without a list) and each card, then gold, diamonds, scroll.
    void encode(ChecksumEncoder& encoder) const;
    // A count the stream cannot hold flags a read error and leaves no list.
    void decode(ByteStream& stream);

    // New object (caller owns): "spells" when there is a list, "gold" and
    // "diamonds" when above 0, "scroll" when 0 or above.
    LogicJSONObject* saveToJSON() const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    void deleteSpells();

    SpellList* m_pSpells;
    int32_t m_gold;
    int32_t m_diamonds;
    int32_t m_scroll;
};
