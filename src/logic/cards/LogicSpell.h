#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONNode;
class LogicJSONObject;

// One card kind a player owns or receives ("spell" is the rules' word for a
// card): its unit, level, spare cards, score and "new" markers.
class LogicSpell {
public:
    // Card ids index the unit table.
    static constexpr int32_t MAX_DATA_ID = 127;

    LogicSpell();
    virtual ~LogicSpell();

    void destruct();
    // New card (caller owns) with every field copied.
    LogicSpell* clone() const;

    int32_t getDataId() const { return m_dataId; }
    // False (nothing stored) for an id outside -1..127.
    bool setDataId(int32_t dataId);
    static bool isValidDataId(int32_t dataId) { return dataId >= -1 && dataId <= MAX_DATA_ID; }
    // False for -1.
    bool isSameData(int32_t dataId) const;
    int32_t getLevel() const { return m_level; }
    void setLevel(int32_t level) { m_level = level; }
    int32_t getTime() const { return m_time; }
    void setTime(int32_t time) { m_time = time; }
    int32_t getCount() const { return m_count; }
    void setCount(int32_t count);
    int32_t getScore() const { return m_score; }
    void setScore(int32_t score) { m_score = score; }
    // The score never drops below 0.
    void addScore(int32_t amount);
    bool isUpgradable() const { return m_upgradable; }
    void setUpgradable(bool upgradable) { m_upgradable = upgradable; }

    // Upgrade rules, read from the card's rarity.
    int32_t getRarity() const;
    int32_t getMaxLevel() const;
    // Cards needed for the next level.
    int32_t getUpgradeCost() const;
    bool isMaxLevel() const;
    bool canUpgrade() const;
    // Spends the cost and rises one level when it can.
    void upgrade();
    int32_t getUpgradeExp() const;
    // Upgrade counts of the levels from this one to the maximum, both included.
    int32_t getCardsToMax() const;
    // The count covers the levels from this one to one below the maximum.
    bool hasCardsForMaxLevel() const;
    // The level the spare cards would reach.
    int32_t getReachableLevel() const;
    // Adds up to what the card can still use; returns the cards that did not fit.
    int32_t addCards(int32_t count);
    void setNew(bool newFound) { m_newFound = newFound; }
    bool isNew() const { return m_newFound; }
    void setNewCount(int32_t count) { m_newCount = count; }
    int32_t getNewCount() const { return m_newCount; }
    void setStatCount(int32_t count) { m_statCount = count; }
    int32_t getStatCount() const { return m_statCount; }

    // Full form: data id, level, time, count, score, new count, stat count,
    // upgradable, new found.
    void encode(ChecksumEncoder& encoder) const;
    // False on a read error or a data id outside -1..127; the card then
    // stays as it was.
    bool decode(ByteStream& stream);
    // Compact form (battle decks): data id, level, score.
    void encodeCompact(ChecksumEncoder& encoder) const;
    bool decodeCompact(ByteStream& stream);

    // "d", "t", "c", "s", "l", "newf", "newc", "newu", "rcnt"; loading reads
    // each with default 0 and takes any non-zero flag as set. A data id
    // outside -1..127 loads as -1 (no card) and is reported.
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);
    // New card (caller owns) from a list entry; null for an entry that is no
    // object or an object without keys, which lists skip.
    static LogicSpell* createFromJSON(const LogicJSONNode* node);

private:
    int32_t m_dataId;
    int32_t m_level;
    int32_t m_time;
    int32_t m_count;
    int32_t m_score;
    bool m_upgradable;
    bool m_newFound;
    int32_t m_newCount;
    int32_t m_statCount;
};
