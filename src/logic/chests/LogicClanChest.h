#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONObject;

// The clan crown chest event the client home keeps as "last_clan_chest".
class LogicClanChest {
public:
    LogicClanChest();

    void reset();
    // New copy (caller owns) through the byte-stream form.
    LogicClanChest* clone() const;

    int32_t getState() const { return m_state; }
    void setState(int32_t value) { m_state = value; }
    int32_t getTl() const { return m_tl; }
    void setTl(int32_t value) { m_tl = value; }
    int32_t getPoints() const { return m_p; }
    void setPoints(int32_t value) { m_p = value; }
    int32_t getId() const { return m_id; }
    void setId(int32_t value) { m_id = value; }
    int32_t getStartTime() const { return m_st; }
    void setStartTime(int32_t value) { m_st = value; }
    int32_t getEndTime() const { return m_et; }
    void setEndTime(int32_t value) { m_et = value; }
    int32_t getEventTime() const { return m_evT; }
    void setEventTime(int32_t value) { m_evT = value; }
    int32_t getNextEventTime() const { return m_nevT; }
    void setNextEventTime(int32_t value) { m_nevT = value; }
    bool isAvailable() const { return true; }

    void encode(ChecksumEncoder& encoder) const;
    // False on a read error; the record then stays as it was.
    bool decode(ByteStream& stream);
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    int32_t m_state;
    int32_t m_tl;
    int32_t m_p;
    int32_t m_ps;
    int32_t m_id;
    int32_t m_st;
    int32_t m_et;
    int32_t m_evT;
    int32_t m_nevT;
};
