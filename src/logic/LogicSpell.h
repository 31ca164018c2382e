#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONObject;

// One card kind a player owns or receives ("spell" is the rules' word for a
// card): its unit, level, spare cards, score and "new" markers.
class LogicSpell {
public:
    LogicSpell();
    virtual ~LogicSpell();

    void destruct();
    // New card (caller owns) with every field copied.
    LogicSpell* clone() const;

    int32_t getDataId() const { return m_dataId; }
    void setDataId(int32_t dataId) { m_dataId = dataId; }
    // False for -1.
    bool isSameData(int32_t dataId) const;
    int32_t getLevel() const { return m_level; }
    void setLevel(int32_t level) { m_level = level; }
    int32_t getTime() const { return m_time; }
    void setTime(int32_t time) { m_time = time; }
    int32_t getCount() const { return m_count; }
    void setCount(int32_t count);
    int32_t getScore() const { return m_score; }
    // The score never drops below 0.
    void addScore(int32_t amount);
    bool isUpgradable() const { return m_upgradable; }
    void setNew(bool newFound) { m_newFound = newFound; }
    bool isNew() const { return m_newFound; }
    void setNewCount(int32_t count) { m_newCount = count; }
    int32_t getNewCount() const { return m_newCount; }
    void setStatCount(int32_t count) { m_statCount = count; }
    int32_t getStatCount() const { return m_statCount; }

    // Full form: data id, level, time, count, score, new count, stat count,
    // upgradable, new found.
    void encode(ChecksumEncoder& encoder) const;
    void decode(ByteStream& stream);

    // "d", "t", "c", "s", "l", "newf", "newc", "newu", "rcnt"; loading reads
    // each with default 0 and takes any non-zero flag as set.
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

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
