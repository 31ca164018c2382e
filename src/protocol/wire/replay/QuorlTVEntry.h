/*
 * Declares a movable record for one feed entry, filled by the setters or by decode and written by
 * encode. It owns its JSON string, so it cannot be copied, and the replay number and id count only
 * while hasReplay is true.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"

// Pointers and references are all the class needs of these types, while LogicLong is held by value
// and so needs its full header.
class ByteStream;
class ChecksumEncoder;
class String;

// One replay of the replay feed: its battle log as JSON, carried values and the optional replay block.
class QuorlTVEntry {
public:
    QuorlTVEntry();
    ~QuorlTVEntry();
    QuorlTVEntry(QuorlTVEntry&&) noexcept;
    QuorlTVEntry& operator=(QuorlTVEntry&&) noexcept;

    void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    void decode(ByteStream& stream);
    // Frees what the record owns and restores the defaults.
    void destruct();

    // Lends the string, which may be null. The pointer must not be kept past a set, take, decode
    // or destruct.
    const String* getBattleLogJson() const { return m_battleLogJson.get(); }
    void setBattleLogJson(std::unique_ptr<String> value);
    std::unique_ptr<String> takeBattleLogJson();
    bool getFlag() const { return m_flag; }
    void setFlag(bool value) { m_flag = value; }
    int32_t getValueC() const { return m_valueC; }
    void setValueC(int32_t value) { m_valueC = value; }
    int32_t getValueD() const { return m_valueD; }
    void setValueD(int32_t value) { m_valueD = value; }
    int32_t getValueE() const { return m_valueE; }
    void setValueE(int32_t value) { m_valueE = value; }
    int32_t getValueF() const { return m_valueF; }
    void setValueF(int32_t value) { m_valueF = value; }
    int32_t getValueG() const { return m_valueG; }
    void setValueG(int32_t value) { m_valueG = value; }
    int32_t getValueH() const { return m_valueH; }
    void setValueH(int32_t value) { m_valueH = value; }
    int32_t getValueI() const { return m_valueI; }
    void setValueI(int32_t value) { m_valueI = value; }
    int32_t getValueJ() const { return m_valueJ; }
    void setValueJ(int32_t value) { m_valueJ = value; }
    bool hasReplay() const { return m_hasReplay; }
    // Must be set to true by hand for the replay block to be sent: setReplayValue and setReplayId
    // do not touch the flag, and encode looks only at the flag.
    void setHasReplay(bool value) { m_hasReplay = value; }
    int32_t getReplayValue() const { return m_replayValue; }
    void setReplayValue(int32_t value) { m_replayValue = value; }
    const LogicLong& getReplayId() const { return m_replayId; }
    void setReplayId(const LogicLong& value) { m_replayId = value; }

private:
    void clearFields();

    std::unique_ptr<String> m_battleLogJson;
    // The plain members from here on have no initializers, so a new one also needs a line in
    // clearFields, which the constructor runs.
    bool m_flag;
    int32_t m_valueC;
    int32_t m_valueD;
    int32_t m_valueE;
    int32_t m_valueF;
    int32_t m_valueG;
    int32_t m_valueH;
    int32_t m_valueI;
    int32_t m_valueJ;
    bool m_hasReplay;
    int32_t m_replayValue;
    LogicLong m_replayId;
};
